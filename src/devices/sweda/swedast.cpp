// TSwedaST100: binding of "CONVECF.DLL", the answer check, the status bytes, the identification,
// counter and clock queries, the reduction data and the fiscal-memory, MFD, CAT52 and Sintegra files.
#include "devices/sweda/swedast.h"

#include <cmath>
#include <cstring>

#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/sleep.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/msgpadrao.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "pos-model/produto.h"
#include "pos-model/utilpdv.h"
#include "general/funcoesmirvano.h"
#include "devices/sweda/sweda_util.h"

using sweda::Ajusta;
using sweda::F;
using sweda::P;

namespace {

const char* const kBibliotecaConvecf = "CONVECF.DLL";
const std::string kFimLinha = "\r\n";
const char* const kPastaRfd = "\\SWEDA\\RFD\\S E F A Z - ArqDigital = [CD] & [Transmitir]";


// "ddmmyy" -> "dd/mm/yy".
std::string DataComBarras(const std::string& d) {
    // Does not check its input: a short or blank reading gives slashes with gaps, which
    // getDataMovimento and others find out when the conversion to a date fails.
    return plat::Copy(d, 1, 2) + "/" + plat::Copy(d, 3, 2) + "/" + plat::Copy(d, 5, 2);
}
std::string ComDoisPontos(const std::string& h) {
    return plat::Copy(h, 1, 2) + ":" + plat::Copy(h, 3, 2) + ":" + plat::Copy(h, 5, 2);
}

// 12 integer and 2 decimal digits; 0 when they do not read.
double Valor14(const std::string& s) {
    // The last two digits are the cents: "00000000012345" gives 123.45. Fewer than three
    // characters left after trimming give 0.
    const std::string t = plat::Trim(s);
    if (t.size() < 3) return 0;
    return plat::StrToFloatDef(t.substr(0, t.size() - 2) + "," + t.substr(t.size() - 2), 0);
}

// Takes away the bits from 128 down to 4 and leaves only the two lowest: 134 is 128 + 4 + 2 and
// gives 2. verificaCupomAberto uses the rest to see whether bit 2 is on.
int RestoST1(int st1) {
    for (int bit = 128; bit >= 4; bit /= 2)
        if (st1 >= bit) st1 -= bit;
    return st1;
}

void Status(int codigo) {
    TJanelaStatusPDV* janela = JanelaStatusPDV();
    if (!janela) return;
    TMsgPadrao msg;
    CarregaMsgPadrao(janela, codigo, msg);
    ExibeMsgPadrao(janela, msg);
}

// "dd/mm/yy" with the century written out.
std::string CompletaAno(const std::string& data) {
    // Only the exact shape with slashes is completed: "05/03/24" becomes "05/03/2024". Other texts
    // are only trimmed, so a date that already has four digits passes unchanged.
    const std::string d = plat::Trim(data);
    if (d.size() == 8 && d[2] == '/' && d[5] == '/') return d.substr(0, 6) + "20" + d.substr(6, 2);
    return d;
}

std::string D(TDateTime d, const char* f) { return plat::FormatDateTime(f, d); }

} // namespace

// The names chama accepts, without the library's prefix. The bound must follow the list: one name
// too many does not compile, and a bound too large leaves null entries that carregaBiblioteca
// would turn into texts.
const char* const TSwedaST100::kNomesFuncoes[85] = {
    "RelatorioSintegraMFD", "ArquivoSintegra2004MFD", "ReproduzirMemoriaFiscalMFD", "VersaoFirmwareMFD",
    "Registry_Path", "AbrePortaSerial", "FechaPortaSerial", "ProgramaArredondamento", "ProgramaTruncamento",
    "DownloadMF", "GeraRegistrosCAT52MFD", "DataHoraUltimoDocumentoMFD", "DataHoraReducao",
    "DataHoraGravacaoUsuarioSWBasicoMFAdicional", "NumeroReducoes", "AbreCupomMFD", "RetornaPath",
    "VerificaZPendente", "VerificaTruncamento", "CancelaCupom", "VendeItem", "AumentaDescricaoItem",
    "UsaUnidadeMedida", "TerminaFechamentoCupom", "EfetuaFormaPagamentoDescricaoForma", "IniciaFechamentoCupom",
    "NumeroIntervencoes", "GrandeTotal", "NumeroSerieMFD", "NumeroCupom", "NumeroCaixa", "DadosUltimaReducao",
    "VerificaIndiceAliquotasIss", "LeituraMemoriaFiscalData", "LeituraMemoriaFiscalReducao",
    "LeituraMemoriaFiscalSerialData", "LeituraMemoriaFiscalSerialReducao", "LeituraMemoriaFiscalDataMFD",
    "LeituraMemoriaFiscalReducaoMFD", "LeituraMemoriaFiscalSerialDataMFD", "LeituraMemoriaFiscalSerialReducaoMFD",
    "ContadorCupomFiscalMFD", "ContadorComprovantesCreditoMFD", "ContadorOperacoesNaoFiscaisCanceladasMFD",
    "ContadorRelatoriosGerenciaisMFD", "ContadorCupomFiscalMFD", "ContadorFitaDetalheMFD",
    "ComprovantesNaoFiscaisNaoEmitidosMFD", "NumeroSubstituicoesProprietario", "NumeroOperacoesNaoFiscais",
    "DataMovimento", "DataHoraImpressora", "DownloadMFD", "FormatoDadosMFD", "RelatorioGerencial",
    "RelatorioGerencialTEF", "FechaRelatorioGerencial", "UsaComprovanteNaoFiscalVinculado",
    "UsaComprovanteNaoFiscalVinculadoTEF", "FechaComprovanteNaoFiscalVinculado", "AbreComprovanteNaoFiscalVinculado",
    "CancelaItemGenerico", "Suprimento", "Sangria", "VerificaTotalizadoresParciais", "AbreRecebimentoNaoFiscal",
    "RecebimentoNaoFiscal", "AcionaGaveta", "ReducaoZ", "LeituraX", "VerificaEstadoImpressora", "StatusCupomFiscal",
    "Autenticacao", "ProgramaHorarioVerao", "AberturaDoDia", "RetornoImpressora", "LeArquivoRetorno",
    "DadosUltimaReducaoMFD", "VerificaRelatorioGerencialMFD", "NomeiaRelatorioGerencialMFD",
    "AbreRelatorioGerencialMFD", "EstornoNaoFiscalVinculadoMFD", "VendeItemDepartamento", "VerificaEstadoGaveta",
    "AtivaDesativaCorteProximoMFD",
};

