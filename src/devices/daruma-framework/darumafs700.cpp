// TDarumaFS700: binding of "DarumaFramework.dll", the answer and status checks, the information
// indexes and the identification, counter, clock and status queries.
#include "devices/daruma-framework/darumafs700.h"

#include <cmath>
#include <type_traits>
#include <vector>

#include "devices/registrodispositivos.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"
#include "general/funcoesmirvano.h"
#include "devices/daruma-framework/darumafs700_util.h"

using darumafs::Data;
using darumafs::F;

namespace {

const char* const kBiblioteca = "DarumaFramework.dll";

// hhmmss as "hh:mm:ss".
std::string Hora(const std::string& h) { return plat::Copy(h, 1, 2) + ":" + plat::Copy(h, 3, 2) + ":" + plat::Copy(h, 5, 2); }

} // namespace

// Construction only sets options; it does not touch the DLL. Every pointer in funcoes starts null,
// so until carregaBiblioteca has run, chama answers 0 and the queries fail their check.
TDarumaFS700::TDarumaFS700() {
    prefixosAliquota.SubstituicaoICMS = "FF";
    prefixosAliquota.NaoIncidenciaICMS = "NN";
    prefixosAliquota.IsencaoICMS = "II";
    prefixosAliquota.SubstituicaoISS = "FS1";
    prefixosAliquota.NaoIncidenciaISS = "NS1";
    prefixosAliquota.IsencaoISS = "IS1";
    colunas = 48;
    opcaoModelo = "N";
    flagModelo3 = true;
    flagModelo4 = false;
    flagModelo2 = true;
    flagModelo5 = true;
}

// The framework stays loaded for the life of the program; nothing to release.
TDarumaFS700::~TDarumaFS700() = default;

