// TBematech: binding of "BEMAFI32.DLL", the answer check, the status bytes and the status queries.
#include "devices/bematech/bematech.h"
#include "devices/bematech/bematech_util.h"

#include <cstring>
#include <type_traits>

#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "platform/os/sleep.h"
#include "platform/datetime/datetime.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "pos-model/msgpadrao.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"
#include "general/funcoesmirvano.h"

using bematech::F;

namespace {

const char* const kBiblioteca = "BEMAFI32.DLL";

const std::string kFimLinha = "\r\n";

// Gives nullptr for a code without a text; analisaRetorno then shows no message of its own but
// still reports failure.
const char* TextoRetorno(int codigo) {
    switch (codigo) {
    case 0: return "Impressora desligada, erro de comunicação, a função não conseguiu enviar o comando ou fim de papel!";
    case -1: return "Erro de execução da função!";
    case -2: return "Parâmetro inválido passado na função!";
    case -3: return "Alíquota não programada no ECF!";
    case -4: return "A Chave ou valor no registry não foi encontado!";
    case -5: return "Erro ao abrir a porta de comunicação!";
    case -6: return "Impressora desligada ou cabo de comunicação desconectado!";
    case -7: return "Banco não encontrado ou não cadastrado no Registry!";
    case -8: return "Erro ao criar ou gravar no arquivo STATUS.TXT ou RETORNO.TXT!";
    case -27: return "Status da impressora diferente de 6,0,0,0 (Ack, St1, St2 e St3)!";
    default: return nullptr;
    }
}

// Strips the bits 128 to 4 of ST1: what is left says whether a coupon is open (2 or more).
int RestoST1(int st1) {
    // Going from the highest bit down makes each comparison a bit test: 66 loses 64 and leaves 2,
    // an open coupon, while 65 leaves 1, none open.
    for (int bit = 128; bit >= 4; bit /= 2)
        if (st1 >= bit) st1 -= bit;
    return st1;
}

} // namespace

// The order is a contract with the fields of TFuncoes: a name out of place binds a field to the
// wrong driver function, and the size check in carregaBiblioteca can't notice it. The names lack
// the "Bematech_FI_" prefix, which is added when binding.
const char* const TBematech::kNomesFuncoes[101] = {
    "LeituraX", "ReducaoZ", "AbrePortaSerial", "NumeroSerieMFD", "NumeroSerie", "NumeroCaixa",
    "DataHoraImpressora", "DataMovimento", "VerificaEstadoGaveta", "Sangria", "Suprimento", "AcionaGaveta",
    "VerificaEstadoImpressora", "NumeroCupom", "LeArquivoRetorno", "AbreCupom", "AbreCupomMFD",
    "IniciaFechamentoCupom", "FechaCupomResumido", "TerminaFechamentoCupom", "VendeItemDepartamento",
    "EfetuaFormaPagamentoDescricaoForma", "EfetuaFormaPagamento", "CancelaCupom", "RetornoImpressora", "VendeItem",
    "LeituraMemoriaFiscalData", "LeituraMemoriaFiscalSerialData", "LeituraMemoriaFiscalReducao",
    "LeituraMemoriaFiscalSerialReducao", "RelatorioGerencial", "FechaRelatorioGerencial",
    "AbreComprovanteNaoFiscalVinculado", "UsaComprovanteNaoFiscalVinculado", "FechaComprovanteNaoFiscalVinculado",
    "EfetuaFormaPagamentoIndice", "CancelaItemAnterior", "CancelaItemGenerico", "FechaPortaSerial", "AberturaDoDia",
    "DadosUltimaReducao", "DataHoraReducao", "FechaRelatorioXouZ", "ProgramaHorarioVerao", "RecebimentoNaoFiscal",
    "AbreRecebimentoNaoFiscalMFD", "EfetuaRecebimentoNaoFiscalMFD", "EfetuaFormaPagamentoMFD",
    "TotalizaRecebimentoMFD", "FechaRecebimentoNaoFiscalMFD", "IniciaFechamentoRecebimentoNaoFiscalMFD",
    "Autenticacao", "AutenticacaoMFD", "AumentaDescricaoItem", "RetornoAliquotas", "MinutosImprimindo",
    "NumeroIntervencoes", "ReimpressaoNaoFiscalVinculadoMFD", "ImprimeCheque", "ImprimeChequeMFD",
    "UsaUnidadeMedida", "NumeroReducoes", "VerificaIndiceAliquotasIss", "DownloadMFD", "FormatoDadosMFD",
    "ProgramaIdAplicativoMFD", "VerificaTotalizadoresParciais", "RelatorioSintegraMFD", "GeraRegistrosCAT52MFD",
    "GeraRegistrosCAT52MFDEx", "VersaoDll", "LeituraMemoriaFiscalDataMFD", "LeituraMemoriaFiscalSerialDataMFD",
    "LeituraMemoriaFiscalReducaoMFD", "LeituraMemoriaFiscalSerialReducaoMFD", "GrandeTotal",
    "ContadorRelatoriosGerenciaisMFD", "ContadorComprovantesCreditoMFD", "DataHoraUltimoDocumentoMFD",
    "NumeroSubstituicoesProprietario", "ContadorCupomFiscalMFD", "NumeroOperacoesNaoFiscais",
    "DataHoraGravacaoUsuarioSWBasicoMFAdicional", "VersaoFirmware", "VersaoFirmwareMFD", "FlagsFiscais",
    "FlagsFiscais3MFD", "VerificaTruncamento", "ArquivoMFD", "ArquivoMFDPath", "DadosUltimaReducaoMFD",
    "AcrescimoDescontoItemMFD", "AbreRelatorioGerencialMFD", "NomeiaRelatorioGerencialMFD",
    "VerificaRelatorioGerencialMFD", "EstornoNaoFiscalVinculadoMFD", "EstornoNaoFiscalVinculadoPosteriorMFD",
    "AcionaGuilhotinaMFD", "VendeItemCompleto", "DownloadMF", "DadosSintegraMFD",
};

