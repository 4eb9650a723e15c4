// TElgin: binding of "DLLG2.DLL" and "elgin.dll", the port hand-over, the answer checks and the
// identification, counter, clock and status queries.
#include "devices/named-command/elgin.h"
#include "devices/named-command/nomeado_util.h"

#include <cmath>
#include <type_traits>

#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "pos-model/msgpadrao.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/utilpdv.h"
#include "general/funcoesmirvano.h"

using nomeado::F;
using nomeado::Falha;
using nomeado::P;

namespace {

// "DDMMYY" as "dd/mm/yyyy"; "HHMMSS" as "hh:mm:ss".
std::string Data(const std::string& d) {
    // Positions count from 1, two characters apiece: "050324" becomes "05/03/24", and
    // DataAnoCompleto then completes the year. The digits are not checked here, so a caller that
    // may hold a blank or impossible date has to test the result, as getDataUltimaReducao does
    // with TryStrToDate.
    return DataAnoCompleto(plat::Copy(d, 1, 2) + "/" + plat::Copy(d, 3, 2) + "/" + plat::Copy(d, 5, 2));
}
// "143005" becomes "14:30:05". Six blanks still come out with their two colons, so emptiness has
// to be tested on the input and not on the result.
std::string Hora(const std::string& h) { return plat::Copy(h, 1, 2) + ":" + plat::Copy(h, 3, 2) + ":" + plat::Copy(h, 5, 2); }

// Looks up the message for the code and shows it on the status window. Without a window nothing
// appears, and the caller's return value alone carries the outcome.
void Status(int codigo) {
    TJanelaStatusPDV* janela = JanelaStatusPDV();
    if (!janela) return;
    TMsgPadrao msg;
    CarregaMsgPadrao(janela, codigo, msg);
    ExibeMsgPadrao(janela, msg);
}

} // namespace

TElgin::TElgin() {
    // These are texts, not numbers. Each ISS code lies nine below its ICMS counterpart: -2 and
    // -11, -3 and -12, -4 and -13. The lines do not run in numeric order, so keep the pairing in
    // mind when editing.
    prefixosAliquota.SubstituicaoICMS = "-2";
    prefixosAliquota.NaoIncidenciaICMS = "-4";
    prefixosAliquota.IsencaoICMS = "-3";
    prefixosAliquota.SubstituicaoISS = "-11";
    prefixosAliquota.NaoIncidenciaISS = "-13";
    prefixosAliquota.IsencaoISS = "-12";
    flagModelo3 = true;
    colunas = 48;
    flagModelo4 = false;
    flagModelo2 = true;
    flagModelo5 = true;
}

TElgin::~TElgin() {
    // The pointer is tested because an object can be destroyed before carregaBiblioteca has bound
    // anything.
    if (protocolo.f.EncerraDriver) protocolo.f.EncerraDriver(0);
}