// Must run before any query. It throws before binding anything when the DLL cannot be opened;
// otherwise it fills funcoes entry by entry and ends by asking the framework to look for the
// printer. The result of that search is not passed on, so a normal return does not mean that a
// printer was found.
void TDarumaFS700::carregaBiblioteca() {
    plat::VendorLibrary* lib = plat::VendorLibrary::Open(kBiblioteca);
    if (!lib)
        throw plat::Exception(std::string("Não foi possível carregar a biblioteca ") + kBiblioteca +
                              "!\rO ECF pode não funcionar corretamente.");
    // The cast takes its target type from the field itself, so the signature declared in TFuncoes
    // is the only description of the entry. Nothing compares it with the DLL: a wrong parameter
    // list there still compiles and breaks only when the entry is called.
    auto liga = [&](auto& f, const char* nome) {
        f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(lib->Address(nome));
    };
    TFuncoes& b = funcoes;
    liga(b.iCFAbrir, "iCFAbrir_ECF_Daruma");
    liga(b.rRetornarInformacao, "rRetornarInformacao_ECF_Daruma");
    // The exported names do not share one suffix: some end in _ECF_Daruma, others in _Daruma or
    // _DarumaFramework. Write the full name for a new entry instead of deriving it from the field.
    liga(b.eAbrirSerial, "eAbrirSerial_Daruma");
    liga(b.rStatusUltimoCmdInt, "rStatusUltimoCmdInt_ECF_Daruma");
    liga(b.rVerificarImpressoraLigada, "rVerificarImpressoraLigada_ECF_Daruma");
    liga(b.eBuscarPortaVelocidade, "eBuscarPortaVelocidade_ECF_Daruma");
    liga(b.iReducaoZ, "iReducaoZ_ECF_Daruma");
    liga(b.rDataHoraImpressora, "rDataHoraImpressora_ECF_Daruma");
    liga(b.iCFVender, "iCFVender_ECF_Daruma");
    liga(b.iCFEfetuarPagamento, "iCFEfetuarPagamento_ECF_Daruma");
    liga(b.iCFTotalizarCupom, "iCFTotalizarCupom_ECF_Daruma");
    liga(b.iCFEncerrar, "iCFEncerrar_ECF_Daruma");
    liga(b.iCFCancelar, "iCFCancelar_ECF_Daruma");
    liga(b.iCFCancelarItem, "iCFCancelarItem_ECF_Daruma");
    liga(b.iSangria, "iSangria_ECF_Daruma");
    liga(b.iSuprimento, "iSuprimento_ECF_Daruma");
    liga(b.eAbrirGaveta, "eAbrirGaveta_ECF_Daruma");
    liga(b.eAcionarGuilhotina, "eAcionarGuilhotina_ECF_Daruma");
    liga(b.iCFCancelarDescontoItem, "iCFCancelarDescontoItem_ECF_Daruma");
    liga(b.iCFCancelarAcrescimoItem, "iCFCancelarAcrescimoItem_ECF_Daruma");
    liga(b.confHabilitarHorarioVerao, "confHabilitarHorarioVerao_ECF_Daruma");
    liga(b.confDesabilitarHorarioVerao, "confDesabilitarHorarioVerao_ECF_Daruma");
    liga(b.iCCDAbrirEstorno, "iCCDAbrirEstorno_ECF_Daruma");
    liga(b.iCCDEstornar, "iCCDEstornar_ECF_Daruma");
    liga(b.iRGAbrir, "iRGAbrir_ECF_Daruma");
    liga(b.iRGAbrirIndice, "iRGAbrirIndice_ECF_Daruma");
    liga(b.iRGAbrirPadrao, "iRGAbrirPadrao_ECF_Daruma");
    liga(b.iRGImprimirTexto, "iRGImprimirTexto_ECF_Daruma");
    liga(b.iRGFechar, "iRGFechar_ECF_Daruma");
    liga(b.iCCDAbrirSimplificado, "iCCDAbrirSimplificado_ECF_Daruma");
    liga(b.iCCDAbrir, "iCCDAbrir_ECF_Daruma");
    liga(b.iCCDImprimirTexto, "iCCDImprimirTexto_ECF_Daruma");
    liga(b.iCCDFechar, "iCCDFechar_ECF_Daruma");
    liga(b.rVerificarReducaoZ, "rVerificarReducaoZ_ECF_Daruma");
    liga(b.rRetornarDadosReducaoZ, "rRetornarDadosReducaoZ_ECF_Daruma");
    liga(b.iLeituraX, "iLeituraX_ECF_Daruma");
    liga(b.iMFLer, "iMFLer_ECF_Daruma");
    liga(b.iMFLerSerial, "iMFLerSerial_ECF_Daruma");
    liga(b.regAlterarValor, "regAlterarValor_Daruma");
    liga(b.rGerarEspelhoMFD, "rGerarEspelhoMFD_ECF_Daruma");
    liga(b.rGerarMFD, "rGerarMFD_ECF_Daruma");
    liga(b.rGerarRelatorio, "rGerarRelatorio_ECF_Daruma");
    liga(b.iCCDAbrirPadrao, "iCCDAbrirPadrao_ECF_Daruma");
    liga(b.regSintegra, "regSintegra_ECF_Daruma");
    liga(b.iCNFAbrir, "iCNFAbrir_ECF_Daruma");
    liga(b.iCNFAbrirPadrao, "iCNFAbrirPadrao_ECF_Daruma");
    liga(b.iCNFReceberSemDesc, "iCNFReceberSemDesc_ECF_Daruma");
    liga(b.iCNFTotalizarComprovantePadrao, "iCNFTotalizarComprovantePadrao_ECF_Daruma");
    liga(b.iCNFEfetuarPagamento, "iCNFEfetuarPagamento_ECF_Daruma");
    liga(b.iCNFEncerrar, "iCNFEncerrar_ECF_Daruma");
    liga(b.iCNFEncerrarPadrao, "iCNFEncerrarPadrao_ECF_Daruma");
    liga(b.iCNFCancelar, "iCNFCancelar_ECF_Daruma");
    liga(b.iCNFCancelarItem, "iCNFCancelarItem_ECF_Daruma");
    liga(b.rConsultaStatusImpressoraStr, "rConsultaStatusImpressoraStr_ECF_Daruma");
    liga(b.confCadastrar, "confCadastrar_ECF_Daruma");
    liga(b.rLerRG, "rLerRG_ECF_Daruma");
    liga(b.iImprimirCodigoBarras, "iImprimirCodigoBarras_ECF_Daruma");
    liga(b.rEfetuarDownloadMFD, "rEfetuarDownloadMFD_ECF_Daruma");
    liga(b.rEfetuarDownloadMF, "rEfetuarDownloadMF_ECF_Daruma");
    liga(b.regRetornaValorChave, "regRetornaValorChave_DarumaFramework");
    liga(b.rConsultaStatusImpressoraDual, "rConsultaStatusImpressora_DUAL_DarumaFramework");
    // The framework finds the printer's port and speed itself; a failure is only told.
    verificaRetorno(chama(funcoes.eBuscarPortaVelocidade));
}