// Only sets defaults; the driver is loaded and the port opened later, by carregaBiblioteca.
// Subclass constructors run afterwards and may replace these values.
TBematech::TBematech() {
    const TParamsEcf* p = ParamsEcf();
    // Without parameters this is false, which selects the "FF", "NN" and "II" prefixes.
    const bool nfce = p && p->UsaBematechVariante;
    prefixosAliquota.SubstituicaoICMS = nfce ? "F1" : "FF";
    prefixosAliquota.NaoIncidenciaICMS = nfce ? "N1" : "NN";
    prefixosAliquota.IsencaoICMS = nfce ? "I1" : "II";
    prefixosAliquota.SubstituicaoISS = "SF";
    prefixosAliquota.NaoIncidenciaISS = "SN";
    prefixosAliquota.IsencaoISS = "SI";
    colunas = 48;
    mfAdicionalLido = false;
}

// Closes the port that carregaBiblioteca opened.
TBematech::~TBematech() { chama(funcoes.FechaPortaSerial); }

// Loads the driver, binds its functions and opens the port, in that order. It throws if the
// library can't be loaded or the port doesn't open.
void TBematech::carregaBiblioteca() {
    plat::VendorLibrary* lib = plat::VendorLibrary::Open(kBiblioteca);
    if (!lib)
        throw plat::Exception(std::string("Não foi possível carregar a biblioteca ") + kBiblioteca +
                              "!\rO ECF pode não funcionar corretamente.");
    const TParamsEcf* p = ParamsEcf();
    const bool completo = p && p->UsaBematechVariante;
    // The entries sit in TFuncoes in table order, all of one size: bind them by position.
    static_assert(sizeof(TFuncoes) == 101 * sizeof(void*), "one entry per name");
    void** entradas = reinterpret_cast<void**>(&funcoes);
    for (int i = 0; i < 101; ++i) {
        const std::string nome = kNomesFuncoes[i];
        // Left null unless UsaBematechVariante is on, so code that calls this entry must depend on
        // the same setting.
        if (nome == "VendeItemCompleto" && !completo) {
            entradas[i] = nullptr;
            continue;
        }
        entradas[i] = lib->Address("Bematech_FI_" + nome);
    }
    // Must come before the port is opened, because analisaRetorno reads terminalService to judge
    // the answer.
    verificaTerminalService();
    if (!analisaRetorno(chama(funcoes.AbrePortaSerial)))
        throw plat::Exception("Não foi possível abrir a porta de comunicação");
}