TSwedaST100::TSwedaST100() {
    flagModelo3 = true;
    flagModelo4 = false;
    flagModelo5 = true;
    // The goods prefixes repeat the letter of the situation, while the service ones put "S" in
    // front: "FF" and "SF", "NN" and "SN", "II" and "SI".
    prefixosAliquota.SubstituicaoICMS = "FF";
    prefixosAliquota.NaoIncidenciaICMS = "NN";
    prefixosAliquota.IsencaoICMS = "II";
    prefixosAliquota.SubstituicaoISS = "SF";
    prefixosAliquota.NaoIncidenciaISS = "SN";
    prefixosAliquota.IsencaoISS = "SI";
}

// Closes the port that carregaBiblioteca opened. The answer is ignored, as nothing more can be
// done with it here.
TSwedaST100::~TSwedaST100() { chama<int>("FechaPortaSerial"); }

void TSwedaST100::carregaBiblioteca() {
    // The steps depend on each other: the functions are bound before the first call, and the port
    // is opened before the rounding mode is sent. A missing library or a closed port throws and
    // leaves the later steps undone.
    plat::VendorLibrary* lib = plat::VendorLibrary::Open(kBibliotecaConvecf);
    if (!lib)
        throw plat::Exception(std::string("Não foi possível carregar a biblioteca ") + kBibliotecaConvecf +
                              "!\rO ECF pode não funcionar corretamente.");
    // The names are the library's with "ECF_" in front; the second look-up of a name lands on
    // the same entry.
    for (const char* nome : kNomesFuncoes) funcoes_[nome] = lib->Address(std::string("ECF_") + nome);
    // Must be set before the first analisaRetorno, which reads it to decide whether a success also
    // needs the status bytes.
    terminalService = P().TerminalService;
    if (!analisaRetorno(chama<int>("AbrePortaSerial")))
        throw plat::Exception("Não foi possível abrir a porta de comunicação");
    // A refused rounding mode shows its message but does not stop the loading.
    analisaRetorno(chama<int>(P().TruncaArred == "T" ? "ProgramaTruncamento" : "ProgramaArredondamento"));
    TSweda::carregaBiblioteca();
}

// ---- Answers ----------------------------------------------------------------------------------------

bool TSwedaST100::analisaRetorno(int codigo) {
    // Code 1 is success, though under terminal service the status bytes have the last word. Any
    // other code is a failure: the status messages come first, then the text for the code unless
    // mostraMensagens is off.
    if (codigo == 1) return terminalService ? verificaStatus() : true;
    verificaStatus();
    if (!mostraMensagens) return false;
    switch (codigo) {
    case 0: mostraMensagem("Erro de comunicação, a Função nao conseguiu enviar o comando", tmErro, btOk); break;
    case -1: mostraMensagem("Erro de execução da função.", tmErro, btOk); break;
    case -2: mostraMensagem("Parâmetro inválido na função.", tmErro, btOk); break;
    case -6: mostraMensagem("Erro na geração do arquivo ou não há movimento na data.", tmErro, btOk); break;
    case -27: {
        // isCupomAberto, called below, comes back to this method through leTexto. If that answer
        // were -27 as well, the two would call each other without end; the flag makes the inner
        // call leave without asking.
        if (explicando_) break;
        explicando_ = true;
        // The destructor lowers the flag on every way out, also when one of the queries throws.
        // Otherwise later -27 answers would go unexplained.
        struct Fim {
            bool& f;
            ~Fim() { f = false; }
        } fim{explicando_};
        // The pending reduction is asked first, so it is the one reported when a coupon is open
        // too.
        if (verificaZPendente()) mostraMensagem("Redução Z pendente!", tmInformacao, btOk);
        else if (isCupomAberto()) mostraMensagem("Cupom fiscal aberto!", tmInformacao, btOk);
        else mostraMensagem("Status do ECF diferente de 6,0,0,0 (Ack, St1, St2 e St3).", tmErro, btOk);
        break;
    }
    default: break;
    }
    return false;
}

bool TSwedaST100::verificaStatus() {
    bool resultado = true;
    std::string mensagem;
    int ack = 0, st1 = 0, st2 = 0;
    // Reads the acknowledgement and the two status bytes of the last command. The bytes are
    // decoded only when the first value is 6, the ASCII ACK.
    chama<int>("RetornoImpressora", &ack, &st1, &st2);
    if (ack == 6) {
        struct Bit {
            int valor;
            const char* texto;
        };
        // The order from the highest bit down is needed by the loop below. Bits without a text add
        // nothing to the message, so on their own they do not make the result false.
        static const Bit kST1[] = {{128, "Papel Acabou!!"},      {64, nullptr},
                                   {32, "Erro no Relogio!"},     {16, "Impressora em Erro!"},
                                   {8, "Falta o ESC no comando!"}, {4, "Não existe o Comando!"},
                                   {2, nullptr},                 {1, "Parâmetro Errado!"}};
        static const Bit kST2[] = {{128, "Parâmetro invalido!"},
                                   {64, "MF Lotada!"},
                                   {32, "Erro na Ram!"},
                                   {16, "Aliquota não programada!"},
                                   {8, "Não cabe mais aliquota!"},
                                   {4, "Cancelamento não permitido!"},
                                   {2, "CNPJ não programado!"},
                                   {1, "Comando Nao Executado!! - \rVerifique se a Impressora está Online."}};
        // Each bit found is subtracted, so the rest can be compared with the next one: 160 reports
        // 128, leaves 32 and reports that too. In another order the comparisons would give wrong
        // bits.
        for (const Bit& b : kST1) {
            if (st1 < b.valor) continue;
            st1 -= b.valor;
            if (b.valor == 64) Status(4);
            if (b.texto) mensagem += std::string(b.texto) + kFimLinha;
        }
        for (const Bit& b : kST2) {
            if (st2 < b.valor) continue;
            st2 -= b.valor;
            mensagem += std::string(b.texto) + kFimLinha;
        }
    }
    // Any collected text makes the result false, even after the library itself answered success.
    if (mensagem.size() >= 2) {
        mostraMensagem(mensagem, tmInformacao, btOk);
        resultado = false;
    }
    // 21 is the ASCII NAK. The bytes were not decoded in this case, and the application is asked
    // to end.
    if (ack == 21) {
        mostraMensagem("Mirvano - ECF - Erro Fatal na Impressora", tmInformacao, btOk);
        SolicitaTerminoAplicacao();
    }
    return resultado;
}

