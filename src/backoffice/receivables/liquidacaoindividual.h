#pragma once
// The individual settlement of one receivable ("Liquidação Simples") without its window: the
// values of the screen named as its controls, the value rules that propose and check them, and
// the posting that writes the document, its movement and summary, the cash book, the bank
// account and the pre-dated cheque in one transaction.
#include <functional>
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "backoffice/receivables/rateioliquidacao.h"

namespace plat::db { class Connection; class Query; }
class TFeriados;

// What the screen holds when OK is pressed.
struct TTelaLiquidacao {
    std::string CodOper, CodCliente, TipoDocto, CodDocto;
    double ValorDocto = 0, JurosMulta = 0, ValorDesc = 0, ValorPago = 0, TxManutencao = 0;
    std::string Dt_Pagto, Dt_Vencimento, CodMoeda;
    bool ChkCaixaVisivel = false, ChkCaixa = false;
    std::string ContaCxa;
    bool ChkBancosVisivel = false, ChkBancos = false;
    std::string CodBanco, CodAgen, Conta, NumDocPgto, CodForma;
    bool ChkPreDataVisivel = false, ChkPreData = false;
    std::string CodBancoPD, CodAgenPD, ContaPD, NumDocPD, DtEntrada, SacadoPD, CpfPD;
    std::string ContasCodEmpresa;  // company of the chosen bank account (CONTAS)
    std::string Caption = "Liquidação Simples";
};

// The PARAREC values the settlement reads, from its first row (missing columns stay empty).
struct TPararecLiquidacao {
    std::string UsarDtMov, ContaCxJurosLiq, TipoLanRetencao, ImprimeRecibo, AutenticarDocLiqInd, LiqManterUltData,
        OpLiqDocRec, ZerarJuros, SomaTarifa, PermiteLiqDataInfEmissao;
    int GravaCtaCxaDaLiquidacao = 0, TipoReciboLiquidacao = 0, LiqBancoLancAvulso = 0, LiberaClienteLiquidacao = 0,
        LiberaClienteLiquidacaoFiliais = 0, ValidarDocAnteriorLiquidacao = 0;
    double PercMaxDescLiq = 0;
    static TPararecLiquidacao Carrega(plat::db::Connection& conexao);
};

// ---- Value rules -------------------------------------------------------------------------------

// The stored values of a document the rules read.
struct TDocumentoLiquidacao {
    std::string CodEmpresa, CodCliente, TipoDocto, CodDocto, Situacao, TipoVinculo, CodVinculo, ContaCxa;
    double ValorDocto = 0, ValorDesc = 0, ValorPago = 0, ValorDevol = 0, DescFinanc = 0;
    TDateTime Dt_Emissao, Dt_Vencimento;
    bool Achou = false;
    // The DOCUREC row of the key (logged branch when codEmpresa is empty).
    static TDocumentoLiquidacao Le(plat::db::Connection& conexao, const std::string& codEmpresa,
                                   const std::string& codCliente, const std::string& tipoDocto,
                                   const std::string& codDocto);
};

// Whether the returned goods no longer count: the last "06" movement is later than the last "09".
bool FDesconsideraDevolucao(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& tipoDocto,
                            const std::string& codCliente, const std::string& codDocto);
// ValorDocto - ValorDesc - ValorPago - the returned goods (unless they no longer count).
double ValorEmAberto(plat::db::Connection& conexao, const TDocumentoLiquidacao& doc);
// Interest plus fine of the document's open value at the payment date (the work date when
// UsarDtMov is "S" or the date is blank); 0 unless the interest settings propose it.
double FCalculaJurosDocumento(plat::db::Connection& conexao, const TDocumentoLiquidacao& doc,
                              const std::string& dtPagto, const std::string& usarDtMov,
                              const TFeriados* feriados = nullptr);
// Collection expenses of an open or protested document when PARAREC.SomaTarifa is "S".
double FDespesasCobranca(plat::db::Connection& conexao, const TDocumentoLiquidacao& doc, const std::string& somaTarifa);
// Whether the user is among the names allowed to change the interest (whole names, any case,
// separated by commas, semicolons or blanks).
bool UsuarioPodeAlterarJuros(const std::string& zerarJuros, const std::string& usuario);

// A validator's verdict: refused with its message, and whether the field is to be emptied.
struct TVeredito {
    bool Aceito = true;
    std::string Mensagem;
    bool Esvazia = false;
    static TVeredito Aceita() { return {}; }
    static TVeredito Recusa(std::string m, bool esvazia = true) { return {false, std::move(m), esvazia}; }
};

TVeredito FValidaJurosMulta(double jurosMulta);
// The discount against the open value, the user's limit (CADUSUA.PercMaxDesCliq) and else the
// system's (PARAREC.PERCMAXDESCLIQ); `base` is the open value plus the screen's interest.
TVeredito ValorDescExit2(plat::db::Connection& conexao, double desconto, double valorAberto, double base,
                         const std::string& usuario, double percMaxDescLiq);
TVeredito ValorPagoExit2(double valorPago, double jurosMulta);
// The full validation's upper limit: paid above open value + interest - discount (2 decimals).
TVeredito ValidaValorMaximo(double valorPago, double valorAberto, double jurosMulta, double desconto);
// The payment date: a date, not after the work date, not before the issue (unless allowed).
TVeredito ValidaDataPagamento(const std::string& texto, TDateTime dataTrabalho, TDateTime emissao,
                              const std::string& permiteLiqDataInfEmissao, TDateTime& data);

// ---- The posting -------------------------------------------------------------------------------

class TLiquidacaoIndividual {
public:
    explicit TLiquidacaoIndividual(plat::db::Connection& conexao);
    ~TLiquidacaoIndividual();

    TTelaLiquidacao Tela;
    TPararecLiquidacao Pararec;

    // Kept between postings, as the screen keeps them.
    std::string Historico, NumOrd, NumOrd2, ChaveMvInteg;
    std::unique_ptr<TListaDocsRateio> listaRateio;
    // The control a refusal puts the focus on ("BtRateio", "CodBancoPD", ...).
    std::string Foco;

    // What the screen lends the posting.
    TfrmRateio* Rateio = nullptr;               // the apportionment window
    std::function<bool()> DtEntradaExit2;       // the cheque's entry-date check (none: accepted)
    std::function<void()> PImprime, PImprimeReciboGrafico, PAutentica;
    std::function<void()> PLimpaCamposIntegracao;
    // Back to the search state; the payment date to keep (empty: none).
    std::function<void(const std::string& dtPagtoMantida)> PReiniciaTela;
    // Accounting (when on and the operation asks for it); none: the engine on the connection.
    std::function<bool()> FGerarContabil;

    enum class Resultado { Recusada, Falhou, Liquidada };
    Resultado PGravaLiquidacao();

    std::string FNomeBanco(const std::string& codBanco);
    std::string FGeraSequenciaEnceLiq(int incremento);
    bool FGeraRetencao(const TDocumentoLiquidacao& doc);
    void PAdicionaDocRateio();
    bool FValidaRateio();
    void PLiberaCliente(const std::string& codCliente);

private:
    std::string GeraNumOrd();
    bool PosicionaOperacao(std::string& intPreData, std::string& geraCtb);
    void Grava(const TDocumentoLiquidacao& doc, int sequencia, bool modoCheque, const std::string& nomeCliente);
    bool GerarContabilPadrao(const TDocumentoLiquidacao& doc);

    plat::db::Connection& conexao_;
};