// The status is asked only for codes 1 and -12; any other code goes straight to its own text. Code
// 1 with error 0 gives true. Code 1 with an error gives false: verificaStatusUltimoComando has by
// then shown the printer's text, and the text of the code follows only if there is one. Code 0 is
// also what chama answers for an unbound entry.
bool TDarumaFS700::verificaRetorno(int codigo) {
    if ((codigo == 1 || codigo == -12) && verificaStatusUltimoComando()) return true;
    const std::string texto = plat::Trim(textoRetorno(codigo));
    if (!texto.empty()) mostraMensagem(texto, tmAlerta, btOk);
    return false;
}

bool TDarumaFS700::verificaStatusUltimoComando() {
    // Zero is the passing value, so the test for a missing entry has to come before the call.
    // Without it, an unbound entry reached through chama would leave erro at 0 and count as
    // success.
    int erro = 0, aviso = 0;
    // Without the entry the status cannot be read: a failure of the framework.
    if (!funcoes.rStatusUltimoCmdInt) {
        mostraMensagem(textoRetorno(0), tmAlerta, btOk);
        return false;
    }
    funcoes.rStatusUltimoCmdInt(&erro, &aviso);
    if (erro == 0) return true;
    // An error without a text is still a failure; it is just not shown.
    const std::string texto = plat::Trim(textoErro(erro));
    if (!texto.empty()) mostraMensagem(texto, tmAlerta, btOk);
    return false;
}

// The framework is not told the buffer size, so tamanho must cover the longest answer of the
// index. With 6, the buffer has 7 bytes: six blanks and the terminator at position 6. resposta is
// overwritten even when the check fails, so callers must test the result before using it. Pass
// apara as false when the answer is cut by position, because trimming leading blanks would shift
// the fields.
bool TDarumaFS700::leInformacao(const std::string& indice, int tamanho, std::string& resposta, bool apara) {
    std::vector<char> buffer(static_cast<std::size_t>(tamanho) + 1, ' ');
    buffer[static_cast<std::size_t>(tamanho)] = '\0';
    const bool ok = verificaRetorno(chama(funcoes.rRetornarInformacao, indice.c_str(), buffer.data()));
    // The copy stops at the first terminator, so a shorter answer that the framework ends itself
    // is cut there. Positions it did not write are still blanks.
    resposta.assign(buffer.data());
    if (apara) resposta = plat::Trim(resposta);
    return ok;
}

bool TDarumaFS700::leDataHora(std::string& data, std::string& hora) {
    std::vector<char> d(9, ' '), h(7, ' ');
    // The terminators sit just past the eight date digits and the six time digits.
    d[8] = h[6] = '\0';
    const bool ok = verificaRetorno(chama(funcoes.rDataHoraImpressora, d.data(), h.data()));
    data = plat::Trim(d.data());
    hora = plat::Trim(h.data());
    return ok;
}