int TSwedaST100::leArquivoRetorno(std::string& texto) {
    // Outside terminal service the library has already filled the caller's buffer, so the text
    // stays as it is and the answer is success.
    if (!terminalService) return 1;
    // The library writes over a copy as long as the text received, so the caller must pass a text
    // with enough room. getDataHoraECF sends 13 blanks for that reason.
    std::string buffer = texto;
    buffer.push_back('\0');
    const int r = chama<int>("LeArquivoRetorno", buffer.data());
    texto.assign(buffer.c_str());
    return r;
}

bool TSwedaST100::leTexto(const char* nome, int tamanho, std::string& valor, bool arquivo) {
    // The buffer is filled with blanks and ended with a zero, and the library writes into it. The
    // size must cover the longest answer, since the library is not told how much room there is.
    std::string buffer(static_cast<std::size_t>(tamanho), ' ');
    buffer.push_back('\0');
    const bool ok = analisaRetorno(chama<int>(nome, buffer.data()));
    // Cut at the first zero byte and handed over even on failure, when it may still be the blanks.
    // Callers that ignore the result get that text.
    valor = buffer.c_str();
    // Under terminal service the value comes from the return file, and this replaces what the
    // buffer held.
    if (ok && arquivo) leArquivoRetorno(valor);
    return ok;
}

int TSwedaST100::contador(const char* nome, int tamanho) {
    std::string v;
    // A failed or unreadable query gives 0, which the caller cannot tell from a counter that
    // really is zero.
    if (!leTexto(nome, tamanho, v, false)) return 0;
    return plat::StrToIntDef(plat::Trim(v), 0);
}

bool TSwedaST100::maisItens() {
    TControlePDV* c = ControlePDV();
    // The index counts from zero: with three items, index 1 gives 2 < 3 and there is more, while
    // index 2 gives 3 < 3 and there is not.
    return c && c->getIndiceItemAtual() + 1 < ColProdutos().Count();
}

// ---- Identification and counters ---------------------------------------------------------------------

std::string TSwedaST100::getNumeroIntervencoes() {
    // Kept after the first good reading; a failure leaves the member empty and the next call asks
    // again. The cash number, the owner substitutions and the firmware version follow the same
    // scheme.
    if (!numeroCRO.empty()) return numeroCRO;
    std::string v;
    if (leTexto("NumeroIntervencoes", 4, v, true)) numeroCRO = v;
    return numeroCRO;
}

std::string TSwedaST100::getNumeroCupom() {
    // The number stays until numeroCupom is emptied, so it must be cleared when a new coupon
    // begins. getContadorCOO asks the same function without keeping the answer.
    if (numeroCupom.empty()) {
        std::string v;
        if (leTexto("NumeroCupom", 6, v, true)) numeroCupom = v;
    }
    return plat::Trim(numeroCupom);
}

std::string TSwedaST100::getNumeroCaixa() {
    if (!numeroCaixa.empty()) return numeroCaixa;
    std::string v;
    if (leTexto("NumeroCaixa", 4, v, true)) numeroCaixa = v;
    return numeroCaixa;
}

std::string TSwedaST100::getModoArredondamento() {
    try {
        std::string v;
        if (!leTexto("VerificaTruncamento", 2, v, false)) return "";
        v = plat::Trim(v);
        // The letters are the ones carregaBiblioteca compares in TruncaArred, where "T" means
        // truncation. Any other answer gives an empty text, the same as a failure.
        return v == "0" ? "A" : v == "1" ? "T" : "";
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao verificar Truncamento.") + e.what(), tmInformacao, btOk);
        return "";
    }
}

std::string TSwedaST100::getNumeroSubstituicoesProprietario() {
    if (!numeroSubstituicoes.empty()) return numeroSubstituicoes;
    std::string v;
    if (leTexto("NumeroSubstituicoesProprietario", 4, v, true)) numeroSubstituicoes = v;
    return numeroSubstituicoes;
}

std::string TSwedaST100::getVersaoFirmware() {
    if (!versaoFirmware.empty()) return versaoFirmware;
    std::string v;
    if (leTexto("VersaoFirmwareMFD", 4, v, true)) versaoFirmware = v;
    return versaoFirmware;
}

bool TSwedaST100::leDataHoraGravacao(std::string& basico, std::string& letra) {
    // One library call fills three texts, so all three buffers must exist even though the user's
    // part is not passed on.
    std::string usuario(20, ' '), b(20, ' '), l(5, ' ');
    usuario.push_back('\0');
    b.push_back('\0');
    l.push_back('\0');
    const bool ok = analisaRetorno(
        chama<int>("DataHoraGravacaoUsuarioSWBasicoMFAdicional", usuario.data(), b.data(), l.data()));
    basico = b.c_str();
    letra = l.c_str();
    return ok;
}

std::string TSwedaST100::getDataGravacaoSB() {
    std::string b, l;
    if (!leDataHoraGravacao(b, l)) return "";
    // The date takes the first ten characters and the time starts at the twelfth, with the one
    // between them left out.
    return plat::Trim(plat::Copy(b, 1, 10));
}

std::string TSwedaST100::getHoraGravacaoSB() {
    std::string b, l;
    if (!leDataHoraGravacao(b, l)) return "";
    return plat::Trim(plat::Copy(b, 12, 9));
}

