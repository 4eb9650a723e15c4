// Stand-in for "CONVECF.DLL", the Sweda ST printers' converter library: the functions named
// "ECF_..." over the shared printer. Return code 1 is success; 0 a communication error, -1 an
// execution error, -2 a bad parameter, -27 a printer state that refuses the command (reduction
// pending, coupon open, paper out); -3 from ECF_GeraRegistrosCAT52MFD for a day without movement.
// Out-parameters are buffers the driver sizes; they are filled in place, never past the size the
// driver gives for that answer. Status bytes: ACK 6, ST1 128 paper out, 64 paper near its end,
// 2 coupon open; a test scripts others with "status": "ACK,ST1,ST2" on ECF_RetornoImpressora or
// ECF_VerificaEstadoImpressora. ECF_RetornaPath answers the converter's folder, under which the
// readings write "Retorno.txt" and the statutory files go to "SWEDA\RFD\...".
#include <cstring>
#include <filesystem>
#include <sstream>

#include "arquivos.h"
#include "emulador.h"

namespace {

using emu::Erro;
using nlohmann::json;

// Every export works on this one process-wide instance, so an option set or a coupon opened by one
// call is what the next call finds.
emu::Emulador& E() { return emu::Emulador::Instancia(); }
emu::ModeloFiscal& M() { return E().modelo; }

// A null argument becomes an empty string here, so the exports can build strings from whatever
// pointer they get. T keeps the bytes as they came, for the model and for file names.
std::string T(const char* s) { return s ? s : ""; }
// Journal arguments go through U because nlohmann::json expects its strings in UTF-8.
std::string U(const char* s) { return emu::Utf8(T(s)); }

// Each export calls this once, before it touches the model. The number from Chamada picks the
// script entry, and a scripted result replaces the default 1. Callers act on the model only when
// the answer is 1, so a scripted failure leaves its state as it was.
int Entrada(const char* fn) {
    const int n = E().Chamada(fn);
    if (const emu::Roteiro* s = E().Roteirizado(fn, n); s && s->resultado) return static_cast<int>(*s->resultado);
    return 1;
}

// Exports end here so that the journal gets the arguments together with the final code, after the
// model has answered. Where Entrada is written as an argument of Fim it still runs first, since
// arguments are evaluated before the body.
int Fim(const char* fn, json argumentos, int r) {
    E().Registra(fn, std::move(argumentos), r);
    return r;
}

// Copies the shorter of the value and the size, and adds neither a terminator nor padding. "1"
// with a size of 2 changes one byte and leaves the second as the driver set it. A null buffer is
// skipped.
void Preenche(char* buffer, const std::string& valor, std::size_t tamanho) {
    if (!buffer) return;
    std::memcpy(buffer, valor.data(), std::min(valor.size(), tamanho));
}

// Translates the model's errors into the library's codes: a bad argument gives -2, a state that
// refuses the command gives -27. An error not named here falls to -1, so a new enumerator that
// needs another code has to be added to the switch.
int Codigo(Erro e) {
    switch (e) {
    case Erro::Nenhum: return 1;
    case Erro::ValorInvalido:
    case Erro::AliquotaInvalida:
    case Erro::TotalizadorInvalido:
    case Erro::ItemInexistente: return -2;
    case Erro::ZPendente:
    case Erro::DocumentoAberto:
    case Erro::DiaEncerrado:
    case Erro::SemPapel: return -27;
    default: return -1;
    }
}

// Takes the day, the month and the last two digits of the year: "25/12/2023" gives "251223". Text
// shorter than ten characters comes back unchanged.
std::string Ddmmyy(const std::string& d) { return d.size() >= 10 ? d.substr(0, 2) + d.substr(3, 2) + d.substr(8, 2) : d; }
// With the year in front, a plain numeric comparison follows the calendar: "25/12/2023" gives
// 20231225. Text that is too short gives 0, which sorts before any real date.
long long Dia(const std::string& d) {   // "dd/mm/yyyy" as yyyymmdd
    return d.size() >= 10 ? emu::ParaInteiro(d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2)) : 0;
}

// A reduction is pending when a business day was started, has not been closed, and the clock is
// already on a later date. Movement 31/01/2024 with the clock at 01/02/2024 compares 20240201 >
// 20240131 and is pending; the same dates compared as text would give the opposite.
bool ZPendente() {
    const auto& m = M();
    return !m.dataMovimento.empty() && !m.diaEncerrado && Dia(m.DataHora("%d/%m/%Y")) > Dia(m.dataMovimento);
}

// Points into the model's own list and is null before the first reduction, so callers test it and
// use it only within the same call.
const emu::RegistroMF* UltimaZ() { return M().memoriaFiscal.empty() ? nullptr : &M().memoriaFiscal.back(); }

// A missing reduction and a key with no entry both count as 0, so callers can format the result
// without testing for either.
long long TotalZ(const std::string& k) {
    const emu::RegistroMF* z = UltimaZ();
    if (!z) return 0;
    auto i = z->totais.find(k);
    return i == z->totais.end() ? 0 : i->second;
}