// Runs in a fixed order: the base class first, then both libraries, the two pointer tables, the
// channel, its error check and last the timeout. It throws when a library cannot be opened or the
// channel reports an error, so a normal return means that the port answered without one.
void TElgin::carregaBiblioteca() {
    TJixImp::carregaBiblioteca();
    plat::VendorLibrary* dll = plat::VendorLibrary::Open("DLLG2.DLL");
    if (!dll) throw plat::Exception(Falha("DLLG2.DLL"));
    plat::VendorLibrary* lib = plat::VendorLibrary::Open("elgin.dll");
    if (!lib) throw plat::Exception(Falha("elgin.dll"));
    protocolo.liga(*dll);
    // Casts the exported address to the type of the field it fills, so the signature written in
    // TFuncoesElgin is all the compiler knows about the function. Nothing checks it against the
    // library, and a wrong parameter list would show up when the function is called, not here.
    auto liga = [&](auto& f, const char* nome) {
        f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(lib->Address(nome));
    };
    TFuncoesElgin& e = elgin;
    liga(e.VersaoFirmware, "Elgin_VersaoFirmware");
    liga(e.DataHoraSoftwareBasico, "Elgin_DataHoraSoftwareBasico");
    liga(e.InicioFimGTsMFD, "Elgin_InicioFimGTsMFD");
    liga(e.DadosUltimaReducaoMFD, "Elgin_DadosUltimaReducaoMFD");
    liga(e.DataMovimentoUltimaReducaoMFD, "Elgin_DataMovimentoUltimaReducaoMFD");
    liga(e.NumeroReducoes, "Elgin_NumeroReducoes");
    liga(e.DataHoraReducao, "Elgin_DataHoraReducao");
    liga(e.LeituraMemoriaFiscalData, "Elgin_LeituraMemoriaFiscalData");
    liga(e.LeituraMemoriaFiscalReducao, "Elgin_LeituraMemoriaFiscalReducao");
    liga(e.LeituraMemoriaFiscalSerialData, "Elgin_LeituraMemoriaFiscalSerialData");
    liga(e.LeituraMemoriaFiscalSerialReducao, "Elgin_LeituraMemoriaFiscalSerialReducao");
    liga(e.DownloadMFD, "Elgin_DownloadMFD");
    liga(e.FormatoDadosMFD, "Elgin_FormatoDadosMFD");
    liga(e.DataHoraUltimoDocumentoMFD, "Elgin_DataHoraUltimoDocumentoMFD");
    liga(e.RelatorioSintegraMFD, "Elgin_RelatorioSintegraMFD");
    // This name and the next start with "RFD_" instead of "Elgin_", which is why the export names
    // are written out in full rather than built from the field names.
    liga(e.ConvertedaMFD, "RFD_ConvertedaMFD");
    liga(e.ConvertedaMFDData, "RFD_ConvertedaMFDData");
    liga(e.NumeroSubstituicoesProprietario, "Elgin_NumeroSubstituicoesProprietario");
    liga(e.ContadorRelatoriosGerenciaisMFD, "Elgin_ContadorRelatoriosGerenciaisMFD");
    liga(e.NumeroOperacoesNaoFiscais, "Elgin_NumeroOperacoesNaoFiscais");
    liga(e.NumeroCupom, "Elgin_NumeroCupom");
    liga(e.ContadorCupomFiscalMFD, "Elgin_ContadorCupomFiscalMFD");
    liga(e.ContadorComprovantesCreditoMFD, "Elgin_ContadorComprovantesCreditoMFD");
    liga(e.VerificaZPendente, "Elgin_VerificaZPendente");
    liga(e.VerificaTruncamento, "Elgin_VerificaTruncamento");
    liga(e.NomeiaRelatorioGerencialMFD, "Elgin_NomeiaRelatorioGerencialMFD");
    liga(e.LeMemoriasBinario, "Elgin_LeMemoriasBinario");
    liga(e.GeraArquivoATO17Binario, "Elgin_GeraArquivoATO17Binario");
    liga(e.EstornoNaoFiscalVinculadoMFD, "Elgin_EstornoNaoFiscalVinculadoMFD");
    liga(e.FechaComprovanteNaoFiscalVinculado, "Elgin_FechaComprovanteNaoFiscalVinculado");
    liga(e.GeraRFDBinario, "Elgin_GeraRFDBinario");
    // The result of opening is not taken from this call: the next statement asks the library for
    // the error code of channel 0. If that function is not bound, kErroG2SemFuncao is judged in
    // its place.
    if (protocolo.f.IniciaDriver) protocolo.f.IniciaDriver(P().Porta.c_str());
    if (!analisaRetorno(protocolo.f.ObtemCodErro ? protocolo.f.ObtemCodErro(0) : kErroG2SemFuncao))
        throw plat::Exception("Não foi possível abrir a porta de comunicação");
    // Set once the channel has passed its check; the first argument is the channel.
    if (protocolo.f.DefineTimeout) protocolo.f.DefineTimeout(0, 10);
}

// First half of the hand-over in chamaElgin. Between this call and retomaPorta the protocol
// channel is closed, so no comando or leRegistrador belongs there.
void TElgin::liberaPorta() {
    if (protocolo.f.EncerraDriver) protocolo.f.EncerraDriver(0);
}