std::string TSwedaST100::getMFAdicional() {
    if (!mfAdicional.empty()) return mfAdicional;
    std::string b, l;
    // The letter comes in the same answer as the date and hour, but only it is kept; the other two
    // ask the printer each time.
    if (leDataHoraGravacao(b, l)) mfAdicional = l;
    return mfAdicional;
}

std::string TSwedaST100::getNumeroSerie() {
    std::string v;
    // The result is not tested, so a failure may give blanks. The text is not trimmed here either,
    // and getDadosReducaoZ and binario trim it themselves.
    leTexto("NumeroSerieMFD", 20, v, true);
    return v;
}

std::string TSwedaST100::getDataReducao() {
    // The library gives date and hour together. This method keeps the date and getHoraReducao
    // makes the same call for the hour.
    std::string d(6, ' '), h(6, ' ');
    d.push_back('\0');
    h.push_back('\0');
    if (!analisaRetorno(chama<int>("DataHoraReducao", d.data(), h.data()))) return "";
    Ajusta(d);
    leArquivoRetorno(d);
    // The year comes out with four digits, unlike getDataUltimaReducao and getDataMovimento, whose
    // callers pass the result through CompletaAno.
    return CompletaAno(DataComBarras(d));
}

std::string TSwedaST100::getHoraReducao() {
    std::string d(6, ' '), h(6, ' ');
    d.push_back('\0');
    h.push_back('\0');
    if (!analisaRetorno(chama<int>("DataHoraReducao", d.data(), h.data()))) return "";
    Ajusta(h);
    leArquivoRetorno(h);
    return ComDoisPontos(h);
}

std::string TSwedaST100::getDataUltimaReducao() {
    std::string v;
    if (!leTexto("DadosUltimaReducao", 631, v, true)) return "";
    // The date sits in six characters from position 596 of the record: "050324" gives "05/03/24".
    return DataComBarras(plat::Copy(v, 596, 6));
}

std::string TSwedaST100::getDataMovimento() {
    if (!dataMovimento.empty()) return dataMovimento;
    std::string v;
    leTexto("DataMovimento", 6, v, true);
    std::string data = DataComBarras(v);
    TDateTime valida;
    // An unreadable date is replaced by the computer's, in the same two-digit form, and kept for
    // the following calls.
    if (!plat::TryStrToDate(data, valida)) data = D(plat::Date(), "dd/mm/yy");
    dataMovimento = data;
    return dataMovimento;
}

std::string TSwedaST100::getNumeroReducoes() {
    std::string v;
    leTexto("NumeroReducoes", 4, v, true);
    return v;
}

bool TSwedaST100::isCupomAberto() {
    std::string v;
    // A failed query counts as no open coupon, so false does not prove that the printer is free.
    if (!leTexto("StatusCupomFiscal", 2, v, false)) return false;
    return plat::Trim(v) == "1";
}

std::string TSwedaST100::getGrandeTotal() {
    std::string v;
    leTexto("GrandeTotal", 18, v, false);
    return v;
}

int TSwedaST100::getContadorRelatoriosGerenciais() { return contador("ContadorRelatoriosGerenciaisMFD", 6); }
int TSwedaST100::getContadorComprovantesCredito() { return contador("ContadorComprovantesCreditoMFD", 4); }
// Asks the printer on each call, while getNumeroCupom may answer with the number it kept.
int TSwedaST100::getContadorCOO() { return contador("NumeroCupom", 6); }
int TSwedaST100::getContadorCupomFiscal() { return contador("ContadorCupomFiscalMFD", 6); }
int TSwedaST100::getNumeroOperacoesNaoFiscais() { return contador("NumeroOperacoesNaoFiscais", 6); }

TDateTime TSwedaST100::getDataUltimoDocumento() {
    std::string v;
    leTexto("DataHoraUltimoDocumentoMFD", 12, v, false);
    TDateTime d;
    // The answer is ddmmyyhhmmss, and only the first six characters are used here. An unreadable
    // date gives a default TDateTime, which the caller has to test.
    if (!plat::TryStrToDate(CompletaAno(DataComBarras(plat::Copy(v, 1, 6))), d)) return TDateTime();
    return d;
}

std::string TSwedaST100::getHoraUltimoDocumento() {
    std::string v;
    leTexto("DataHoraUltimoDocumentoMFD", 12, v, false);
    // The hour is the second half of the same answer: "050324153045" gives "15:30:45".
    return ComDoisPontos(plat::Copy(v, 7, 6));
}

bool TSwedaST100::verificaZPendente() {
    std::string v(2, ' ');
    v.push_back('\0');
    const int r = chama<int>("VerificaZPendente", v.data());
    // Judged apart from analisaRetorno, whose -27 message asks this very question.
    if (r != 1) {
        // A query that fails is answered as pending, so the caller is held back in doubt.
        // isCupomAberto does the opposite on failure.
        verificaStatus();
        return true;
    }
    return plat::Trim(std::string(v.c_str())) == "1";
}

// ---- Clock and status -----------------------------------------------------------------------------------

TDateTime TSwedaST100::getDataHoraECF() {
    std::string data(6, ' '), hora(6, ' ');
    data.push_back('\0');
    hora.push_back('\0');
    if (!analisaRetorno(chama<int>("DataHoraImpressora", data.data(), hora.data()))) return TDateTime();
    Ajusta(data);
    Ajusta(hora);
    // Thirteen blanks are room for a six-digit date, a comma and a six-digit hour, the form the
    // return file uses.
    std::string arquivo(13, ' ');
    leArquivoRetorno(arquivo);
    // Outside terminal service the text is still blank and the values from the buffers stand. With
    // a comma present, the parts on each side replace them.
    if (!plat::Trim(arquivo).empty() && arquivo.find(',') != std::string::npos) {
        data = arquivo.substr(0, arquivo.find(','));
        hora = arquivo.substr(arquivo.find(',') + 1);
    }
    // The seconds are left out: "010224" and "153045" give "01/02/24 15:30".
    const std::string texto = DataComBarras(data) + " " + plat::Copy(hora, 1, 2) + ":" + plat::Copy(hora, 3, 2);
    TDateTime resultado;
    if (!plat::TryStrToDateTime(texto, resultado)) {
        mostraMensagem("O sistema não conseguiu pegar a data e a hora da impressora!!!\rVerifique se as "
                       "configurações regionais do windows esteja correta ou contate o suporte técnico.",
                       tmErro, btOk);
        // The default TDateTime means failure, and verificaDataHora tests for it.
        return TDateTime();
    }
    return resultado;
}