std::string TDarumaFS700::lerCOO() {
    std::string r;
    if (!leInformacao("26", 6, r)) return "";
    return F().ZerosEsquerda(r, 6);
}

// Asks the printer only while numeroCupom is empty and then keeps answering the stored number. A
// failed read stores "", so the next call tries again. Code that needs the current number must
// call lerCOO or clear the field first.
std::string TDarumaFS700::getNumeroCupom() {
    if (numeroCupom.empty()) numeroCupom = lerCOO();
    return numeroCupom;
}

// Goes past the number stored by getNumeroCupom and reads the printer on each call.
int TDarumaFS700::getContadorCOO() { return plat::StrToInt(lerCOO()); }

// The index gives up to three digits and the result is padded to four, so "012" becomes "0012".
// numeroCRO changes only after a good read; a failure returns "" and leaves the earlier value in
// the field.
std::string TDarumaFS700::getNumeroIntervencoes() {
    std::string r;
    if (!leInformacao("23", 3, r)) return "";
    numeroCRO = F().ZerosEsquerda(r, 4);
    return numeroCRO;
}

// Same pattern as getNumeroIntervencoes: three digits read, four returned, and numeroCaixa
// untouched on failure.
std::string TDarumaFS700::getNumeroCaixa() {
    std::string r;
    if (!leInformacao("107", 3, r)) return "";
    numeroCaixa = F().ZerosEsquerda(r, 4);
    return numeroCaixa;
}

std::string TDarumaFS700::getNumeroSubstituicoesProprietario() {
    std::string r;
    return leInformacao("94", 2, r) ? F().ZerosEsquerda(r, 4) : "";
}

std::string TDarumaFS700::getGrandeTotal() {
    std::string r;
    return leInformacao("1", 18, r) ? r : "";
}

std::string TDarumaFS700::getNumeroReducoes() {
    std::string r;
    return leInformacao("24", 4, r) ? r : "";
}

std::string TDarumaFS700::getNumeroSerie() {
    std::string r;
    return leInformacao("78", 21, r) ? r : "";
}

std::string TDarumaFS700::getVersaoFirmware() {
    std::string r;
    return leInformacao("83", 6, r) ? r : "";
}

// Answers one blank without asking the printer, so a caller testing for an empty string will not
// find one.
std::string TDarumaFS700::getMFAdicional() { return " "; }

// This setting comes from the framework's registry, not from a numbered index, so it has its own
// buffer of 100 characters plus the terminator.
std::string TDarumaFS700::getModoArredondamento() {
    std::vector<char> buffer(101, ' ');
    buffer[100] = '\0';
    if (!verificaRetorno(chama(funcoes.regRetornaValorChave, "ECF", "ArredondarTruncar", buffer.data()))) return "";
    return plat::Trim(buffer.data());
}

std::string TDarumaFS700::getDataMovimento() {
    std::string r;
    if (!leInformacao("70", 8, r)) return "";
    std::string data = Data(r);
    // A printer without a business day answers the first of January of 2000.
    if (data == "01/01/2000") data = plat::FormatDateTime("dd/mm/yyyy", plat::Date());
    // Stored after the replacement above, so the field holds the same date the caller receives,
    // even when that is the computer's.
    dataMovimento = data;
    return dataMovimento;
}

// The 14 characters are ddmmyyyy followed by hhmmss, read untrimmed to keep the positions. From
// "31122010235958", positions 1 to 8 give the date "31122010". A failed read answers a default
// TDateTime.
TDateTime TDarumaFS700::getDataUltimoDocumento() {
    std::string r;
    if (!leInformacao("72", 14, r, false)) return TDateTime();
    return plat::StrToDate(Data(plat::Copy(r, 1, 8)));
}

// Reads index 72 again and takes the six characters from position 9: "31122010235958" gives
// "235958", returned as "23:59:58".
std::string TDarumaFS700::getHoraUltimoDocumento() {
    std::string r;
    if (!leInformacao("72", 14, r, false)) return "";
    return Hora(plat::Copy(r, 9, 6));
}