// Reads the port setting again at each reopening instead of keeping the value used at load time.
// The result is not examined, because this runs from the destructor of the guard in chamaElgin,
// where the value of the library call is already on its way back.
void TElgin::retomaPorta() {
    if (protocolo.f.IniciaDriver) protocolo.f.IniciaDriver(P().Porta.c_str());
}

// ---- Answers ----------------------------------------------------------------------------------------

bool TElgin::analisaRetorno(int codigo) {
    // Zero is success in the protocol, whereas the two checks below expect 1. A code handed to the
    // wrong check turns success into failure.
    if (codigo == 0) return true;
    const std::string texto = TProtocoloG2::mensagemErro(codigo, false);
    // A code for which mensagemErro has no text still fails, but without a message.
    if (!texto.empty()) mostraMensagem(texto, tmErro, btOk);
    return false;
}

// Zero is an error here, and it is also what chamaElgin answers for a function that was not bound,
// so such a function is reported as a communication error. Codes outside the list, such as -3,
// return false without a message.
bool TElgin::analisaRetornoElgin(int codigo) {
    if (codigo == 1) return true;
    const char* texto = nullptr;
    switch (codigo) {
    case 0: texto = "Erro de comunicação."; break;
    case -1: texto = "Erro de execução da função."; break;
    case -2: texto = "Parâmetro Inválido."; break;
    case -4:
        texto = "O arquivo de inicialização Elgin.ini não foi encontrado no diretório de sistema do Windows.";
        break;
    case -5: texto = "Erro ao abrir a porta de comunicação."; break;
    case -8: texto = "Erro ao criar ou gravar no arquivo STATUS.TXT ou RETORNO.TXT."; break;
    case -10: texto = "Impressora offline ou desligada."; break;
    case -50: texto = "Número de série inválido."; break;
    default: break;
    }
    if (texto) mostraMensagem(texto, tmAlerta, btOk);
    return false;
}

bool TElgin::analisaRetornoBinario(int codigo) {
    if (codigo == 1) return true;
    std::string texto;
    switch (codigo) {
    case 0: texto = "Falha na execução do comando"; break;
    case 4097:
        texto = "Arquivo binário encontra-se aberto. Esta ação poderá ser repetida, solicitando ao usuário que o "
                "arquivo seja fechado.";
        break;
    case 16385: texto = "DLL de comunicação do protocolo FiscNET (DLLG2.DLL) não pôde ser carregada."; break;
    case 16386: texto = "Canal de comunicação indicado não pôde ser aberto."; break;
    case 16387: texto = "Formato do arquivo binário indicado é inválido para esta versão da DLL."; break;
    case 16388: texto = "Erro de leitura do arquivo binário indicado."; break;
    case 16389: texto = "Erro de escrita no arquivo binário."; break;
    case 16390:
        texto = "Número de fabricação do ECF gravado anteriormente no arquivo binário informado não confere com o "
                "número de fabricação informado no parâmetro <szSerieECF> da função <DLLReadLeMemorias>.";
        break;
    case 16391:
        texto = "Número de fabricação indicado no parâmetro <szSerieECF> da função <DLLReadLeMemorias> não confere "
                "com o número de fabricação do ECF conectado na porta de comunicação indicada.";
        break;
    case 16392: texto = "Não há memória suficiente para a execução satisfatória da DLL de leitura."; break;
    case 16393: texto = "Não foi possível criar o arquivo com o nome especificado."; break;
    case 16394:
        texto = "Não foi possível gerar dados a partir do arquivo binário especificado pois este não encontra-se com a "
                "leitura completa.";
        break;
    // Unlike analisaRetornoElgin, a code outside the list still gets a general text, so each
    // failure here is shown to the user.
    default: texto = "Falha na comunicação."; break;
    }
    ExibeMensagem(texto, tmErro, btOk);
    return false;
}

bool TElgin::comando(const std::string& nome, const TParametrosG2& parametros) {
    return analisaRetorno(protocolo.comandoElgin(nome, parametros));
}