bool TSwedaST100::verificaDataHora() {
    const TDateTime impressora = getDataHoraECF();
    // The reason was already shown by getDataHoraECF or analisaRetorno, so no second message is
    // given.
    if (impressora == TDateTime()) return false;
    const TDateTime agora = plat::Now();
    // At most 15 minutes apart, in whole seconds so that exactly 15:00 still passes.
    if (std::llround(std::fabs(impressora - agora) * 86400) <= 15 * 60) {
        // The printer's hour is kept only after a comparison that passed.
        textoDataHora = plat::FormatDateTime("hh:nn", impressora);
        return true;
    }
    mostraMensagem("Data/Hora da impressora difere da Data/Hora do sistema!\rImpressora: " +
                       plat::FormatDateTime("dd/mm/yyyy hh:nn", impressora) + "\r" + "Sistema: " +
                       plat::FormatDateTime("dd/mm/yyyy hh:nn", agora) + "\r" +
                       "Você deve acertar a Data/Hora do sistema e/ou da impressora.\r",
                   tmErro, btOk);
    return false;
}

bool TSwedaST100::verificaPapel() {
    int ack = 0, st1 = 0, st2 = 0;
    analisaRetorno(chama<int>("VerificaEstadoImpressora", &ack, &st1, &st2));
    // Without an acknowledgement the bytes say nothing about paper, so the answer does not block
    // the printing. analisaRetorno has already shown any communication error.
    if (ack != 6) return true;
    // 128 is the highest bit of the byte, so a plain comparison is enough to find it.
    if (st1 >= 128) {
        mostraMensagem("Impressora sem Papel!!!", tmInformacao, btOk);
        Status(5);
        return false;
    }
    // Bit 64 only shows a status message and pauses; printing is still allowed.
    if (st1 >= 64) {
        Status(4);
        plat::Sleep(1000);
    }
    return true;
}

bool TSwedaST100::verificaCupomAberto() {
    F().GravaLog("Iniciou a função \"VerificaCupomAberto");
    // The answer is the reverse of what the name suggests: true means that no coupon is open and
    // the caller may go on.
    int ack = 0, st1 = 0, st2 = 0;
    chama<int>("VerificaEstadoImpressora", &ack, &st1, &st2);
    // Under terminal service the three values are taken from RetornoImpressora, over those of the
    // call above.
    if (terminalService) chama<int>("RetornoImpressora", &ack, &st1, &st2);
    F().GravaLog("Log da Função \"VerificaCupomAberto | iACK - " + std::to_string(ack) + " | iST1 - " +
                 std::to_string(st1) + " | iST2 - " + std::to_string(st2));
    // With the higher bits removed, 2 or 3 means that bit 2 is on and a coupon is open. Without an
    // acknowledgement the bytes are not used and the answer is true.
    if (ack != 6 || RestoST1(st1) < 2) return true;
    TJixImp* global = ImpressoraFiscal();
    const std::string coo = global ? global->getNumeroCupom() : getNumeroCupom();
    // The cancelling is only announced here; false tells the caller to deal with the open coupon.
    mostraMensagem("Cupom fiscal aberto!\rO cupom " + coo + " será cancelado.", tmInformacao, btOk);
    return false;
}

double TSwedaST100::somaValores(const std::string& texto, int inicio, int tamanho) {
    // Adds amounts of 14 digits lying side by side: 224 characters hold 16 of them. An incomplete
    // one at the end is left out, and a text shorter than expected gives a smaller sum, not an
    // error.
    const std::string trecho = plat::Copy(texto, inicio, tamanho);
    double soma = 0;
    for (std::size_t p = 0; p + 14 <= trecho.size(); p += 14) soma += Valor14(trecho.substr(p, 14));
    return soma;
}

bool TSwedaST100::verificaTotalizadoresParciais(double valor) {
    std::string v;
    if (!leTexto("VerificaTotalizadoresParciais", 445, v, true)) return false;
    // The record has a one-character separator between its groups, which explains the starts: the
    // first group ends at 224, so the next begins at 226 and the following at 241. The 126
    // characters from 271 hold nine amounts, and the field at 398 is subtracted.
    const double total = somaValores(v, 1, 224) + somaValores(v, 226, 14) + somaValores(v, 241, 14) +
                         somaValores(v, 256, 14) + somaValores(v, 271, 126) - somaValores(v, 398, 14) +
                         somaValores(v, 413, 14);
    // Rounded before comparing, because a sum of doubles may fall a hair below an equal amount and
    // refuse it.
    return F().Arredonda(2, total) >= valor;
}

// ---- Reduction data --------------------------------------------------------------------------------------

std::string TSwedaST100::getAliquotasIss() {
    std::string v;
    leTexto("VerificaIndiceAliquotasIss", 79, v, true);
    return v;
}

std::string TSwedaST100::tipoAliquota(std::string& listaIss, int numero) {
    int n = 0;
    // The list holds two-digit indexes in rising order with one character between them, and an
    // index found is removed. With "02,05", rate 1 gives "T", while rate 2 gives "S" and leaves
    // "05". It must therefore be called with rising numbers.
    if (listaIss.size() >= 2 && plat::TryStrToInt(listaIss.substr(0, 2), n) && n == numero) {
        listaIss.erase(0, std::min<std::size_t>(3, listaIss.size()));
        return "S";
    }
    return "T";
}

void TSwedaST100::getTotalizadoresParciais(TDadosReducaoZ& dados, const std::string& valor, const std::string& codigo,
                                           int& ordem) {
    const double v = Valor14(valor);
    // A zero total adds no entry and uses no index, so the numbering has no gaps for it.
    if (v <= 0) return;
    TAliquota* a = dados.Aliquotas.Add();
    a->Codigo = codigo;
    a->Valor = v;
    a->Indice = ++ordem;
}

