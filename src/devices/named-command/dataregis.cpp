// TDataRegis: binding of "DLLG2.DLL" and "DLLG2_Gerador.DLL", the answer check, the register
// reads and the identification, counter, clock and status queries.
#include "devices/named-command/dataregis.h"
#include "devices/named-command/nomeado_util.h"

#include <cmath>
#include <type_traits>

#include "devices/registrodispositivos.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "pos-model/msgpadrao.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"
#include "general/funcoesmirvano.h"

using nomeado::F;
using nomeado::Falha;
using nomeado::P;

// These values replace the letter codes that the base structure starts with. colunas is the width
// to which montaMensagemCupom fits each line. No library is bound yet; carregaBiblioteca does
// that.
TDataRegis::TDataRegis() {
    prefixosAliquota.SubstituicaoICMS = "-2";
    prefixosAliquota.NaoIncidenciaICMS = "-4";
    prefixosAliquota.IsencaoICMS = "-3";
    prefixosAliquota.SubstituicaoISS = "-11";
    prefixosAliquota.NaoIncidenciaISS = "-13";
    prefixosAliquota.IsencaoISS = "-12";
    colunas = 48;
    flagModelo5 = true;
}

// Both channels are closed with the driver (the reserve one was left open before: it held the
// port until the process ended).
TDataRegis::~TDataRegis() {
    // The entry is null when the library was never bound, and then there is no channel to close. A
    // channel that was not opened is zero and is skipped.
    if (!protocolo.f.EncerraDriver) return;
    if (canal) protocolo.f.EncerraDriver(canal);
    if (canalReserva) protocolo.f.EncerraDriver(canalReserva);
}

// Binds the libraries and opens the port; the register reads depend on it having run. Both
// libraries are opened before the port is touched, so a missing one throws without leaving a
// channel open.
void TDataRegis::carregaBiblioteca() {
    plat::VendorLibrary* dll = plat::VendorLibrary::Open("DLLG2.DLL");
    if (!dll) throw plat::Exception(Falha("DLLG2.DLL"));
    plat::VendorLibrary* gerador = plat::VendorLibrary::Open("DLLG2_Gerador.DLL");
    if (!gerador) throw plat::Exception(Falha("DLLG2_Gerador.DLL"));
    protocolo.liga(*dll);
    geraAtoCotepe1704 = reinterpret_cast<decltype(geraAtoCotepe1704)>(gerador->Address("Gera_AtoCotepe1704"));
    porta = P().Porta;
    velocidade = 115200;
    timeout = 30;
    configuracao = 101;
    auto& f = protocolo.f;
    // Without this entry no channel can exist; the settings above are kept and the method ends
    // quietly.
    if (!f.IniciaDriver) return;
    canal = f.IniciaDriver(porta.c_str());
    resultadoConfiguracao = f.ConfiguraDriver ? f.ConfiguraDriver(canal, velocidade, configuracao) : -1;
    // Log and timeout are set only on a channel that accepted its configuration. A missing
    // ConfiguraDriver counts as a failure through the -1.
    if (resultadoConfiguracao >= 0) {
        if (f.SetaArquivoLog) f.SetaArquivoLog("LOG.TXT");
        if (f.DefineTimeout) f.DefineTimeout(canal, 30);
        // Keeps the timeout the driver reports, which replaces the 30 assumed above.
        if (f.LeTimeout) timeout = f.LeTimeout(canal);
    }
    // The reserve channel uses the same port and speed as the main one; the register reads in this
    // class go through canal.
    canalReserva = f.IniciaDriver(porta.c_str());
    resultadoConfiguracao = f.ConfiguraDriver ? f.ConfiguraDriver(canalReserva, velocidade, configuracao) : -1;
}

// Acts on the main channel only and leaves the timeout field unchanged.
void TDataRegis::defineTimeout(int tempo) {
    if (protocolo.f.DefineTimeout) protocolo.f.DefineTimeout(canal, tempo);
}

// Judges the protocol's last error, so it has to run straight after the read or command it checks.
// Codes below 1 and code 11010 pass; any other is shown to the user and answers false.
bool TDataRegis::analisaRetorno() {
    const int codigo = protocolo.ultimoErro;
    if (codigo < 1 || codigo == 11010) return true;
    ExibeMensagem(plat::Trim(TProtocoloG2::mensagemErro(codigo, true)), tmAlerta, btOk);
    return false;
}

bool TDataRegis::executa(const std::string& comando, const TParametrosG2& parametros) {
    protocolo.comando(canal, comando, parametros);
    return analisaRetorno();
}

// These readers return the raw answer without checking it; the caller decides whether to run
// analisaRetorno and what a failure means.
std::string TDataRegis::leData(const std::string& r) { return protocolo.le(canal, "LeData", r); }
std::string TDataRegis::leHora(const std::string& r) { return protocolo.le(canal, "LeHora", r); }
std::string TDataRegis::leTexto(const std::string& r) { return protocolo.le(canal, "LeTexto", r); }
std::string TDataRegis::leInteiro(const std::string& r) { return protocolo.le(canal, "LeInteiro", r); }
std::string TDataRegis::leMoeda(const std::string& r) { return protocolo.le(canal, "LeMoeda", r); }
std::string TDataRegis::leIndicador(const std::string& r) { return protocolo.le(canal, "LeIndicador", r); }
std::string TDataRegis::leImpressao() { return protocolo.le(canal, "LeImpressao", ""); }