// Works out the status bytes from the model, then lets a script replace them. The call number is
// drawn under a key of its own, fn plus ":status", because Entrada has already drawn one for fn;
// the script itself is still looked up under fn.
void Status(const char* fn, int* ack, int* st1, int* st2) {
    int a = 6, s1 = 0, s2 = 0;
    // The two paper bits exclude each other, while the coupon bit is added to either: paper near
    // its end with a coupon open gives 64 + 2 = 66.
    if (M().papel == emu::Papel::SemPapel) s1 += 128;
    else if (M().papel == emu::Papel::PoucoPapel) s1 += 64;
    if (M().documento == emu::Documento::Cupom) s1 += 2;
    const int n = E().Chamada(std::string(fn) + ":status");
    if (const emu::Roteiro* s = E().Roteirizado(fn, n); s && s->status) {
        // The commas are read into v and dropped, so "6,128,0" gives 6, 128 and 0. Scripted values
        // replace the computed ones and are not added to them. A text that ends early, such as
        // "6", leaves the later bytes as computed above.
        std::istringstream in(*s->status);
        char v;
        in >> a >> v >> s1 >> v >> s2;
    }
    // Each pointer is tested on its own, so a caller may pass null for a byte it does not want.
    if (ack) *ack = a;
    if (st1) *st1 = s1;
    if (st2) *st2 = s2;
}

// ECF_RetornaPath and the file writers share this value; if they differed, the driver would look
// for "Retorno.txt" in the wrong folder.
std::string Pasta() { return "C:\\CONVECF"; }

// Writes a file under the converter's folder, making the folders on the way.
bool Grava(const std::string& nomeWindows, const std::vector<std::string>& linhas) {
    // With an error_code, create_directories reports a file system error without throwing. A
    // folder that could not be made then shows up as a failed write below, which the callers turn
    // into -1.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(emu::CaminhoArquivo(nomeWindows)).parent_path(), ec);
    return emu::GravaLinhas(nomeWindows, linhas);
}

// Adding 0.5 before the cast rounds to the nearest cent, since the cast alone cuts off. "0,29"
// times 100 is 28.999999999999996 in a double; with 0.5 added it becomes 29, without it 28. Null
// or empty text counts as "0".
std::string ValorCent(const char* texto) {   // "12.34" or "12,34" as cents
    std::string s = T(texto);
    for (char& c : s)
        if (c == ',') c = '.';
    return std::to_string(static_cast<long long>(std::stod(s.empty() ? "0" : s) * 100 + 0.5));
}
// For arguments written with a decimal separator. Those that already arrive as whole cents or
// thousandths go straight to ParaInteiro, because this function would multiply them by 100.
long long Cent(const char* texto) { return emu::ParaInteiro(ValorCent(texto)); }

// Common body of the fiscal memory readings. With arquivo true the lines go to "Retorno.txt";
// otherwise the call only runs the reading on the model. The range the driver asked for reaches
// the journal only.
int Leitura(const char* fn, json args, bool arquivo) {
    int r = Entrada(fn);
    if (r == 1) {
        // The range is fixed at 1 to 9999, whatever limits were passed. The last argument is the
        // reverse of arquivo, so the model is told when the reading is not meant for a file.
        std::vector<std::string> linhas = M().LeituraMemoriaFiscal(1, 9999, !arquivo);
        if (arquivo && !Grava(Pasta() + "\\Retorno.txt", linhas)) r = -1;
    }
    return Fim(fn, std::move(args), r);
}

// A function the driver binds and never calls: journalled, success.
int Nada(const char* fn) { return Fim(fn, json::array(), Entrada(fn)); }

} // namespace

// ECF(LeituraX) declares ECF_LeituraX. The macro covers only the declaration: the name given to
// Entrada and Fim is typed again as a string and must match, because scripts and the journal go by
// that string.
#define ECF(nome) EMU_EXPORT int ECF_##nome

// ---- Port and rounding -------------------------------------------------------------------------
ECF(AbrePortaSerial)() { return Fim("ECF_AbrePortaSerial", json::array(), Entrada("ECF_AbrePortaSerial")); }
ECF(FechaPortaSerial)() { return Fim("ECF_FechaPortaSerial", json::array(), Entrada("ECF_FechaPortaSerial")); }
ECF(ProgramaArredondamento)() {
    const int r = Entrada("ECF_ProgramaArredondamento");
    // The mode lives in the shared options and changes only on success, so a scripted failure
    // leaves the earlier mode in force.
    if (r == 1) E().opcoes["truncates"] = false;
    return Fim("ECF_ProgramaArredondamento", json::array(), r);
}
ECF(ProgramaTruncamento)() {
    const int r = Entrada("ECF_ProgramaTruncamento");
    if (r == 1) E().opcoes["truncates"] = true;
    return Fim("ECF_ProgramaTruncamento", json::array(), r);
}
ECF(VerificaTruncamento)(char* t) {
    const int r = Entrada("ECF_VerificaTruncamento");
    // Until one of the two programming functions has succeeded the option does not exist, and the
    // default false answers "0", rounding.
    if (r == 1) Preenche(t, E().opcoes.value("truncates", false) ? "1" : "0", 1);
    return Fim("ECF_VerificaTruncamento", json::array(), r);
}