// The counter is used first and then moved on, as the library's partner systems number these.
void TSwedaST100::getTotalizadoresNaoFiscais(TDadosReducaoZ& dados, const std::string& valor, int& ordem) {
    // Three amounts of 14 digits with one character between them, which gives the starts 1, 16 and
    // 31, go into a single entry.
    const double soma = Valor14(plat::Copy(valor, 1, 14)) + Valor14(plat::Copy(valor, 16, 14)) +
                        Valor14(plat::Copy(valor, 31, 14));
    if (soma <= 0) return;
    TAliquota* a = dados.Aliquotas.Add();
    a->Codigo = "OPNF";
    a->Valor = soma;
    // The other entries raise the counter before using it. If the last one had index 5, this one
    // also gets 5 and the next gets 7.
    a->Indice = ordem;
    ++ordem;
}

// Reads the two raw records first and gives null if either is refused. Most heading values come
// from the getters, which may query the printer again; the totals are then cut from the records by
// position. The caller owns the result.
std::unique_ptr<TDadosReducaoZ> TSwedaST100::getDadosReducaoZ() {
    std::string a(631, ' '), m(1278, ' ');
    a.push_back('\0');
    m.push_back('\0');
    if (!analisaRetorno(chama<int>("DadosUltimaReducao", a.data()))) return nullptr;
    if (!analisaRetorno(chama<int>("DadosUltimaReducaoMFD", m.data()))) return nullptr;
    Ajusta(a);
    Ajusta(m);
    const std::string g = plat::Copy(a, 1, 51);
    // Sixteen rates of four digits make the 64 characters. The 266 that follow are their sixteen
    // totals of 14 digits, 224 in all, and three more totals for the situations without a rate,
    // 42.
    std::string r = plat::Trim(plat::Copy(a, 53, 64));
    std::string v = plat::Copy(a, 118, 266);

    auto dados = std::make_unique<TDadosReducaoZ>();
    dados->Coo = plat::Copy(a, 579, 6);
    dados->NumSerie = plat::Trim(getNumeroSerie());
    TDateTime d;
    plat::TryStrToDate(CompletaAno(getDataUltimaReducao()), d);
    dados->DataMovimento = d;
    dados->Maquina = plat::Trim(getNumeroCaixa());
    dados->Crz = plat::Trim(getNumeroReducoes());
    dados->Cro = plat::Trim(getNumeroIntervencoes());
    TDateTime emissao;
    plat::TryStrToDate(getDataReducao(), emissao);
    dados->DataEmissao = emissao;
    dados->HoraEmissao = plat::Trim(getHoraReducao());
    dados->DescontoISSQN = P().DescontoISSQN;
    TControlePDV* controle = ControlePDV();
    // The operator is filled in only when the controller has one; otherwise the field keeps its
    // initial value.
    if (controle && controle->operador) dados->CodOperador = controle->operador->CodOper;
    auto valor = [](const std::string& inteiro, const std::string& decimais) {
        return plat::StrToFloatDef(plat::Trim(inteiro) + "," + decimais, 0);
    };
    // The integer part and the two decimals are cut separately and joined with a comma. This total
    // is kept as text, while the cancellations and discounts are numbers.
    dados->GrandeTotal = plat::FormatFloat("0.00", valor(plat::Copy(g, 4, 16), plat::Copy(g, 20, 2)));
    // The second part is an amount in cents from the other record, hence the division by 100. The
    // same field is also listed as "Can-S" at the end.
    dados->Cancelamentos = valor(plat::Copy(g, 23, 12), plat::Copy(g, 35, 2)) +
                           plat::StrToInt64Def(plat::Trim(plat::Copy(m, 725, 14)), 0) / 100.0;
    dados->Descontos = valor(plat::Copy(g, 38, 12), plat::Copy(g, 50, 2));

    int ordem = 0;
    // Entries are numbered in the order of the calls, and zero totals are passed over without
    // using a number.
    auto adiciona = [&](const std::string& codigo, double total) {
        if (total <= 0) return;
        TAliquota* t = dados->Aliquotas.Add();
        t->Codigo = codigo;
        t->Valor = total;
        t->Indice = ++ordem;
    };
    // A local copy is needed because tipoAliquota takes the indexes out of the list as it finds
    // them.
    std::string iss = getAliquotasIss();
    // Each turn takes four digits from the rates and fourteen from the totals, so the pairs stay
    // aligned even when a total is zero and adds nothing. "1800" with "00000000010000" gives
    // "T1800", or "S1800" for a service rate, at 100.00. The loop ends when the rates run out.
    for (int n = 1; !r.empty(); ++n) {
        const std::string tipo = tipoAliquota(iss, n);
        adiciona(tipo + plat::Copy(r, 1, 4), Valor14(plat::Copy(v, 1, 14)));
        r.erase(0, std::min<std::size_t>(4, r.size()));
        v.erase(0, std::min<std::size_t>(14, v.size()));
    }
    v = plat::Trim(v);
    // The three totals are measured from the end. With fewer than sixteen rates, the unused places
    // are still in front of them, so a position counted from the start would be wrong.
    if (v.size() >= 42) {
        adiciona("F", Valor14(v.substr(v.size() - 14, 14)));
        adiciona("N", Valor14(v.substr(v.size() - 28, 14)));
        adiciona("I", Valor14(v.substr(v.size() - 42, 14)));
    }
    // The fields are 14 digits with one character between them, so each start is 15 after the
    // previous one.
    adiciona("IS", Valor14(plat::Copy(m, 605, 14)));
    adiciona("NS", Valor14(plat::Copy(m, 620, 14)));
    adiciona("FS", Valor14(plat::Copy(m, 635, 14)));
    // The order of these calls gives the entries their indexes; moving one renumbers those after
    // it.
    getTotalizadoresParciais(*dados, plat::Copy(m, 710, 14), "Can-T", ordem);
    getTotalizadoresParciais(*dados, plat::Copy(m, 650, 14), "DT", ordem);
    getTotalizadoresParciais(*dados, plat::Copy(m, 665, 14), "DS", ordem);
    getTotalizadoresParciais(*dados, plat::Copy(m, 680, 14), "AT", ordem);
    getTotalizadoresParciais(*dados, plat::Copy(m, 695, 14), "AS", ordem);
    getTotalizadoresNaoFiscais(*dados, plat::Copy(m, 1163, 44), ordem);
    getTotalizadoresParciais(*dados, plat::Copy(m, 725, 14), "Can-S", ordem);
    return dados;
}