std::string TElgin::leRegistrador(const std::string& registrador, const std::string& retorno) {
    // The check is passed in as a callback, so the protocol object can report codes met during the
    // read through this printer's own messages. Callers here take an empty text as "not read".
    return protocolo.leRegistrador(registrador, retorno, [&](int codigo) { return analisaRetorno(codigo); });
}

bool TElgin::maisItens() {
    TControlePDV* c = ControlePDV();
    // True while the current item is not the last of the sale. With three items, indexes 0 and 1
    // give true and index 2 gives false; without a controller the answer is false.
    return c && c->getIndiceItemAtual() < ColProdutos().Count() - 1;
}

int TElgin::contador(int (*f)(char*), int tamanho) {
    std::string v;
    // Zero stands for a failed read, for a text that is not a number and for a real zero, so
    // callers cannot tell these apart. "000123" gives 123.
    if (!leTexto(f, tamanho, v)) return 0;
    return plat::StrToIntDef(plat::Trim(v), 0);
}

// ---- Identification and counters ---------------------------------------------------------------------

std::string TElgin::getNumeroIntervencoes() {
    const std::string v = leRegistrador("CRO", "ValorInteiro");
    // An empty answer stays empty instead of being padded to "0000", which would look like a real
    // count; "7" becomes "0007".
    return v.empty() ? "" : F().ZerosEsquerda(plat::Trim(v), 4);
}

std::string TElgin::getNumeroCupom() {
    // The register is read while numeroCupom is empty, and the padded number is then reused.
    // Whatever starts a new coupon must clear the member, or the old number is given again. A
    // failed read is not stored, so the next call asks the printer once more.
    if (numeroCupom.empty()) {
        const std::string v = plat::Trim(leRegistrador("COO", "ValorInteiro"));
        if (v.empty()) return "";
        numeroCupom = F().ZerosEsquerda(v, 6);
    }
    return plat::Trim(numeroCupom);
}

std::string TElgin::getNumeroCaixa() {
    // Kept after the first good read in the same way as the coupon number, but padded to four
    // digits.
    if (!numeroCaixa.empty()) return numeroCaixa;
    const std::string v = plat::Trim(leRegistrador("ECF", "ValorInteiro"));
    if (v.empty()) return "";
    numeroCaixa = F().ZerosEsquerda(v, 4);
    return numeroCaixa;
}

std::string TElgin::getModoArredondamento() {
    try {
        std::string v;
        if (!leTexto(elgin.VerificaTruncamento, 2, v)) return "";
        v = plat::Trim(v);
        // "0" gives "A" and "1" gives "T"; another answer gives an empty text, the same as a
        // failed call.
        return v == "0" ? "A" : v == "1" ? "T" : "";
    } catch (const std::exception& e) {
        mostraMensagem(std::string("Erro ao verificar Truncamento.") + e.what(), tmInformacao, btOk);
        return "";
    }
}

std::string TElgin::getNumeroSubstituicoesProprietario() {
    std::string v;
    // The result is ignored on purpose of the blank buffer: if the library fails without writing,
    // trimming leaves an empty text. The firmware version and the reduction count rely on the same
    // effect.
    leTexto(elgin.NumeroSubstituicoesProprietario, 4, v);
    return plat::Trim(v);
}

std::string TElgin::getVersaoFirmware() {
    std::string v;
    leTexto(elgin.VersaoFirmware, 8, v);
    return plat::Trim(v);
}

std::string TElgin::getDataGravacaoSB() {
    std::string d(6, ' '), h(6, ' ');
    // One call fills both buffers, date and time. This method keeps the date and getHoraGravacaoSB
    // the time, so asking for both costs two hand-overs of the port.
    if (!analisaRetornoElgin(chamaElgin(elgin.DataHoraSoftwareBasico, d.data(), h.data()))) return "";
    return Data(d);
}