// ---- Identification and counters ---------------------------------------------------------------
#define TEXTO(nome, tamanho, valor)                                   \
    ECF(nome)(char* s) {                                             \
        const int r = Entrada("ECF_" #nome);                         \
        if (r == 1) Preenche(s, (valor), (tamanho));                 \
        return Fim("ECF_" #nome, json::array(), r);                  \
    }

// Each TEXTO line gives the name, the most characters to copy and the value. The value expression
// lands inside the success branch, so it is evaluated at call time against the current model, and
// not at all after a scripted failure. With a size of 0, as for Registry_Path, the buffer is left
// untouched.
TEXTO(NumeroIntervencoes, 4, emu::Digitos(M().cro, 4))
TEXTO(NumeroCupom, 6, emu::Digitos(M().coo, 6))
TEXTO(NumeroCaixa, 4, emu::Digitos(M().numeroEcf, 4))
TEXTO(NumeroSubstituicoesProprietario, 4, emu::Digitos(0, 4))
TEXTO(VersaoFirmwareMFD, 4, M().firmware.substr(0, 4))
TEXTO(NumeroSerieMFD, 20, M().serie)
TEXTO(DataMovimento, 6, Ddmmyy(M().DataMovimento()))
TEXTO(NumeroReducoes, 4, emu::Digitos(M().crz, 4))
TEXTO(StatusCupomFiscal, 2, M().documento == emu::Documento::Cupom ? "1" : "0")
TEXTO(GrandeTotal, 18, emu::Digitos(M().grandeTotalCent, 18))
TEXTO(ContadorRelatoriosGerenciaisMFD, 6, emu::Digitos(M().grg, 6))
TEXTO(ContadorComprovantesCreditoMFD, 4, emu::Digitos(M().cdc, 4))
TEXTO(ContadorCupomFiscalMFD, 6, emu::Digitos(M().ccf, 6))
TEXTO(NumeroOperacoesNaoFiscais, 6, emu::Digitos(M().gnf, 6))
TEXTO(VerificaZPendente, 1, ZPendente() ? "1" : "0")
TEXTO(ContadorOperacoesNaoFiscaisCanceladasMFD, 4, emu::Digitos(0, 4))
TEXTO(ContadorFitaDetalheMFD, 6, emu::Digitos(0, 6))
TEXTO(ComprovantesNaoFiscaisNaoEmitidosMFD, 4, emu::Digitos(0, 4))
TEXTO(Registry_Path, 0, "")
// "NN," per ISS rate index.
TEXTO(VerificaIndiceAliquotasIss, 79, ([] {
          std::string s;
          // The number is the 1-based place in the whole rate table, not a count of the ISS rates
          // alone. If the second and fourth codes begin with 'S', the answer is "02,04,".
          for (std::size_t i = 0; i < M().aliquotas.size(); ++i)
              if (M().aliquotas[i].codigo[0] == 'S') s += emu::Digitos(static_cast<long long>(i) + 1, 2) + ",";
          return s;
      }()))
TEXTO(DataHoraUltimoDocumentoMFD, 12, M().mfd.empty() ? M().DataHora("%d%m%y%H%M%S") : ([] {
          // The time parts are cut out around the colons at 11, 14 and 17: "05/03/2024 14:07:09"
          // becomes "050324" plus "140709". When no document is stored, the branch above answers
          // with the printer's clock instead.
          const std::string& d = M().mfd.back().dataHora;   // "dd/mm/yyyy hh:nn:ss"
          return d.size() >= 19 ? Ddmmyy(d) + d.substr(11, 2) + d.substr(14, 2) + d.substr(17, 2) : d;
      }()))

ECF(DataHoraGravacaoUsuarioSWBasicoMFAdicional)(char* usuario, char* basico, char* letra) {
    const int r = Entrada("ECF_DataHoraGravacaoUsuarioSWBasicoMFAdicional");
    if (r == 1) {
        // Both times are constants of 19 characters, so the twentieth byte of each buffer keeps
        // what the driver put there. Only the letter comes from the model.
        Preenche(usuario, "01/02/2020 08:00:00", 20);
        Preenche(basico, "15/01/2020 10:30:00", 20);
        Preenche(letra, M().mfAdicional, 5);
    }
    return Fim("ECF_DataHoraGravacaoUsuarioSWBasicoMFAdicional", json::array(), r);
}

ECF(DataHoraReducao)(char* data, char* hora) {
    const int r = Entrada("ECF_DataHoraReducao");
    if (r == 1) {
        // The date is that of the last reduction, but the hour is a fixed 23:00:00. Before the
        // first reduction both answers are six zeros.
        const emu::RegistroMF* z = UltimaZ();
        Preenche(data, z ? Ddmmyy(z->data) : "000000", 6);
        Preenche(hora, z ? "230000" : "000000", 6);
    }
    return Fim("ECF_DataHoraReducao", json::array(), r);
}

ECF(DataHoraImpressora)(char* data, char* hora) {
    const int r = Entrada("ECF_DataHoraImpressora");
    if (r == 1) {
        Preenche(data, M().DataHora("%d%m%y"), 6);
        Preenche(hora, M().DataHora("%H%M%S"), 6);
    }
    return Fim("ECF_DataHoraImpressora", json::array(), r);
}

// 631 characters: 1-51 the three day amounts, 53-116 sixteen rates, 118-383 their sixteen totals
// and the three totals of substitution, exemption and non-incidence, 579-584 the COO, 596-601
// the business date "ddmmyy".
ECF(DadosUltimaReducao)(char* dados) {
    const int r = Entrada("ECF_DadosUltimaReducao");
    if (r == 1) {
        // The answer starts as zeros, so a place not written below reads as a zero amount.
        std::string s(631, '0');
        const emu::RegistroMF* z = UltimaZ();
        // Positions are 1-based, as in the layout above, hence the -1. The text replaces exactly
        // as many characters as it has, which keeps the length at 631 and later places where they
        // belong.
        auto poe = [&](std::size_t pos, const std::string& v) { s.replace(pos - 1, v.size(), v); };
        // The pieces join without gaps: 3 + 18 characters fill 1-21, then a comma and 14 digits
        // fill 22-36 and again 37-51. The comma written through s[51] is therefore position 52.
        poe(1, "00," + emu::Digitos(z ? z->grandeTotalCent : 0, 18));
        poe(22, "," + emu::Digitos(z ? z->cancelamentosCent : 0, 14));
        poe(37, "," + emu::Digitos(z ? z->descontosCent : 0, 14));
        s[51] = ',';
        std::string taxas, totais;
        const auto& a = M().aliquotas;
        // Rates and totals are built in the same loop so that the nth rate belongs to the nth
        // total. The limit of 16 keeps the rates within 16 × 4 = 64 characters, positions 53-116;
        // more would run over the comma at 117.
        for (std::size_t i = 0; i < 16 && i < a.size(); ++i) {
            taxas += emu::Digitos(a[i].centesimos, 4);
            totais += emu::Digitos(TotalZ(a[i].codigo), 14);
        }
        poe(53, taxas);
        s[116] = ',';
        totais += emu::Digitos(TotalZ("I"), 14) + emu::Digitos(TotalZ("N"), 14) + emu::Digitos(TotalZ("F"), 14);
        poe(118, totais);
        // Sixteen rates and three other totals make 19 × 14 = 266 characters, and anything short
        // of that is blanked. With three rates the text has 6 × 14 = 84 characters, so 182 blanks
        // follow from position 202.
        if (totais.size() < 266) s.replace(117 + totais.size(), 266 - totais.size(), std::string(266 - totais.size(), ' '));
        // What is not a rate stays blank so that the driver stops at the last rate.
        if (taxas.size() < 64) s.replace(52 + taxas.size(), 64 - taxas.size(), std::string(64 - taxas.size(), ' '));
        // Before the first reduction the COO is the printer's current one, while the date stays at
        // zeros.
        poe(579, emu::Digitos(z ? z->coo : M().coo, 6));
        poe(596, z ? Ddmmyy(z->data) : "000000");
        Preenche(dados, s, 631);
    }
    return Fim("ECF_DadosUltimaReducao", json::array(), r);
}

// 1,278 characters: ISS exemption, non-incidence, substitution at 605, 620, 635; discounts and
// surcharges at 650 (ICMS), 665 (ISS), 680, 695; ICMS cancellations 710, ISS cancellations 725;
// the non-fiscal totals from 1,163.
ECF(DadosUltimaReducaoMFD)(char* dados) {
    const int r = Entrada("ECF_DadosUltimaReducaoMFD");
    if (r == 1) {
        std::string s(1278, '0');
        const emu::RegistroMF* z = UltimaZ();
        // Writes exactly 14 digits at a 1-based position. Fields lie 15 apart, so the character
        // between two of them, such as 619, keeps its initial zero.
        auto poe = [&](std::size_t pos, long long v) { s.replace(pos - 1, 14, emu::Digitos(v, 14)); };
        // The ISS totals have two-letter keys of their own, apart from the "I", "N" and "F" used
        // in ECF_DadosUltimaReducao.
        poe(605, TotalZ("IS"));
        poe(620, TotalZ("NS"));
        poe(635, TotalZ("FS"));
        // Discounts, surcharges and cancellations are fields of the reduction record, not entries
        // in its totals, so the null test has to be repeated here.
        poe(650, z ? z->descontosCent : 0);
        poe(680, z ? z->acrescimosCent : 0);
        poe(710, z ? z->cancelamentosCent : 0);
        poe(1163, TotalZ("OPNF"));
        Preenche(dados, s, 1278);
    }
    return Fim("ECF_DadosUltimaReducaoMFD", json::array(), r);
}

// 445 characters of 14-digit totals: the day's rate totals from 1, then substitution, exemption,
// non-incidence, the non-fiscal totals, cancellations and discounts at their places.
ECF(VerificaTotalizadoresParciais)(char* dados) {
    const int r = Entrada("ECF_VerificaTotalizadoresParciais");
    if (r == 1) {
        std::string s(445, '0');
        long long total = 0;
        for (const auto& [k, v] : M().totaisDia) total += v;
        s.replace(0, 14, emu::Digitos(total, 14));
        Preenche(dados, s, 445);
    }
    return Fim("ECF_VerificaTotalizadoresParciais", json::array(), r);
}

ECF(RetornaPath)(char* caminho) {
    const int r = Entrada("ECF_RetornaPath");
    // 512 is only the upper limit; just the characters of the path are written, without a
    // terminator.
    if (r == 1) Preenche(caminho, Pasta(), 512);
    return Fim("ECF_RetornaPath", json::array(), r);
}

// Terminal-service answer file: the scripted answer, else the text unchanged.
ECF(LeArquivoRetorno)(char* texto) {
    // Does by hand what Entrada does, because it also needs the scripted answer text. Calling
    // Entrada as well would draw a second call number for the same call.
    const int n = E().Chamada("ECF_LeArquivoRetorno");
    const emu::Roteiro* s = E().Roteirizado("ECF_LeArquivoRetorno", n);
    int r = s && s->resultado ? static_cast<int>(*s->resultado) : 1;
    if (r == 1 && s && s->resposta && texto) std::memcpy(texto, s->resposta->data(), s->resposta->size());
    return Fim("ECF_LeArquivoRetorno", json::array(), r);
}

ECF(VerificaEstadoImpressora)(int* ack, int* st1, int* st2) {
    const int r = Entrada("ECF_VerificaEstadoImpressora");
    // Runs whatever r is, so a scripted failure still delivers status bytes to the driver.
    Status("ECF_VerificaEstadoImpressora", ack, st1, st2);
    return Fim("ECF_VerificaEstadoImpressora", json::array(), r);
}

ECF(RetornoImpressora)(int* ack, int* st1, int* st2) {
    const int r = Entrada("ECF_RetornoImpressora");
    Status("ECF_RetornoImpressora", ack, st1, st2);
    return Fim("ECF_RetornoImpressora", json::array(), r);
}

ECF(VerificaEstadoGaveta)(int* estado) {
    const int r = Entrada("ECF_VerificaEstadoGaveta");
    // On failure the driver's variable keeps its earlier value.
    if (r == 1 && estado) *estado = M().gavetaAberta ? 1 : 0;
    return Fim("ECF_VerificaEstadoGaveta", json::array(), r);
}

// ---- Coupon --------------------------------------------------------------------------------------
ECF(AbreCupomMFD)(const char* cpf, const char* nome, const char* endereco) {
    int r = Entrada("ECF_AbreCupomMFD");
    // The consumer's data goes to the journal only; the model opens the coupon without it.
    if (r == 1) r = Codigo(M().AbreCupom());
    return Fim("ECF_AbreCupomMFD", {U(cpf), U(nome), U(endereco)}, r);
}

ECF(AumentaDescricaoItem)(const char* descricao) {
    return Fim("ECF_AumentaDescricaoItem", {U(descricao)}, Entrada("ECF_AumentaDescricaoItem"));
}

// Price and quantity in thousandths, surcharge and discount in cents.
ECF(VendeItemDepartamento)(const char* codigo, const char* descricao, const char* aliquota, const char* preco,
                           const char* quantidade, const char* acrescimo, const char* desconto,
                           const char* departamento, const char* unidade) {
    int r = Entrada("ECF_VendeItemDepartamento");
    if (r == 1) {
        // Thousandths are rounded to cents, half upwards: 12345 (12.345) gives (12345 + 5) / 10 =
        // 1235. The quantity stays in thousandths.
        const long long unitario = (emu::ParaInteiro(T(preco)) + 5) / 10;
        r = Codigo(M().VendeItem(T(codigo), T(descricao), T(aliquota), emu::ParaInteiro(T(quantidade)), unitario, 0));
        // The discount is a separate step on the model, so it waits until the sale has answered 1.
        // Its own result then replaces that of the sale.
        if (r == 1 && emu::ParaInteiro(T(desconto)) > 0) r = Codigo(M().DescontoItem(emu::ParaInteiro(T(desconto))));
    }
    return Fim("ECF_VendeItemDepartamento",
               {U(codigo), U(descricao), U(aliquota), U(preco), U(quantidade), U(acrescimo), U(desconto), U(departamento),
                U(unidade)},
               r);
}

ECF(CancelaItemGenerico)(const char* item) {
    int r = Entrada("ECF_CancelaItemGenerico");
    if (r == 1) r = Codigo(M().CancelaItem(static_cast<int>(emu::ParaInteiro(T(item)))));
    return Fim("ECF_CancelaItemGenerico", {U(item)}, r);
}

ECF(CancelaCupom)() {
    int r = Entrada("ECF_CancelaCupom");
    if (r == 1) r = Codigo(M().CancelaCupom());
    return Fim("ECF_CancelaCupom", json::array(), r);
}

// Kind "A" surcharge or "D" discount, value type "$" or "%", the amount in cents.
ECF(IniciaFechamentoCupom)(const char* tipo, const char* modo, const char* valor) {
    int r = Entrada("ECF_IniciaFechamentoCupom");
    if (r == 1) {
        const long long v = emu::ParaInteiro(T(valor));
        // The model takes one signed amount: "D" with "150" becomes -150, and any other kind
        // leaves it positive.
        r = Codigo(M().AjustaSubtotal(T(tipo) == "D" ? -v : v));
    }
    return Fim("ECF_IniciaFechamentoCupom", {U(tipo), U(modo), U(valor)}, r);
}

ECF(EfetuaFormaPagamentoDescricaoForma)(const char* forma, const char* valor, const char* descricao) {
    int r = Entrada("ECF_EfetuaFormaPagamentoDescricaoForma");
    // Here the amount is decimal text such as "12,34", unlike the whole cents of
    // ECF_IniciaFechamentoCupom, so it goes through Cent.
    if (r == 1) r = Codigo(M().Paga(T(forma), Cent(valor)));
    return Fim("ECF_EfetuaFormaPagamentoDescricaoForma", {U(forma), U(valor), U(descricao)}, r);
}

ECF(TerminaFechamentoCupom)(const char* mensagem) {
    int r = Entrada("ECF_TerminaFechamentoCupom");
    if (r == 1) {
        std::vector<std::string> linhas;
        std::string m = T(mensagem), l;
        // Splits the message at '\n' and drops '\r', so both line endings give the same result.
        // Empty lines inside the text are kept: "A\r\n\r\nB" gives "A", "" and "B".
        for (char c : m) {
            if (c == '\n') {
                linhas.push_back(l);
                l.clear();
            } else if (c != '\r') l += c;
        }
        // Adds a last line that has no line break after it. A message that ends in a break gets no
        // extra empty line.
        if (!l.empty()) linhas.push_back(l);
        r = Codigo(M().FechaCupom(linhas));
    }
    return Fim("ECF_TerminaFechamentoCupom", {U(mensagem)}, r);
}

// ---- Cash, vouchers, reports -----------------------------------------------------------------------
int Movimento(const char* fn, const std::string& totalizador, const char* valor, bool saida, json args) {
    // One call makes a whole non-fiscal document: open, register, pay, close. Each step runs only
    // if the one before answered 1, so the first refusal ends the chain and its code is what the
    // driver gets. The payment is for the same amount as the entry.
    int r = Entrada(fn);
    if (r == 1) r = Codigo(M().AbreNaoFiscal(false));
    if (r == 1) r = Codigo(M().RegistraNaoFiscal(totalizador, Cent(valor), saida));
    if (r == 1) r = Codigo(M().PagaNaoFiscal("Dinheiro", Cent(valor)));
    if (r == 1) r = Codigo(M().FechaNaoFiscal());
    return Fim(fn, std::move(args), r);
}

// The only one of these movements with saida true, so the model takes the amount as money going
// out.
ECF(Sangria)(const char* valor) { return Movimento("ECF_Sangria", "SA", valor, true, {U(valor)}); }
// The payment form is journalled only; Movimento pays with "Dinheiro" in every case.
ECF(Suprimento)(const char* valor, const char* forma) {
    return Movimento("ECF_Suprimento", "SU", valor, false, {U(valor), U(forma)});
}
// The same movement as ECF_Suprimento. The separate name lets a script or the journal tell the two
// apart.
ECF(AberturaDoDia)(const char* valor, const char* forma) {
    return Movimento("ECF_AberturaDoDia", "SU", valor, false, {U(valor), U(forma)});
}
// Repeats the chain of Movimento because here both the totalizer and the payment form come from
// the driver.
ECF(RecebimentoNaoFiscal)(const char* indice, const char* valor, const char* forma) {
    int r = Entrada("ECF_RecebimentoNaoFiscal");
    if (r == 1) r = Codigo(M().AbreNaoFiscal(false));
    if (r == 1) r = Codigo(M().RegistraNaoFiscal(T(indice), Cent(valor), false));
    if (r == 1) r = Codigo(M().PagaNaoFiscal(T(forma), Cent(valor)));
    if (r == 1) r = Codigo(M().FechaNaoFiscal());
    return Fim("ECF_RecebimentoNaoFiscal", {U(indice), U(valor), U(forma)}, r);
}

ECF(AcionaGaveta)() {
    const int r = Entrada("ECF_AcionaGaveta");
    // What AbreGaveta does has no influence on the code, so only a script can make this call fail.
    if (r == 1) M().AbreGaveta();
    return Fim("ECF_AcionaGaveta", json::array(), r);
}

ECF(LeituraX)() {
    int r = Entrada("ECF_LeituraX");
    if (r == 1) r = Codigo(M().LeituraX());
    return Fim("ECF_LeituraX", json::array(), r);
}

ECF(ReducaoZ)(const char* data, const char* hora) {
    int r = Entrada("ECF_ReducaoZ");
    // The driver's date and hour are not handed to the model; they appear in the journal only.
    if (r == 1) r = Codigo(M().ReducaoZ());
    return Fim("ECF_ReducaoZ", {U(data), U(hora)}, r);
}

ECF(Autenticacao)() {
    int r = Entrada("ECF_Autenticacao");
    if (r == 1) r = Codigo(M().Autentica());
    return Fim("ECF_Autenticacao", json::array(), r);
}

ECF(ProgramaHorarioVerao)() {
    int r = Entrada("ECF_ProgramaHorarioVerao");
    // The command is a toggle: it asks for the opposite of the current state, so a second
    // successful call undoes the first.
    if (r == 1) r = Codigo(M().HorarioVerao(!M().horarioVerao));
    return Fim("ECF_ProgramaHorarioVerao", json::array(), r);
}

ECF(AbreComprovanteNaoFiscalVinculado)(const char* forma, const char* valor, const char* coo) {
    int r = Entrada("ECF_AbreComprovanteNaoFiscalVinculado");
    // The argument true asks for a voucher tied to a payment, where the cash movements pass false.
    // Form, amount and COO are journalled and not checked here.
    if (r == 1) r = Codigo(M().AbreNaoFiscal(true));
    return Fim("ECF_AbreComprovanteNaoFiscalVinculado", {U(forma), U(valor), U(coo)}, r);
}

ECF(UsaComprovanteNaoFiscalVinculado)(const char* texto) {
    int r = Entrada("ECF_UsaComprovanteNaoFiscalVinculado");
    if (r == 1) r = Codigo(M().LinhaNaoFiscal(T(texto)));
    return Fim("ECF_UsaComprovanteNaoFiscalVinculado", {U(texto)}, r);
}

ECF(FechaComprovanteNaoFiscalVinculado)() {
    int r = Entrada("ECF_FechaComprovanteNaoFiscalVinculado");
    // The same model call closes vouchers, management reports and cash movements, so it is the
    // model that knows which document is open.
    if (r == 1) r = Codigo(M().FechaNaoFiscal());
    return Fim("ECF_FechaComprovanteNaoFiscalVinculado", json::array(), r);
}

ECF(EstornoNaoFiscalVinculadoMFD)(const char* cpf, const char* nome, const char* endereco) {
    int r = Entrada("ECF_EstornoNaoFiscalVinculadoMFD");
    // For the model a reversal is another tied voucher, opened as in
    // ECF_AbreComprovanteNaoFiscalVinculado; only the journal entry shows the difference.
    if (r == 1) r = Codigo(M().AbreNaoFiscal(true));
    return Fim("ECF_EstornoNaoFiscalVinculadoMFD", {U(cpf), U(nome), U(endereco)}, r);
}

ECF(AbreRelatorioGerencialMFD)(const char* indice) {
    int r = Entrada("ECF_AbreRelatorioGerencialMFD");
    if (r == 1) r = Codigo(M().AbreGerencial());
    return Fim("ECF_AbreRelatorioGerencialMFD", {U(indice)}, r);
}

// Opens a report itself when none is open, as the printer does.
ECF(RelatorioGerencial)(const char* texto) {
    int r = Entrada("ECF_RelatorioGerencial");
    // The test lets the driver call this repeatedly: the first call opens the report and later
    // ones add lines to it. A refusal to open becomes the answer, and the text is then not
    // printed.
    if (r == 1 && M().documento != emu::Documento::Gerencial) r = Codigo(M().AbreGerencial());
    if (r == 1) r = Codigo(M().LinhaNaoFiscal(T(texto)));
    return Fim("ECF_RelatorioGerencial", {U(texto)}, r);
}

ECF(FechaRelatorioGerencial)() {
    int r = Entrada("ECF_FechaRelatorioGerencial");
    if (r == 1) r = Codigo(M().FechaNaoFiscal());
    return Fim("ECF_FechaRelatorioGerencial", json::array(), r);
}

// The name is not stored in the model; the call leaves only its journal entry.
ECF(NomeiaRelatorioGerencialMFD)(const char* indice, const char* nome) {
    return Fim("ECF_NomeiaRelatorioGerencialMFD", {U(indice), U(nome)}, Entrada("ECF_NomeiaRelatorioGerencialMFD"));
}

ECF(AtivaDesativaCorteProximoMFD)(int corte) {
    return Fim("ECF_AtivaDesativaCorteProximoMFD", {corte}, Entrada("ECF_AtivaDesativaCorteProximoMFD"));
}

// ---- Fiscal memory, MFD and statutory files ----------------------------------------------------------
ECF(LeituraMemoriaFiscalData)(const char* a, const char* b) {
    return Leitura("ECF_LeituraMemoriaFiscalData", {U(a), U(b)}, false);
}
ECF(LeituraMemoriaFiscalReducao)(const char* a, const char* b) {
    return Leitura("ECF_LeituraMemoriaFiscalReducao", {U(a), U(b)}, false);
}
// The functions with "Serial" in their names pass true and so write "Retorno.txt"; the others pass
// false and write nothing.
ECF(LeituraMemoriaFiscalSerialData)(const char* a, const char* b) {
    return Leitura("ECF_LeituraMemoriaFiscalSerialData", {U(a), U(b)}, true);
}
ECF(LeituraMemoriaFiscalSerialReducao)(const char* a, const char* b) {
    return Leitura("ECF_LeituraMemoriaFiscalSerialReducao", {U(a), U(b)}, true);
}
ECF(LeituraMemoriaFiscalDataMFD)(const char* a, const char* b, const char* t) {
    return Leitura("ECF_LeituraMemoriaFiscalDataMFD", {U(a), U(b), U(t)}, false);
}
ECF(LeituraMemoriaFiscalReducaoMFD)(const char* a, const char* b, const char* t) {
    return Leitura("ECF_LeituraMemoriaFiscalReducaoMFD", {U(a), U(b), U(t)}, false);
}
ECF(LeituraMemoriaFiscalSerialDataMFD)(const char* a, const char* b, const char* t) {
    return Leitura("ECF_LeituraMemoriaFiscalSerialDataMFD", {U(a), U(b), U(t)}, true);
}
ECF(LeituraMemoriaFiscalSerialReducaoMFD)(const char* a, const char* b, const char* t) {
    return Leitura("ECF_LeituraMemoriaFiscalSerialReducaoMFD", {U(a), U(b), U(t)}, true);
}

ECF(DownloadMF)(const char* arquivo) {
    int r = Entrada("ECF_DownloadMF");
    // The driver names the file, so it is written through GravaLinhas directly and no folder is
    // created here, unlike the files under the converter's folder.
    if (r == 1 && !emu::GravaLinhas(T(arquivo), M().LeituraMemoriaFiscal(1, 9999, false))) r = -1;
    return Fim("ECF_DownloadMF", {U(arquivo)}, r);
}

ECF(DownloadMFD)(const char* arquivo, const char* tipo, const char* inicio, const char* fim, const char* usuario) {
    int r = Entrada("ECF_DownloadMFD");
    if (r == 1) {
        // One heading line with the serial number, then one line per stored document with its COO
        // in six digits, type and time. The type, limits and user passed in do not filter the
        // list, and with no documents the heading stands alone.
        std::vector<std::string> linhas{"MFD " + M().serie};
        for (const auto& d : M().mfd) linhas.push_back(emu::Digitos(d.coo, 6) + " " + d.tipo + " " + d.dataHora);
        if (!emu::GravaLinhas(T(arquivo), linhas)) r = -1;
    }
    return Fim("ECF_DownloadMFD", {U(arquivo), U(tipo), U(inicio), U(fim), U(usuario)}, r);
}

ECF(FormatoDadosMFD)(const char* origem, const char* destino, const char* formato, const char* tipo,
                     const char* inicio, const char* fim, const char* usuario) {
    int r = Entrada("ECF_FormatoDadosMFD");
    // The source file is not read: the result is always two lines, the second joining the two
    // limits as the driver wrote them.
    if (r == 1 && !emu::GravaLinhas(T(destino), {"E01" + M().serie, "E14" + T(inicio) + T(fim)})) r = -1;
    return Fim("ECF_FormatoDadosMFD", {U(origem), U(destino), U(formato), U(tipo), U(inicio), U(fim), U(usuario)}, r);
}

ECF(ReproduzirMemoriaFiscalMFD)(const char* tipo, const char* inicio, const char* fim, const char* arquivo,
                                const char* binario) {
    int r = Entrada("ECF_ReproduzirMemoriaFiscalMFD");
    if (r == 1 && !emu::GravaLinhas(T(arquivo), M().LeituraMemoriaFiscal(1, 9999, false))) r = -1;
    return Fim("ECF_ReproduzirMemoriaFiscalMFD", {U(tipo), U(inicio), U(fim), U(arquivo), U(binario)}, r);
}

// A day ("DD/MM/YYYY" or "DDMMYYYY") without a reduction answers -3.
ECF(GeraRegistrosCAT52MFD)(const char* download, const char* dia) {
    int r = Entrada("ECF_GeraRegistrosCAT52MFD");
    if (r == 1) {
        // Keeping only the digits brings both spellings to one form: "05/03/2024" and "05032024"
        // both give "05032024". The record's date is rearranged to the same form for the
        // comparison below. A null or empty day matches no record and ends in -3.
        std::string d;
        for (char c : T(dia))
            if (c >= '0' && c <= '9') d += c;
        bool movimento = false;
        for (const auto& z : M().memoriaFiscal)
            if (z.data.size() >= 10 && z.data.substr(0, 2) + z.data.substr(3, 2) + z.data.substr(6, 4) == d) movimento = true;
        // The day is checked before anything is written, so a day without movement leaves no file
        // behind. -1 remains for a write that failed.
        if (!movimento) r = -3;
        else if (!Grava(Pasta() + "\\SWEDA\\RFD\\CAT52_" + d + ".TXT", {"E01" + M().serie})) r = -1;
    }
    // A null download name is journalled as JSON null and not as "", so a test can tell whether
    // the driver passed a name at all.
    return Fim("ECF_GeraRegistrosCAT52MFD", {download ? json(U(download)) : json(nullptr), U(dia)}, r);
}

ECF(RelatorioSintegraMFD)(int registros, const char* arquivo, const char* mes, const char* ano, const char* razao,
                          const char* endereco, const char* numero, const char* complemento, const char* bairro,
                          const char* cidade, const char* cep, const char* telefone, const char* fax,
                          const char* contato) {
    int r = Entrada("ECF_RelatorioSintegraMFD");
    // Month and year arrive as text and are converted to numbers. The company data is passed in
    // the order SintegraDoMes takes it, which differs from this function's parameters, so a change
    // to either list has to be matched here by position.
    if (r == 1 &&
        !emu::GravaLinhas(T(arquivo), M().SintegraDoMes(static_cast<int>(emu::ParaInteiro(T(mes))),
                                                          static_cast<int>(emu::ParaInteiro(T(ano))),
                                                          {T(razao), T(cidade), "", T(fax), T(endereco), T(numero),
                                                           T(complemento), T(bairro), T(cep), T(contato), T(telefone)})))
        r = -1;
    // The journal keeps all fourteen arguments in the order of the call, including registros,
    // which the model is not given.
    return Fim("ECF_RelatorioSintegraMFD",
               {registros, U(arquivo), U(mes), U(ano), U(razao), U(endereco), U(numero), U(complemento), U(bairro),
                U(cidade), U(cep), U(telefone), U(fax), U(contato)},
               r);
}

// Bound and never called by the driver.
ECF(ArquivoSintegra2004MFD)() { return Nada("ECF_ArquivoSintegra2004MFD"); }
// Sales reach the model through ECF_VendeItemDepartamento; this entry only counts and journals the
// call, though a script can still give it another code.
ECF(VendeItem)() { return Nada("ECF_VendeItem"); }
ECF(UsaUnidadeMedida)() { return Nada("ECF_UsaUnidadeMedida"); }
ECF(RelatorioGerencialTEF)() { return Nada("ECF_RelatorioGerencialTEF"); }
ECF(UsaComprovanteNaoFiscalVinculadoTEF)() { return Nada("ECF_UsaComprovanteNaoFiscalVinculadoTEF"); }
ECF(AbreRecebimentoNaoFiscal)() { return Nada("ECF_AbreRecebimentoNaoFiscal"); }
ECF(VerificaRelatorioGerencialMFD)() { return Nada("ECF_VerificaRelatorioGerencialMFD"); }