// ---- Fiscal-memory readings ------------------------------------------------------------------------------

std::unique_ptr<TListaTextos> TSwedaST100::leituraArquivo(bool ok) {
    // The argument is the outcome of the reading, which must have run already because it is what
    // writes the file. Null means that the reading was refused; an empty list means that the
    // folder or the file was not found.
    if (!ok) return nullptr;
    auto lista = std::make_unique<TListaTextos>();
    std::string pasta;
    if (!leTexto("RetornaPath", 512, pasta, false)) {
        ExibeMensagem("Não foi possível encontrar o caminho de geração de arquivos.\rVerifique as configurações do "
                      "arquivo CONVERSOR.INI.",
                      tmInformacao, btOk);
        return lista;
    }
    // The folder is the one the library reports, so it may differ from the program's own.
    const std::string arquivo = plat::MapWindowsPath(plat::Trim(pasta) + "\\Retorno.txt");
    if (plat::FileExists(arquivo)) *lista = plat::SplitLines(plat::ReadFileBytes(arquivo));
    return lista;
}

std::unique_ptr<TListaTextos> TSwedaST100::leituraMFSimplificadaDataArquivo(TDateTime inicial, TDateTime final_) {
    const std::string i = D(inicial, "dd/mm/yy"), f = D(final_, "dd/mm/yy");
    // The last argument, "s", asks for the simplified reading. These functions take the year with
    // two digits, while the complete readings further down take four and have no such argument.
    return leituraArquivo(analisaRetorno(chama<int>("LeituraMemoriaFiscalSerialDataMFD", i.c_str(), f.c_str(), "s")));
}
void TSwedaST100::leituraMFSimplificadaData(TDateTime inicial, TDateTime final_) {
    const std::string i = D(inicial, "dd/mm/yy"), f = D(final_, "dd/mm/yy");
    // The printed form: there is no file to collect, and a failure only shows its message.
    analisaRetorno(chama<int>("LeituraMemoriaFiscalDataMFD", i.c_str(), f.c_str(), "s"));
}
std::unique_ptr<TListaTextos> TSwedaST100::leituraMFSimplificadaReducaoArquivo(const std::string& i,
                                                                               const std::string& f) {
    // The reduction numbers are passed on as received, without filling or checking.
    return leituraArquivo(analisaRetorno(chama<int>("LeituraMemoriaFiscalSerialReducaoMFD", i.c_str(), f.c_str(), "s")));
}
void TSwedaST100::leituraMFSimplificadaReducao(const std::string& i, const std::string& f) {
    analisaRetorno(chama<int>("LeituraMemoriaFiscalReducaoMFD", i.c_str(), f.c_str(), "s"));
}
std::unique_ptr<TListaTextos> TSwedaST100::leituraMFCompletaDataArquivo(TDateTime inicial, TDateTime final_) {
    const std::string i = D(inicial, "dd/mm/yyyy"), f = D(final_, "dd/mm/yyyy");
    // The complete reading ends in the same return file, so leituraArquivo serves both kinds.
    return leituraArquivo(analisaRetorno(chama<int>("LeituraMemoriaFiscalSerialData", i.c_str(), f.c_str())));
}
void TSwedaST100::leituraMFCompletaData(TDateTime inicial, TDateTime final_) {
    const std::string i = D(inicial, "dd/mm/yyyy"), f = D(final_, "dd/mm/yyyy");
    analisaRetorno(chama<int>("LeituraMemoriaFiscalData", i.c_str(), f.c_str()));
}
std::unique_ptr<TListaTextos> TSwedaST100::leituraMFCompletaReducaoArquivo(const std::string& i, const std::string& f) {
    return leituraArquivo(analisaRetorno(chama<int>("LeituraMemoriaFiscalSerialReducao", i.c_str(), f.c_str())));
}
void TSwedaST100::leituraMFCompletaReducao(const std::string& i, const std::string& f) {
    analisaRetorno(chama<int>("LeituraMemoriaFiscalReducao", i.c_str(), f.c_str()));
}

// ---- Sintegra, CAT52 and the PAF-ECF files ----------------------------------------------------------------

// The header carries the company's own number, telephone, fax and name as contact (blank when the
// record lacks them); placeholders used to go to the tax authority.
bool TSwedaST100::geraSintegra(int mes, int ano) {
    const std::string arquivo = plat::BesideExe("SINTEGRA.TXT");
    // Yesterday's file is removed first, so that after a failed generation an old one is not taken
    // for the new.
    if (plat::FileExists(arquivo)) plat::DeleteFile(arquivo);
    TEmpresa* e = EmpresaPdv();
    auto corta = [](const std::string& s, int n) { return plat::Copy(s, 1, n); };
    const std::string m = F().IntToStrZero(mes, 2);
    // Keeps the last two digits of the year: 2024 has four characters, so the copy starts at the
    // third and gives "24".
    const std::string a = plat::Copy(std::to_string(ano), std::to_string(ano).size() - 1, 2);
    // Each text is cut to the length of its field. Number, telephone, fax and contact send one
    // blank when there is no value, and without a company record the other texts go empty.
    const std::string razao = corta(e ? e->NomeEmpresa : "", 35), endereco = corta(e ? e->Endereco : "", 34),
                      numero = e && !e->Numero.empty() ? e->Numero : " ", bairro = corta(e ? e->Bairro : "", 15),
                      cidade = corta(e ? e->Cidade : "", 27) + " " + (e ? e->Estado : ""),
                      cep = F().SoNumeros(e ? e->Cep : ""), fone = e && !e->telefone.empty() ? e->telefone : " ",
                      fax = e && !e->Fax.empty() ? e->Fax : " ", contato = razao.empty() ? " " : razao;
    // The library tells the arguments apart only by position, so the lone blank after the number
    // has to stay or the district and all that follow would move one place.
    return analisaRetorno(chama<int>("RelatorioSintegraMFD", 63, arquivo.c_str(), m.c_str(), a.c_str(), razao.c_str(),
                                     endereco.c_str(), numero.c_str(), " ", bairro.c_str(), cidade.c_str(),
                                     cep.c_str(), fone.c_str(), fax.c_str(), contato.c_str()));
}