std::string TElgin::getHoraGravacaoSB() {
    std::string d(6, ' '), h(6, ' ');
    analisaRetornoElgin(chamaElgin(elgin.DataHoraSoftwareBasico, d.data(), h.data()));
    // The code above is checked for its message alone; this test decides the result. It comes
    // before Hora because the colons would make a blank time look filled.
    if (plat::Trim(h).empty()) return "";
    return plat::Trim(Hora(h));
}

std::string TElgin::getNumeroSerie() { return leRegistrador("NumeroSerieECF", "ValorTexto"); }

std::string TElgin::getDataReducao() {
    std::string d(6, ' '), h(6, ' ');
    if (!analisaRetornoElgin(chamaElgin(elgin.DataHoraReducao, d.data(), h.data()))) return "";
    return Data(d);
}

std::string TElgin::getHoraReducao() {
    std::string d(6, ' '), h(6, ' ');
    if (!analisaRetornoElgin(chamaElgin(elgin.DataHoraReducao, d.data(), h.data()))) return "";
    return Hora(h);
}

std::string TElgin::getDataUltimaReducao() {
    std::string d;
    if (!leTexto(elgin.DataMovimentoUltimaReducaoMFD, 6, d)) return "";
    TDateTime valida;
    // The call can succeed and still deliver digits that form no date, hence the trial conversion
    // before the text is returned.
    if (plat::TryStrToDate(Data(d), valida)) return Data(d);
    // A date the library gives unreadable is taken from the last-reduction record instead.
    std::vector<std::string> campos;
    if (!leDadosUltimaReducao(campos)) return "";
    // Fields count from 0, so this is the 37th of the record, in the same DDMMYY form that Data
    // takes.
    return Data(campos[36]);
}

std::string TElgin::getDataMovimento() { return leRegistrador("DataAbertura", "ValorData"); }

std::string TElgin::getNumeroReducoes() {
    std::string v;
    leTexto(elgin.NumeroReducoes, 4, v);
    return plat::Trim(v);
}

std::string TElgin::getGrandeTotal() {
    std::string inicial(18, ' '), final_(18, ' ');
    // The library writes two totals of 18 characters, the initial and the final one; the final one
    // is returned as trimmed text, without conversion to a number.
    if (!analisaRetornoElgin(chamaElgin(elgin.InicioFimGTsMFD, inicial.data(), final_.data()))) return "";
    return plat::Trim(final_);
}

int TElgin::getContadorRelatoriosGerenciais() { return contador(elgin.ContadorRelatoriosGerenciaisMFD, 6); }
int TElgin::getContadorComprovantesCredito() { return contador(elgin.ContadorComprovantesCreditoMFD, 4); }
int TElgin::getContadorCOO() { return contador(elgin.NumeroCupom, 6); }
int TElgin::getContadorCupomFiscal() { return contador(elgin.ContadorCupomFiscalMFD, 6); }
int TElgin::getNumeroOperacoesNaoFiscais() { return contador(elgin.NumeroOperacoesNaoFiscais, 6); }

TDateTime TElgin::getDataUltimoDocumento() {
    std::string v;
    leTexto(elgin.DataHoraUltimoDocumentoMFD, 12, v);
    TDateTime d;
    // The 12 characters hold date and time together: "150324101530" is 15/03/24 at 10:15:30. A
    // failed call leaves blanks, which do not convert, and the caller gets a default TDateTime.
    if (!plat::TryStrToDate(Data(plat::Copy(v, 1, 6)), d)) return TDateTime();
    return d;
}

std::string TElgin::getHoraUltimoDocumento() {
    std::string v;
    leTexto(elgin.DataHoraUltimoDocumentoMFD, 12, v);
    // The time is the second half of the same text, from position 7 on.
    return Hora(plat::Copy(v, 7, 6));
}

// ---- Checks ---------------------------------------------------------------------------------------------