// Index 76 has the same date and time layout as index 72; getHoraGravacaoSB takes the other half.
std::string TDarumaFS700::getDataGravacaoSB() {
    std::string r;
    if (!leInformacao("76", 14, r, false)) return "";
    return Data(plat::Copy(r, 1, 8));
}

std::string TDarumaFS700::getHoraGravacaoSB() {
    std::string r;
    if (!leInformacao("76", 14, r, false)) return "";
    return Hora(plat::Copy(r, 9, 6));
}

// Index 140 answers a whole record, of which only the leading date is used. The buffer must still
// hold all 1164 characters, since the framework writes the full record.
std::string TDarumaFS700::getDataUltimaReducao() {
    std::string r;
    if (!leInformacao("140", 1164, r)) return "";
    return Data(plat::Copy(r, 1, 8));
}

// Unlike the date from index 140, this one is also stored, in dataReducao, and only after a good
// read.
std::string TDarumaFS700::getDataReducao() {
    std::string r;
    if (!leInformacao("154", 14, r, false)) return "";
    dataReducao = Data(plat::Copy(r, 1, 8));
    return dataReducao;
}

std::string TDarumaFS700::getHoraReducao() {
    std::string r;
    if (!leInformacao("154", 14, r, false)) return "";
    return Hora(plat::Copy(r, 9, 6));
}

namespace {
// A counter of the printer: 0 when the read fails; a text that is no whole number raises the
// conversion error.
int Contador(bool lido, const std::string& texto) { return lido ? plat::StrToInt(texto) : 0; }
} // namespace

int TDarumaFS700::getNumeroOperacoesNaoFiscais() {
    std::string r;
    const bool ok = leInformacao("28", 6, r);
    return Contador(ok, r);
}

int TDarumaFS700::getContadorCupomFiscal() {
    std::string r;
    const bool ok = leInformacao("30", 6, r);
    return Contador(ok, r);
}

int TDarumaFS700::getContadorRelatoriosGerenciais() {
    std::string r;
    const bool ok = leInformacao("33", 6, r);
    return Contador(ok, r);
}

// This counter is read four characters wide, where the other three counters around it use six.
int TDarumaFS700::getContadorComprovantesCredito() {
    std::string r;
    const bool ok = leInformacao("45", 4, r);
    return Contador(ok, r);
}

// When the clock cannot be read, the answer is the computer's time, taken before the printer was
// called. A caller that must know whether the printer answered should use verificaDataHora.
TDateTime TDarumaFS700::getDataHoraImpressora() {
    const TDateTime agora = plat::Now();
    std::string data, hora;
    if (!leDataHora(data, hora)) return agora;
    return plat::StrToDateTime(Data(data) + " " + Hora(hora));
}

// Date-times count in days, so the difference times 86400 is in seconds: 900 passes and 901 fails,
// whichever clock is ahead. A failed read answers false without the message about differing
// clocks.
bool TDarumaFS700::verificaDataHora() {
    std::string data, hora;
    if (!leDataHora(data, hora)) return false;
    const TDateTime impressora = plat::StrToDateTime(Data(data) + " " + Hora(hora));
    const TDateTime sistema = plat::Now();
    // Fifteen minutes either way, compared in whole seconds so the limit itself passes.
    if (std::llround(std::fabs(impressora - sistema) * 86400) <= 15 * 60) {
        // textoDataHora takes the printer's time, not the computer's, and changes only when the
        // check passes. In these formats "nn" stands for minutes, because "mm" is the month.
        textoDataHora = plat::FormatDateTime("hh:nn", impressora);
        return true;
    }
    mostraMensagem("Data/Hora da impressora difere da Data/Hora do sistema!\rImpressora: " +
                       plat::FormatDateTime("dd/mm/yyyy hh:nn", impressora) + "\r" +
                       "Sistema: " + plat::FormatDateTime("dd/mm/yyyy hh:nn", sistema) + "\r" +
                       "Você deve acertar a Data/Hora do sistema e/ou da impressora.",
                   tmErro, btOk);
    return false;
}