bool TSwedaST100::geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_) {
    const std::string download = plat::BesideExe("Download.MF");
    // The fiscal memory is downloaded once, and the loop below makes each day's records from that
    // same file.
    if (!analisaRetorno(chama<int>("DownloadMF", download.c_str()))) return false;
    // The hours are removed so that the last day is included: from 10:00 on one day to 09:00 on
    // the next there are two turns, where the full values would give one.
    for (TDateTime dia = plat::DateOf(inicial); dia <= plat::DateOf(final_); dia = plat::IncDay(dia)) {
        const std::string d = D(dia, "dd/mm/yyyy");
        const int r = chama<int>("GeraRegistrosCAT52MFD", download.c_str(), d.c_str());
        // -3: a day without movement.
        if (r != -3 && !analisaRetorno(r)) return false;
    }
    std::string pasta;
    if (!leTexto("RetornaPath", 512, pasta, false)) return false;
    // The parameter gives back the folder of the generated files, not the name of one of them.
    arquivo = plat::Trim(pasta) + kPastaRfd;
    // With tipo 2 the folder is not announced, and the caller works with the returned text.
    if (tipo != 2) ExibeMensagem("Arquivos gerados no diretório " + arquivo + ".", tmInformacao, btOk);
    return true;
}

bool TSwedaST100::geraRegistrosCAT52(TDateTime inicial, TDateTime final_) {
    for (TDateTime dia = plat::DateOf(inicial); dia <= plat::DateOf(final_); dia = plat::IncDay(dia)) {
        // Here the date goes without slashes, and there is no downloaded file to read from.
        const std::string d = D(dia, "ddmmyyyy");
        // The cast gives chama a typed null pointer for the file name. The code goes straight to
        // analisaRetorno, so -3 ends the run here, while geraArquivoMFPorData accepts it.
        if (!analisaRetorno(chama<int>("GeraRegistrosCAT52MFD", static_cast<const char*>(nullptr), d.c_str())))
            return false;
    }
    std::string pasta;
    if (!leTexto("RetornaPath", 512, pasta, false)) return false;
    ExibeMensagem("Arquivo gerado no diretório " + plat::Trim(pasta) + kPastaRfd + ".", tmInformacao, btOk);
    return true;
}

// 0 detail tape by COO, 1 by date, 2 the fiscal memory. The signature is written only after a
// download that succeeded (it used to sign whatever file was left under the name).
bool TSwedaST100::binario(int tipo, const std::string& inicial, const std::string& final_) {
    std::string data(6, ' '), hora(6, ' ');
    data.push_back('\0');
    hora.push_back('\0');
    // The printer's hour is read only for the file name, and a printer that does not answer stops
    // the work before any download.
    if (!analisaRetorno(chama<int>("DataHoraImpressora", data.data(), hora.data()))) return false;
    Ajusta(hora);
    TJixImp* global = ImpressoraFiscal();
    // The serial number and the movement date come from the printer in use, and from this object
    // only when there is none.
    TJixImp& ecf = global ? *global : *this;
    TDateTime movimento;
    plat::TryStrToDate(CompletaAno(ecf.getDataMovimento()), movimento);
    const std::string pasta = F().PastaArquivosFiscais();
    // The name joins serial number, movement date and hour, as in "123_20240201_153045" for serial
    // 123, so downloads made at different times get different names.
    const std::string base = pasta + plat::Trim(ecf.getNumeroSerie()) + "_" + D(movimento, "yyyymmdd") + "_" + hora;
    const std::string extensao = tipo == 2 ? ".MF" : ".MFD";
    int r;
    // The fiscal memory is taken whole, so the limits are used only for the detail tape.
    if (tipo == 2) r = chama<int>("DownloadMF", (base + extensao).c_str());
    else
        r = chama<int>("DownloadMFD", (base + extensao).c_str(), tipo == 0 ? "2" : "1", inicial.c_str(), final_.c_str(),
                       "1");
    if (!analisaRetorno(r)) return false;
    F().GravaArquivoEAD(base + extensao, base + ".TXT");
    ExibeMensagem("Arquivos " + base + (tipo == 2 ? ".MF\r" : ".MFD \r") + "e " + base + ".TXT \r" +
                      "gerados no diretório " + pasta + ".",
                  tmInformacao, btOk);
    return true;
}

bool TSwedaST100::geraArquivoBinarioMFDPorCOO(const std::string& inicial, const std::string& final_) {
    // The numbers are filled to six places, so "123" becomes "000123".
    return binario(0, F().ZerosEsquerda(plat::Trim(inicial), 6), F().ZerosEsquerda(plat::Trim(final_), 6));
}
bool TSwedaST100::geraArquivoBinarioMFDPorData(TDateTime inicial, TDateTime final_) {
    // Dates go as eight digits without slashes, the form binario hands to the library unchanged.
    return binario(1, plat::Trim(D(inicial, "ddmmyyyy")), plat::Trim(D(final_, "ddmmyyyy")));
}
bool TSwedaST100::geraArquivoBinarioMF() { return binario(2, "", ""); }

void RegistraSwedaST() {
    // The factory finds the classes by these exact texts. The device arguments are not used, and
    // each call creates a new object.
    RegistraClasseDispositivo("TSwedaST100", [](const TArgumentosDispositivo&) { return std::make_unique<TSwedaST100>(); });
    RegistraClasseDispositivo("TSwedaST200", [](const TArgumentosDispositivo&) { return std::make_unique<TSwedaST200>(); });
}