bool TElgin::verificaImpressora() {
    // While items of the sale are still to come, the printer is not queried and the check passes.
    // The clock check does the same, so the full checks run again at the last item.
    if (maisItens()) return true;
    const std::string serie = plat::Trim(getNumeroSerie());
    if (serie.empty()) {
        mostraMensagem("Falha na comunicação com a Impressora.", tmAlerta, btOk);
        return false;
    }
    // An empty serial was treated above as a communication failure, so reaching this comparison
    // means the printer answered and a difference points to another device or an unset
    // configuration.
    if (serie == plat::Trim(P().LerSerialGT())) return true;
    mostraMensagem("Impressora foi trocada ou não configurada.", tmAlerta, btOk);
    return false;
}

bool TElgin::verificaDataHora() {
    if (maisItens()) return true;
    const std::string data = leRegistrador("Data", "ValorData");
    const std::string hora = leRegistrador("Hora", "ValorHora");
    TDateTime t;
    if (!plat::TryStrToDateTime(DataAnoCompleto(data) + " " + hora, t)) {
        mostraMensagem("O sistema não conseguiu pegar a data e a hora da impressora!!!\rVerifique se as configurações "
                       "regionais do windows esteja correta ou contate o suporte técnico.",
                       tmErro, btOk);
        return false;
    }
    const TDateTime agora = plat::Now();
    // The limit is 15/1440 of a day, fifteen minutes in either direction. With the system at
    // 10:00, a printer showing 10:14 passes and one showing 10:16 or 09:44 does not.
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

bool TElgin::verificaPapel() {
    // Low paper already blocks, and it is tested first, so a printer reporting both conditions
    // shows status 4 and not 5. A register that cannot be read differs from "1" and does not
    // block.
    if (leRegistrador("SensorPoucoPapel", "ValorTextoIndicador") == "1") {
        Status(4);
        return false;
    }
    if (leRegistrador("SemPapel", "ValorTextoIndicador") == "1") {
        Status(5);
        return false;
    }
    return true;
}

bool TElgin::isCupomAberto() { return leRegistrador("DocumentoAberto", "ValorTextoIndicador") == "1"; }

bool TElgin::verificaCupomAberto() {
    // True means that no document is open, the opposite sense of isCupomAberto. On false the user
    // has been told of the cancellation, but nothing was cancelled here; that is left to the
    // caller.
    if (leRegistrador("DocumentoAberto", "ValorTextoIndicador") != "1") return true;
    TJixImp* global = ImpressoraFiscal();
    mostraMensagem("Cupom Fiscal Aberto !\rO cupom " + (global ? global->getNumeroCupom() : getNumeroCupom()) +
                       " será cancelado.",
                   tmInformacao, btOk);
    return false;
}

bool TElgin::verificaGaveta() {
    // The sensor is asked when the drawer is enabled in the settings and the sale has no further
    // items; otherwise the drawer counts as closed.
    if (P().AbrirGaveta != "S" || maisItens()) return false;
    return leRegistrador("SensorGaveta", "ValorTextoIndicador") == "1";
}

bool TElgin::verificaZPendente() {
    int pendente = 0;
    // A failed query counts as a pending reduction, so the doubt is settled on the cautious side.
    if (!analisaRetornoElgin(chamaElgin(elgin.VerificaZPendente, &pendente))) return true;
    return pendente == 1;
}

bool TElgin::verificaTotalizadoresParciais(double valor) {
    if (protocolo.f.LimpaParams) protocolo.f.LimpaParams(0);
    // The net sales of the day are rounded to two decimals before the comparison, so stray binary
    // digits do not decide it. An unreadable register counts as 0, and then a positive value does
    // not pass.
    const double total =
        F().Arredonda(2, plat::StrToFloatDef(plat::Trim(leRegistrador("TotalDiaVendaLiquida", "ValorMonetario")), 0));
    return total >= valor;
}

// Opens nothing itself, since carregaBiblioteca has already opened the channel; the answer is that
// of the checks made before printing.
bool TElgin::abrePortaSerial() { return verificaAntesDeImprimir(); }

void RegistraElgin() {
    // The arguments are ignored, and the new object has no library bound until carregaBiblioteca
    // is called on it.
    RegistraClasseDispositivo("TElgin", [](const TArgumentosDispositivo&) { return std::make_unique<TElgin>(); });
}