// ---- Counters read once -------------------------------------------------------------------------

namespace {

// A kept counter: read when empty, kept only after a passing check.
template <class Le>
std::string Contador(std::string& guardado, int largura, Le le, TDataRegis& d) {
    // A kept value is answered without contacting the printer. After a failed read nothing is
    // kept, so the next call tries again.
    if (!guardado.empty()) return guardado;
    const std::string v = le();
    if (!d.analisaRetorno()) return "";
    // Width 0 keeps the text as read; otherwise "123" at width 6 is kept as "000123".
    guardado = largura ? F().ZerosEsquerda(plat::Trim(v), largura) : v;
    return guardado;
}

} // namespace

std::string TDataRegis::getNumeroIntervencoes() {
    return Contador(numeroCRO, 4, [&] { return leInteiro("CRO"); }, *this);
}
// The number stays the same until numeroCupom is emptied; getContadorCOO reads the same register
// anew on each call.
std::string TDataRegis::getNumeroCupom() {
    return Contador(numeroCupom, 6, [&] { return leInteiro("COO"); }, *this);
}
std::string TDataRegis::getNumeroCaixa() {
    return Contador(numeroCaixa, 4, [&] { return leInteiro("ECF"); }, *this);
}
std::string TDataRegis::getVersaoFirmware() {
    return Contador(versaoFirmware, 0, [&] { return F().SoNumeros(leTexto("VersaoSW")); }, *this);
}

std::string TDataRegis::getDataGravacaoSB() {
    const std::string v = leData("DataUltimaVersaoInstalada");
    // The check here only informs the user; the value read is returned either way. Several of the
    // queries below work like this.
    analisaRetorno();
    return v;
}
std::string TDataRegis::getHoraGravacaoSB() {
    const std::string v = leHora("HoraUltimaVersaoInstalada");
    analisaRetorno();
    return v;
}
std::string TDataRegis::getMFAdicional() { return ""; }

std::string TDataRegis::getNumeroSerie() {
    const std::string v = leTexto("NumeroSerieECF");
    analisaRetorno();
    return v;
}

// Read from the printer at each call, unlike the kept counters, so the reduction queries index
// with the current count.
std::string TDataRegis::getNumeroReducoes() {
    const std::string v = F().ZerosEsquerda(plat::Trim(leInteiro("CRZ")), 4);
    analisaRetorno();
    return v;
}

std::string TDataRegis::getDataReducao() {
    // The padded count becomes a plain index: "0007" asks for DataReducao[7]. An unreadable count
    // falls back to index 0.
    const int n = plat::StrToIntDef(getNumeroReducoes(), 0);
    const std::string v = leData("DataReducao[" + std::to_string(n) + "]");
    analisaRetorno();
    return v;
}
std::string TDataRegis::getHoraReducao() {
    const int n = plat::StrToIntDef(getNumeroReducoes(), 0);
    const std::string v = leHora("HoraReducao[" + std::to_string(n) + "]");
    analisaRetorno();
    return v;
}

std::string TDataRegis::getDataUltimaReducao() {
    const std::string r = leTexto("DadosUltimaReducaoZ");
    if (!analisaRetorno()) return "";
    // The date is six characters at position 463, counted from 1, taken in pairs: "050324" becomes
    // "05/03/24".
    return plat::Copy(r, 463, 2) + "/" + plat::Copy(r, 465, 2) + "/" + plat::Copy(r, 467, 2);
}

// With the day open the business date is the printer's current date; otherwise it is the date of
// the latest reduction.
std::string TDataRegis::getDataMovimento() {
    if (leIndicador("DiaAberto") == "TRUE") return leData("Data");
    return leData("DataReducao[" + std::to_string(plat::StrToIntDef(getNumeroReducoes(), 0)) + "]");
}

std::string TDataRegis::getVersaoDll() {
    if (!protocolo.f.Versao) return "";
    const char* v = protocolo.f.Versao(nullptr, 0);
    return v ? v : "";
}

std::string TDataRegis::getGrandeTotal() {
    // The "<" marks must go before the conversion, as they would make the number unreadable.
    std::string v = plat::Trim(plat::ReplaceAll(leMoeda("GT"), "<", ""));
    if (!analisaRetorno()) return "";
    const double gt = plat::StrToFloatDef(v, 0);
    // Formatting to two decimals first fixes the number of digits: 1234.5 becomes "1234.50" and
    // then "123450". An unreadable amount gives "000".
    return F().SoNumeros(plat::FormatFloat("0.00", gt));
}

int TDataRegis::getContadorCOO() {
    const std::string v = leInteiro("COO");
    analisaRetorno();
    return plat::StrToIntDef(plat::Trim(v), 0);
}