void TBematech::verificaTerminalService() {
    const TParamsEcf* p = ParamsEcf();
    terminalService = p && p->TerminalService;
}

// Only 1 counts as success, and under terminal service the printer status must be good too. For
// another code the status messages come first, then the text for the code: -3, for instance,
// reports the unprogrammed rate.
bool TBematech::analisaRetorno(int retorno) {
    if (retorno == 1) return terminalService ? verificaStatus() : true;
    // Called for the messages it shows; its result is ignored because the command has failed
    // anyway.
    verificaStatus();
    if (const char* texto = TextoRetorno(retorno)) mostraMensagem(texto, tmErro, btOk);
    return false;
}

// Does nothing when no status window is registered.
void TBematech::mostraStatus(int codigo) {
    TJanelaStatusPDV* janela = JanelaStatusPDV();
    if (!janela) return;
    TMsgPadrao msg;
    CarregaMsgPadrao(janela, codigo, msg);
    ExibeMsgPadrao(janela, msg);
}

// Reads the printer's last answer and turns its two status bytes into one message box. The result
// is false only if some text was gathered; what has no text, such as low paper, doesn't fail the
// check.
bool TBematech::verificaStatus() {
    bool resultado = true;
    std::string mensagem;
    int ack = 0, st1 = 0, st2 = 0;
    chama(funcoes.RetornoImpressora, &ack, &st1, &st2);
    if (ack == 6) {
        struct Bit {
            int valor;
            const char* texto;
        };
        // Values must stay in descending order, since each one found is subtracted before the next
        // is tested: 160 yields 128 and 32. Rows without text are needed as well: with 66,
        // dropping the row for 2 would leave a remainder that reports "Parâmetro Errado!".
        static const Bit kST1[] = {{128, "Papel Acabou!!"}, {64, nullptr},  {32, "Erro no Relogio!"},
                                   {16, "Impressora em Erro!"}, {8, "Falta o ESC no comando!"},
                                   {4, "Não existe o Comando!"}, {2, nullptr}, {1, "Parâmetro Errado!"}};
        // Here a null text doesn't mean silence: the reason for bit 1 is worked out in the loop
        // below.
        static const Bit kST2[] = {{128, "Parâmetro invalido!"}, {64, "MF Lotada!"}, {32, "Erro na Ram!"},
                                   {16, "Aliquota não programada!"}, {8, "Não cabe mais aliquota!"},
                                   {4, "Cancelamento não permitido!"}, {2, "CNPJ não programado!"},
                                   {1, nullptr}};
        for (const Bit& b : kST1) {
            if (st1 < b.valor) continue;
            st1 -= b.valor;
            // Low paper goes only to the status window, so it doesn't turn the result to false.
            if (b.valor == 64) mostraStatus(4);
            if (b.texto) mensagem += std::string(b.texto) + kFimLinha;
        }
        for (const Bit& b : kST2) {
            if (st2 < b.valor) continue;
            st2 -= b.valor;
            if (b.texto) {
                mensagem += std::string(b.texto) + kFimLinha;
                continue;
            }
            // Command not executed: a day left open past midnight, a reduction already made, or
            // a printer that stopped answering.
            std::string texto;
            const TDateTime relogio = getDataHoraECF();
            TDateTime limite;
            // The day is overdue once the printer's clock passes 23:59 of the movement date:
            // movement 10/05 and clock 11/05 08:00 asks for the reduction. A default TDateTime
            // counts as no clock reading and skips this case.
            if (relogio != TDateTime() && plat::TryStrToDateTime(getDataMovimento() + " 23:59", limite) && relogio > limite) {
                texto = "Verifique redução Z pendente.";
            } else {
                TDateTime ultima, movimento;
                // Dates are compared only if both texts parse; otherwise the message falls to the
                // printer being off. getDataUltimaReducao may be a model's own version, as in
                // TBemaTH4200.
                if (plat::TryStrToDate(plat::Trim(getDataUltimaReducao()), ultima) &&
                    plat::TryStrToDate(getDataMovimento(), movimento) && ultima == movimento)
                    texto = "Redução Z já foi emitida.";
                else
                    texto = "Impressora desligada ou sem comunicaçao!";
            }
            mensagem += "Comando não executado! \r" + texto + kFimLinha;
        }
    }
    if (mensagem.size() > 1) {
        mostraMensagem(mensagem, tmInformacao, btOk);
        resultado = false;
    }
    // 21 is the ASCII NAK, the counterpart of the ACK (6) tested above; the status bytes aren't
    // decoded for it, and the application is asked to end.
    if (ack == 21) {
        mostraMensagem("Mirvano - ECF - Erro Fatal na Impressora", tmInformacao, btOk);
        SolicitaTerminoAplicacao();
    }
    return resultado;
}

