#pragma once
// The fiscal printer every vendor emulator shares: identity, counters, business day and clock,
// rate table, the document being issued, totals of the day, grand total, fiscal memory (one
// record per reduction Z) and the MFD log of documents by COO. The vendor libraries only
// translate their calls into these operations and their answers back; the model knows no
// vendor. Amounts are whole cents, quantities whole thousandths: no rounding drift.
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace emu {

// Why the model refused an operation; each vendor library has its own words for these.
enum class Erro {
    Nenhum,
    ComandoNaoPermitido,   // nothing fits the current document state
    DocumentoAberto,       // another document is still open
    CupomNaoAberto,
    CupomNaoTotalizado,    // closing before the payments cover the total
    CupomTotalizado,       // item or adjustment after the totalisation began
    SemItens,
    ItemInexistente,
    ValorInvalido,
    AliquotaInvalida,
    ZPendente,             // the business day is over: reduction Z first
    DiaEncerrado,          // the reduction Z of today was done
    JaFezReducao,
    SemPapel,
    NaoFiscalNaoAberto,
    TotalizadorInvalido,
    HorarioVeraoIgual,     // already in (or out of) daylight saving
};

enum class Documento { Nenhum, Cupom, NaoFiscal, Vinculado, Gerencial };
enum class FaseCupom { Itens, Totalizado, Pagando, Pago };
enum class Papel { Ok, PoucoPapel, SemPapel };

struct Aliquota {
    std::string codigo;   // "T01" (ICMS) or "S01" (ISS)
    int centesimos = 0;   // 1800 is 18.00 %
};

struct Item {
    int numero = 0;
    std::string codigo, descricao, aliquota;
    long long quantidadeMil = 0;   // thousandths
    long long unitarioCent = 0;    // in cents, rounded
    long long totalCent = 0;
    long long descontoCent = 0;
    bool cancelado = false;
};

struct Pagamento {
    std::string totalizador;
    long long valorCent = 0;
};

// A sold item as the day's fiscal records keep it (the Sintegra registers 60D, 60I and 60R).
struct ItemVendido {
    int coo = 0, numero = 0;
    std::string codigo, aliquota;   // the rate's totaliser code ("T01", "F", "S01" ...)
    long long quantidadeMil = 0, liquidoCent = 0;
};

// The user's data that a Sintegra file's registers 10 and 11 carry, as the vendor call gives them.
struct DadosSintegra {
    std::string razao, municipio, uf, fax, logradouro, numero, complemento, bairro, cep, contato, telefone;
};

struct RegistroMF {
    int crz = 0;
    int cooInicial = 0;   // the day's first document
    std::string data;   // "dd/mm/yyyy" business date
    int coo = 0;
    long long grandeTotalCent = 0;
    std::map<std::string, long long> totais;   // by rate code (and "F", "I", "N")
    long long cancelamentosCent = 0, descontosCent = 0, acrescimosCent = 0;
    std::vector<ItemVendido> itens;
};

struct DocumentoMFD {
    int coo = 0;
    std::string tipo;   // "CF" coupon, "CC" cancellation, "NF" non-fiscal, "CV" linked, "RG", "LX", "RZ", "LMF"
    std::string dataHora;
    std::vector<std::string> linhas;
};

class ModeloFiscal {
public:
    ModeloFiscal();

    // ---- State ------------------------------------------------------------------------------
    // Back to a fresh printer, then the keys of the JSON: serial, model, firmware, ecf,
    // mf_letter, coo, ccf, cro, crz, gnf, cdc, grg, grand_total (cents), business_date
    // ("dd/mm/yyyy"), clock ("dd/mm/yyyy hh:nn:ss", fixed), clock_offset_seconds, rates
    // ([{"code": "T01", "percent": 18.0}]), paper ("ok", "near_end", "out"), drawer ("open",
    // "closed"), dst.
    void Reinicia(const nlohmann::json& inicial);
    // Changes the live state with the same keys as Reinicia (clock skew, paper, drawer ...).
    void Ajusta(const nlohmann::json& mudancas);
    nlohmann::json Estado() const;
    // The counters and fiscal records survive a restart of the program through this file.
    void Grava(const std::string& arquivo) const;
    bool Carrega(const std::string& arquivo);

    // ---- Clock and day ------------------------------------------------------------------------
    // The printer's moment: the fixed clock or the computer's, plus the offset (seconds since
    // 1970 on the local calendar, no time zone).
    long long Agora() const;
    std::string DataHora(const char* formato) const;   // strftime of Agora()
    // The business date "dd/mm/yyyy" (today's date when no day is open).
    std::string DataMovimento() const;

    // ---- Fiscal coupon -------------------------------------------------------------------------
    Erro AbreCupom();
    // Total 0: quantity x unit price, rounded to cents.
    Erro VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquota,
                   long long quantidadeMil, long long unitarioCent, long long totalCent);
    Erro DescontoItem(long long valorCent);
    Erro CancelaItem(int numero);
    // Discount (negative) or surcharge (positive) on the subtotal; starts the totalisation.
    Erro AjustaSubtotal(long long valorCent);
    Erro Paga(const std::string& totalizador, long long valorCent);
    Erro FechaCupom(const std::vector<std::string>& mensagem);
    // The open coupon, or the last coupon when it is the last document.
    Erro CancelaCupom();
    long long SubtotalCent() const;   // items less discounts plus the adjustment
    long long PagoCent() const;
    long long SaldoCent() const;      // what is still to pay, 0 when covered
    long long TrocoCent() const;

    // ---- Other documents ---------------------------------------------------------------------
    // Linked voucher of the last coupon (CDC) or non-fiscal receipt (GNF).
    Erro AbreNaoFiscal(bool vinculado);
    // A non-fiscal totaliser entry ("SA" bleed takes cash out, others put it in).
    Erro RegistraNaoFiscal(const std::string& totalizador, long long valorCent, bool saida);
    Erro PagaNaoFiscal(const std::string& totalizador, long long valorCent);
    Erro LinhaNaoFiscal(const std::string& texto);
    Erro FechaNaoFiscal();
    Erro AbreGerencial();
    Erro LeituraX();
    Erro ReducaoZ();
    Erro Autentica();
    Erro HorarioVerao(bool entra);
    void AbreGaveta() { gavetaAberta = true; }
    // Fiscal-memory lines of the reductions in the range (printed: one more document).
    std::vector<std::string> LeituraMemoriaFiscal(int crzInicial, int crzFinal, bool imprime);
    // The Sintegra file of the reductions whose dates lie in the range ("dd/mm/yyyy"): registers
    // 10 and 11, then per day 60M, 60A, 60D and 60I, the month's 60R, and the totals of 90; every
    // line of the published 126-character layout.
    std::vector<std::string> Sintegra(const std::string& de, const std::string& ate, const DadosSintegra& dados) const;
    // The same for a month (1-12) of a year.
    std::vector<std::string> SintegraDoMes(int mes, int ano, const DadosSintegra& dados) const;

    // ---- State (read by the vendor libraries) --------------------------------------------------
    std::string serie = "EMU00000001", modelo = "EMULADOR", firmware = "01.00.00", mfAdicional = " ";
    std::string cnpjUsuario = "00000000000000", ieUsuario;   // as programmed in the printer
    int numeroEcf = 1;
    int coo = 0, ccf = 0, cro = 1, crz = 0, gnf = 0, cdc = 0, grg = 0;
    long long grandeTotalCent = 0;
    std::string dataMovimento;   // "dd/mm/yyyy"; empty before the first document of a day
    bool diaEncerrado = false;   // a reduction Z closed dataMovimento
    std::string relogioFixo;     // "dd/mm/yyyy hh:nn:ss"; empty: the computer's clock
    long long deslocamentoSegundos = 0;
    std::vector<Aliquota> aliquotas{{"T01", 1800}, {"T02", 1200}, {"T03", 700}, {"T04", 2500}, {"S01", 500}};
    Documento documento = Documento::Nenhum;
    FaseCupom fase = FaseCupom::Itens;
    std::vector<Item> itens;
    long long ajusteCent = 0;
    std::vector<Pagamento> pagamentos;
    std::vector<std::string> linhasDocumento;
    std::string ultimoDocumento;   // tipo of the last document issued
    std::map<std::string, long long> totaisDia;   // by rate code
    std::map<std::string, long long> naoFiscaisDia;
    std::map<std::string, long long> pagamentosDia;   // by payment totaliser
    long long cancelamentosDiaCent = 0, descontosDiaCent = 0, acrescimosDiaCent = 0;
    std::vector<ItemVendido> itensDia;
    long long caixaCent = 0;   // cash in the drawer from the day's documents
    long long ultimoCupomCent = 0;
    Papel papel = Papel::Ok;
    bool gavetaAberta = false;
    bool horarioVerao = false;
    std::vector<RegistroMF> memoriaFiscal;
    std::vector<DocumentoMFD> mfd;

private:
    Erro PodeEmitir();   // paper, day open, reduction pending
    void Documenta(const std::string& tipo, std::vector<std::string> linhas);
    std::string CodigoTotal(const std::string& aliquota) const;
};

// Field helpers of the vendor libraries.
std::string Digitos(long long valor, int largura);   // zero-padded, never cut
long long ParaInteiro(const std::string& texto);     // digits only; other text reads 0

} // namespace emu