int TDataRegis::getNumeroOperacoesNaoFiscais() {
    const std::string v = leInteiro("GNF");
    analisaRetorno();
    return plat::StrToIntDef(plat::Trim(v), 0);
}

TDateTime TDataRegis::getDataUltimoDocumento() {
    const std::string v = leData("DataUltimoDoc");
    analisaRetorno();
    // An answer that is not a valid date yields the zero date instead of an exception.
    try {
        return plat::StrToDate(DataAnoCompleto(v));
    } catch (const std::exception&) {
        return TDateTime();
    }
}

std::string TDataRegis::getHoraUltimoDocumento() {
    const std::string v = leHora("HoraUltimoDoc");
    analisaRetorno();
    return v;
}

// Date and time are two reads, each checked on its own. The zero value stands for failure, and
// verificaDataHora relies on it.
TDateTime TDataRegis::getDataHoraECF() {
    const std::string data = leData("Data");
    if (!analisaRetorno()) return TDateTime();
    const std::string hora = leHora("Hora");
    if (!analisaRetorno()) return TDateTime();
    try {
        return plat::StrToDateTime(DataAnoCompleto(data) + " " + hora);
    } catch (const std::exception&) {
        return TDateTime();
    }
}

// ---- Checks -----------------------------------------------------------------------------------------

bool TDataRegis::verificaImpressora() {
    const std::string armazenado = plat::Trim(P().LerSerialGT());
    std::string serie = plat::Trim(getNumeroSerie());
    // Up to two readings are compared with the stored serial, so one garbled answer does not
    // condemn the printer. An empty serial ends the check at once as a communication failure.
    for (int vez = 0; vez < 2; ++vez) {
        if (serie.empty()) {
            mostraMensagem("Falha na comunicação com a Impressora.", tmAlerta, btOk);
            return false;
        }
        if (serie == armazenado) return true;
        if (vez == 0) serie = plat::Trim(getNumeroSerie());
    }
    mostraMensagem("Impressora foi trocada ou não configurada.", tmAlerta, btOk);
    return false;
}

bool TDataRegis::verificaDataHora() {
    const TDateTime t = getDataHoraECF();
    // No message here: a failed read was already reported by analisaRetorno.
    if (t == TDateTime()) return false;
    const TDateTime agora = plat::Now();
    // Times are in days, so the limit is 1/96 of a day, or 15 minutes either way: 10:00 against
    // 10:14 passes, against 10:16 it does not.
    if (std::fabs(t - agora) <= 0.010416666666666667) {
        textoDataHora = plat::FormatDateTime("hh:nn", t);
        return true;
    }
    mostraMensagem("Data/Hora da impressora difere da Data/Hora do sistema!\rImpressora: " +
                       plat::FormatDateTime("dd/mm/yyyy hh:nn", t) + "\r" + "Sistema: " +
                       plat::FormatDateTime("dd/mm/yyyy hh:nn", agora) + "\r" +
                       "Você deve acertar a Data/Hora do sistema e/ou da impressora.\r",
                   tmErro, btOk);
    return false;
}

// Reads both status registers at each call and isolates one bit, which must be a power of two.
// With 1280 (1024 + 256), asking for 256 removes 1024 and leaves 256, so true; asking for 128
// removes both and leaves 0, so false. The indicadores field keeps the reduced value, not the full
// reading. An unreadable register counts as 0.
bool TDataRegis::indicador(unsigned bit) {
    estadoFiscal = plat::StrToIntDef(plat::Trim(leInteiro("EstadoFiscal")), 0);
    indicadores = static_cast<unsigned>(plat::StrToIntDef(plat::Trim(leInteiro("Indicadores")), 0)) & 0xFFFFu;
    // From the highest bit down to the one asked for, each bit present is taken away.
    for (unsigned potencia = 16384; potencia > bit; potencia >>= 1)
        if (indicadores >= potencia) indicadores -= potencia;
    return indicadores >= bit;
}

bool TDataRegis::verificaPapel() {
    // Bit 256 set means the paper is out. The status window is optional, so the plain message
    // comes first and does not depend on it.
    if (!indicador(256)) return true;
    ExibeMensagem("Impressora sem papel!", tmInformacao, btOk);
    if (TJanelaStatusPDV* janela = JanelaStatusPDV()) {
        TMsgPadrao msg;
        CarregaMsgPadrao(janela, 5, msg);
        ExibeMsgPadrao(janela, msg);
    }
    return false;
}

bool TDataRegis::isCupomAberto() { return indicador(1024); }
// The opposite of isCupomAberto despite the similar name: true means that no coupon is open.
bool TDataRegis::verificaCupomAberto() { return !indicador(1024); }
bool TDataRegis::verificaZPendente() { return indicador(128); }
// Opens nothing itself, since carregaBiblioteca already holds the port; the answer is that of the
// check before printing.
bool TDataRegis::abrePortaSerial() { return verificaAntesDeImprimir(); }

void RegistraDataRegis() {
    // The maker ignores its arguments and only constructs the object; the libraries are bound
    // later by carregaBiblioteca.
    RegistraClasseDispositivo("TDataRegis", [](const TArgumentosDispositivo&) { return std::make_unique<TDataRegis>(); });
}