// Without terminal service the caller's text already holds the answer, so it is left alone and 1,
// the driver's success code, is returned. With it, the text is replaced by what the driver reads
// from its return file.
int TBematech::leArquivoRetorno(std::string& texto) {
    if (!terminalService) return 1;
    // The driver needs a writable, terminated buffer. The text's length on entry sets how much
    // room it gets.
    std::vector<char> buffer(texto.begin(), texto.end());
    buffer.push_back('\0');
    const int r = chama(funcoes.LeArquivoRetorno, buffer.data());
    texto.assign(buffer.data());
    return r;
}

// Opens nothing itself: the port was opened by carregaBiblioteca, and this only runs the check
// made before printing.
bool TBematech::abrePortaSerial() { return verificaAntesDeImprimir(); }

// Returns false only when the printer answers and reports no paper; communication errors are left
// to the messages of analisaRetorno.
bool TBematech::verificaPapel() {
    int ack = 0, st1 = 0, st2 = 0;
    analisaRetorno(chama(funcoes.VerificaEstadoImpressora, &ack, &st1, &st2));
    if (ack != 6) return true;
    // 128 is the highest bit, so comparing is enough to test it; it must come before the test for
    // 64, which such a value would pass too.
    if (st1 >= 128) {
        mostraMensagem("Impressora sem Papel!!!", tmInformacao, btOk);
        mostraStatus(5);
        return false;
    }
    // Low paper shows the warning and pauses, but printing may go on.
    if (st1 >= 64) {
        mostraStatus(4);
        plat::Sleep(kPausaPoucoPapel);
    }
    return true;
}

// False means either that no coupon is open or that the printer didn't acknowledge, so it doesn't
// prove the coupon closed.
bool TBematech::isCupomAberto() {
    int ack = 0, st1 = 0, st2 = 0;
    analisaRetorno(chama(funcoes.VerificaEstadoImpressora, &ack, &st1, &st2));
    if (ack != 6) return false;
    return RestoST1(st1) >= 2;
}

// The sense is the reverse of isCupomAberto: true means no open coupon was found, false that one
// is open and the operator was told. The function itself sends no cancel command.
bool TBematech::verificaCupomAberto() {
    F().GravaLog("Iniciou a função \"VerificaCupomAberto");
    int ack = 0, st1 = 0, st2 = 0;
    chama(funcoes.VerificaEstadoImpressora, &ack, &st1, &st2);
    // Under terminal service the three values are read again through RetornoImpressora, and this
    // second reading is the one used.
    if (terminalService) chama(funcoes.RetornoImpressora, &ack, &st1, &st2);
    F().GravaLog("Log da Função \"VerificaCupomAberto | iACK - " + std::to_string(ack) + " | iST1 - " +
                 std::to_string(st1) + " | iST2 - " + std::to_string(st2));
    if (ack != 6 || RestoST1(st1) < 2) return true;
    // The coupon number comes from the global fiscal printer object when there is one, otherwise
    // from this object.
    TJixImp* global = ImpressoraFiscal();
    const std::string coo = global ? global->getNumeroCupom() : getNumeroCupom();
    mostraMensagem("Cupom fiscal aberto!\rO cupom " + coo + " será cancelado.", tmInformacao, btOk);
    return false;
}

// The serial number is read only to provoke an answer and is thrown away. The code is tested
// directly instead of through analisaRetorno, so a silent printer gives false without that
// function's error messages.
bool TBematech::testaComunicacao() {
    std::string serie(20, ' ');
    return chama(funcoes.NumeroSerie, serie.data()) > 0;
}

void RegistraBematech() {
    RegistraClasseDispositivo("TBematech", [](const TArgumentosDispositivo&) { return std::make_unique<TBematech>(); });
}