// An empty serial number stands for a failed read and stops here, so it can never match an empty
// configured one. Otherwise the printer is accepted only if its number equals the configured one.
bool TDarumaFS700::verificaImpressora() {
    const std::string serie = getNumeroSerie();
    if (serie.empty()) {
        mostraMensagem("Falha na comunicação com a Impressora.", tmAlerta, btOk);
        return false;
    }
    // Without parameters there is nothing to compare with, and the printer is treated as not
    // configured. getNumeroSerie already trims its answer, so trimming the configured side makes
    // padding irrelevant.
    const TParamsEcf* p = ParamsEcf();
    if (p && plat::Trim(p->LerSerialGT()) == serie) return true;
    mostraMensagem("Impressora foi trocada ou não configurada.", tmAlerta, btOk);
    return false;
}

// Status query 8 answers a text, which must match exactly, capitals included. Any other text gives
// false, and so does a failed read.
bool TDarumaFS700::verificaPapel() {
    std::vector<char> buffer(151, ' ');
    buffer[150] = '\0';
    if (!verificaRetorno(chama(funcoes.rConsultaStatusImpressoraStr, 8, buffer.data()))) return false;
    return plat::Trim(buffer.data()) == "Bobina de Papel presente";
}

// Same entry as verificaPapel, but query 9 is judged by the single character "1" instead of a
// phrase.
bool TDarumaFS700::verificaGaveta() {
    std::vector<char> buffer(151, ' ');
    buffer[150] = '\0';
    if (!verificaRetorno(chama(funcoes.rConsultaStatusImpressoraStr, 9, buffer.data()))) return false;
    return plat::Trim(buffer.data()) == "1";
}

bool TDarumaFS700::verificaZPendente() {
    // Room for one character and the terminator; a false result covers both a failed read and any
    // answer other than "1".
    char buffer[2] = {' ', '\0'};
    if (!verificaRetorno(chama(funcoes.rVerificarReducaoZ, buffer))) return false;
    return plat::Trim(buffer) == "1";
}

// Any answer other than "0" counts as open. A failed read also gives false, so false alone does
// not prove that no coupon is open.
bool TDarumaFS700::isCupomAberto() {
    std::string r;
    return leInformacao("57", 1, r) && r != "0";
}

// True when index 57 answers "0", the opposite of isCupomAberto. The two are not exact
// complements: after a failed read both answer false.
bool TDarumaFS700::verificaCupomAberto() {
    std::string r;
    return leInformacao("57", 1, r) && r == "0";
}

// The first code is compared directly with 1, so a printer that does not answer causes no message
// yet. Only then is the port search run, and its failure is shown and ends the call. Once the
// printer is reached, verificaAntesDeImprimir decides the result.
bool TDarumaFS700::abrePortaSerial() {
    if (chama(funcoes.rVerificarImpressoraLigada) != 1 && !verificaRetorno(chama(funcoes.eBuscarPortaVelocidade)))
        return false;
    return verificaAntesDeImprimir();
}

// Works as a switch on the printer's current state: "1" in index 108 sends the disabling command,
// anything else the enabling one. Only the chosen command is sent. A failed read changes nothing,
// since the direction would be unknown.
bool TDarumaFS700::programaHorarioVerao() {
    std::string r;
    if (!leInformacao("108", 1, r)) return false;
    return verificaRetorno(r == "1" ? chama(funcoes.confDesabilitarHorarioVerao)
                                    : chama(funcoes.confHabilitarHorarioVerao));
}

// Must run before a device is requested by this name. The creation arguments are ignored, and the
// new object still needs carregaBiblioteca before use.
void RegistraDarumaFS700() {
    RegistraClasseDispositivo("TDarumaFS700",
                              [](const TArgumentosDispositivo&) { return std::make_unique<TDarumaFS700>(); });
}
