// The sending run of one NF-e (see envionfe.h).
#include "nfe/sending/envionfe.h"

#include <exception>
#include <memory>

#include "core/conexao.h"
#include "core/sistemas.h"
#include "core/usorotina.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/sending/contingenciasvc.h"
#include "nfe/sending/log.h"
#include "nfe/sending/retornoa3.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/connectivity.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "nfe/sending/auxiliarnfe.h"

using G = TClassGerarXmlNfe;
using C = TEnviarNFEContigenciaSVC;

using namespace nfeenvio;

namespace {

// Drives the sending of one NF-e from the window to the printed DANFE. ProcessarNFe stores the
// options and shows the window, whose timer calls it again to do the work; Executar then takes
// either the normal branch or the SVC resend branch. Both end in Confirmacao, which checks key and
// protocol before printing. The outcome is a text, empty when all went well, while FStatusEnvio
// carries a letter set during the SVC or EPEC sending. ESC merely raises a flag, which the run
// looks at between steps and which the engine can query through a registered callback.
constexpr const char* kSemInternet = "Falha de comunicação com a internet.";
// RamoReenvioSVC compares the start of the SVC error with this text to decide on EPEC, so its
// spelling must stay equal to what the SVC run reports.
constexpr const char* kSVCIndisponivel = "Contigência SVC não disponível.";
constexpr const char* kAssinaturaA3 = "Erro ao assinar XML.\rVerifique se o certificado digital A3 está conectado.";
constexpr const char* kReimprimir = "Tente reimprimir através da Pesquisa/Status NF-e";

// The instance handed out by EnviarNFE and freed by LiberaEnviarNFE. The cancel query reads its
// ESC flag, and finds no cancellation when there is no instance.
TEnvioNFe* g_instancia = nullptr;
TEnvioNFe* (*g_fabricaEnvio)() = nullptr;
TEnvioNFe::ImpressaoDanfe g_impressao;

void Log(const std::string& texto) { RetornaLog().Info(texto); }

void Aviso(const std::string& texto, const std::string& titulo) {
    plat::ShowMessage(plat::MsgKind::Warning, texto, titulo);
}

// A text shorter than the prefix simply compares unequal, so no length check is needed beforehand.
bool Comeca(const std::string& texto, const std::string& prefixo) { return texto.compare(0, prefixo.size(), prefixo) == 0; }

std::string Empresa() { return TSessao::getInstancia().getFilialLogada().Codempresa; }

// The engine's cancel query: the ESC flag of the process's instance.
bool ConsultaCancelamento() { return g_instancia && g_instancia->EscPressionado(); }

// Unregisters the cancel query however the run ends.
struct RegistroCancelamento {
    // Registration lasts as long as the object, so a return or an exception in the run cannot
    // leave the engine asking a window that is gone.
    RegistroCancelamento() { G::DefineVerificacaoCancelamento(&ConsultaCancelamento); }
    ~RegistroCancelamento() { G::DefineVerificacaoCancelamento(nullptr); }
};

} // namespace

// Sorts an error text into the rule numbers RamoNormal switches on: 1 no internet, 2 to 5
// rejections, 6 denied, 7 A3 certificate, 8 none of these, 9 refused response. The first match
// wins, so the order is part of the result. The text to show is set for 2 to 5 and 9 and stays
// empty otherwise.
int ClassificaErroTransmissao(const std::string& erro, const std::function<bool(const std::string&)>& amigavel,
                              std::string& mensagem) {
    mensagem.clear();
    if (Comeca(erro, kSemInternet)) return 1;
    if (Comeca(erro, "-Rejeicao-")) {
        // The prefix is ten characters long, so the rest is the bare message. That rest decides
        // between a refused response, 9, and a plain rejection, 2.
        mensagem = erro.substr(10);
        return nfeenvio::RespostaRecusada(mensagem) ? 9 : 2;
    }
    // Fits a three-digit code and a blank before the marker: in "204 - Rejeicao: Duplicidade" the
    // marker starts at 4 and is 11 long, so the text from 15 on, trimmed, is "Duplicidade". The
    // size test keeps compare from throwing on a short text.
    if (erro.size() >= 15 && erro.compare(4, 11, "- Rejeicao:") == 0) {
        mensagem = plat::Trim(erro.substr(15));
        return 3;
    }
    // The marker at another position gives no sure place to cut, so the whole text is kept.
    if (plat::Trim(erro).find("- Rejeicao:") != std::string::npos) {
        mensagem = erro;
        return 4;
    }
    // Asked after the fixed patterns, as the query behind it reads a database table. An empty
    // function skips the rule.
    if (amigavel && amigavel(erro)) {
        mensagem = erro;
        return 5;
    }
    if (Comeca(erro, "Uso Denegado")) return 6;
    if (TTrataRetornoCertificadoA3::RetornaTipoMensagem(erro) != 0) return 7;
    return 8;
}

// Takes the place of the sending screen if none is registered; a screen already open is left
// alone.
TEnvioNFe::TEnvioNFe() {
    if (!fEnviarNFE()) DefineEnviarNFE(this);
}

// Clears the shared pointers just where they point to this object, so destroying one window does
// not unregister another.
TEnvioNFe::~TEnvioNFe() {
    if (fEnviarNFE() == this) DefineEnviarNFE(nullptr);
    if (g_instancia == this) g_instancia = nullptr;
}

void TEnvioNFe::DefineImpressaoDanfe(ImpressaoDanfe rotina) { g_impressao = std::move(rotina); }

// Creates the window on first use and runs FormCreate once for it. It is registered as the sending
// screen on each call, because another screen may have taken the place in between.
TEnvioNFe* EnviarNFE() {
    if (!g_instancia) {
        g_instancia = g_fabricaEnvio ? g_fabricaEnvio() : new TEnvioNFe();
        g_instancia->FormCreate();
    }
    DefineEnviarNFE(g_instancia);
    return g_instancia;
}

void DefineFabricaEnvioNFe(TEnvioNFe* (*fabrica)()) { g_fabricaEnvio = fabrica; }

// The pointer is cleared before the delete, so a cancel query during destruction finds no window
// instead of a half-destroyed one.
void LiberaEnviarNFE() {
    TEnvioNFe* t = g_instancia;
    g_instancia = nullptr;
    delete t;
}

// ---------------------------------------------------------------- window events

void TEnvioNFe::FormCreate() {
    FSemTimer = false;
    mensagem_.clear();
    ExibeMensagem(mensagem_);
    // The calling program that shows the window without its background picture.
    imgFundoVisivel_ = !(*kSistemaSemFundoEnvioNFe && TSessao::getInstancia().getCodigoSistema() == kSistemaSemFundoEnvioNFe);
    AtualizaImgFundo();
    // A text in FTextoSemEsc hides the close label, and FormKeyDown ignores ESC while the label is
    // hidden; the same text therefore makes a run that cannot be stopped by key.
    lblFecharVisivel_ = plat::Trim(FTextoSemEsc).empty();
    AtualizaLblFechar();
}

void TEnvioNFe::FormShow() {
    RegistraUsoRotina("TfEnviarNFE", "Envio da NF-e");
    // A window shown for a countdown sets FSemTimer and must not start a run; in a normal show the
    // timer is armed and leads to TimerFProcessarTimer.
    if (!FSemTimer) {
        timer_ = true;
        AtivaTimer();
    }
    lblFecharVisivel_ = plat::Trim(FTextoSemEsc).empty();
    AtualizaLblFechar();
}

// Returns true when the key was consumed. ENTER is swallowed, and so is ESC when stopping is not
// allowed; the work itself does not stop here, it ends at the next point where the run looks at
// the flag.
bool TEnvioNFe::FormKeyDown(int tecla) {
    if (tecla == kTeclaEnter) return true;
    if (tecla != kTeclaEsc) return false;
    if (lblFecharVisivel_) {
        // The label is repainted on the first press alone; further presses find the flag already
        // set.
        if (!FEscPressionado) {
            lblFechar_ = "Encerrando...";
            AtualizaLblFechar();
            ProcessaEventos();
        }
        FEscPressionado = true;
    }
    return true;
}

// Switches the timer off before working so that one show gives one run. An exception does not
// leave the window: its text becomes the result unless one is already there.
void TEnvioNFe::TimerFProcessarTimer() {
    timer_ = false;
    try {
        FResultado = ProcessarNFe(FImprimirEnviar, FOpcaoGeracao, FImpDireto, 1);
    } catch (const std::exception& e) {
        if (FResultado.empty()) FResultado = e.what();
    }
    FechaModal();
}

// While mostrando_ is true, ProcessarNFe goes straight to the work instead of showing the window
// again. The flag has to be set before FormShow and the timer step.
void TEnvioNFe::ExibeModal() {
    mostrando_ = true;
    FormShow();
    if (timer_) TimerFProcessarTimer();
    mostrando_ = false;
}

// Nothing to close here, since ExibeModal returns by itself once the timer step is done.
void TEnvioNFe::FechaModal() {}

void TEnvioNFe::CursorEspera(bool ligado) { plat::MessageService::Instance().WaitCursor(ligado); }

void TEnvioNFe::MostraMensagem(const std::string& texto) {
    mensagem_ = texto;
    ExibeMensagem(texto);
    ProcessaEventos();
}

void TEnvioNFe::MostraProgresso(const std::string& texto, bool semTimer) {
    // Set before the window is shown, because FormShow reads it to decide whether a run starts.
    FSemTimer = semTimer;
    ExibeSemModal();
    ZeraProgresso();
    MostraMensagem(texto);
    ProcessaEventos();
}

// Looks for each registered text inside the message, with upper and lower case kept apart.
bool TEnvioNFe::ExisteMensagemAmigavel(const std::string& texto) {
    plat::db::Query q(TConexao::getInstancia().getConexao());
    q.SetSQL("SELECT MENSAGEMAMIGAVEL FROM MENSAGENSNFE");
    q.Open();
    bool achou = false;
    for (; !q.Eof(); q.Next()) {
        plat::db::Field& f = q.FieldByName("MENSAGEMAMIGAVEL");
        if (f.IsNull()) continue;
        const std::string amigavel = f.AsString();
        // An empty entry has to be skipped: find with an empty text succeeds at position 0, and
        // every message would count as friendly.
        if (!amigavel.empty() && texto.find(amigavel) != std::string::npos) achou = true;
    }
    q.Close();
    return achou;
}

// Hands the printing to the registered routine. The error text is cleared first, because
// AvisoDanfe decides by that text and would otherwise repeat the failure of an earlier print.
bool TEnvioNFe::ImprimirDanfe(bool enviarEmail, bool imprimir, bool impDireto, int copias) {
    FMsgErroDanfe.clear();
    if (!g_impressao) {
        FMsgErroDanfe = "Impressão do DANFE não disponível.";
        return false;
    }
    return g_impressao(*this, enviarEmail, imprimir, impDireto, copias);
}

// ---------------------------------------------------------------- the run

std::string TEnvioNFe::ProcessarNFe(bool imprimirEnviar, unsigned char opcaoGeracao, bool impDireto, int copias) {
    // Entered twice per run. The outer call stores the options and shows the window; the timer
    // step calls again with mostrando_ set and falls through to Executar. The caller gets the text
    // left in FResultado.
    if (!mostrando_) {
        FImprimirEnviar = imprimirEnviar;
        FOpcaoGeracao = opcaoGeracao;
        FImpDireto = impDireto;
        FCopias = copias;
        FEscPressionado = false;
        // A fresh run: a countdown shown earlier must not keep this show from running, and no
        // status letter of an earlier run may decide this one.
        FSemTimer = false;
        FStatusEnvio.clear();
        FResultado.clear();
        lblFechar_ = "Fechar (ESC)";
        ExibeModal();
        return FResultado;
    }
    return Executar(imprimirEnviar, opcaoGeracao, impDireto, copias);
}

std::string TEnvioNFe::Executar(bool, unsigned char, bool impDireto, int) {
    // GerarXMLNFe appends to these lists while later steps read entry 0, so a leftover from an
    // earlier invoice would be confirmed and printed in place of this one.
    numeros_.clear();
    series_.clear();
    chaves_.clear();
    tentativasConexao_ = 0;
    // Must be a named local: a temporary would be destroyed at the end of the statement and take
    // the cancel query with it.
    const RegistroCancelamento registro;
    marcaImpressao_ = true;
    plat::db::Connection& cn = TConexao::getInstancia().getConexao();
    const std::string empresa = Empresa();
    return FReenvioSVC ? RamoReenvioSVC(cn, empresa, impDireto) : RamoNormal(cn, empresa, impDireto);
}

// Letter T together with the result "Saiu" marks a run the user left.
void TEnvioNFe::Sair(std::string& resultado) {
    FStatusEnvio = "T";
    resultado = "Saiu";
    Log("ESC Tela");
}

std::string TEnvioNFe::RamoNormal(plat::db::Connection& cn, const std::string& empresa, bool impDireto) {
    std::string resultado;
    MostraMensagem("Gerando XML.");
    Log("Sistema em Modo Normal");
    std::string erro;
    // Asks for a lot file, "S", with emission type "1". The lists come back with the number,
    // series and key that the transmission and the confirmation use.
    G::GerarXMLNFe(cn, empresa, erro, true, FOpcaoGeracao != 0, chaves_, series_, numeros_, "S", FSerie, FNumNF,
                   "1");
    if (!erro.empty()) {
        Log("Não foi possível gerar o XML: " + erro);
        return erro;
    }
    if (FEscPressionado) {
        Sair(resultado);
        return resultado;
    }
    MostraMensagem("Transmitindo XML.");
    Log("Transmitindo Nota: " + FNumNF);
    G::FTransmitirXML(cn, empresa, erro, false, true, false, chaves_, series_, numeros_);
    if (erro.empty()) {
        // Here the transmission has already gone through; ESC just skips the confirmation and the
        // printing.
        if (FEscPressionado) {
            Sair(resultado);
            return resultado;
        }
        Confirmacao(cn, empresa, impDireto, resultado);
        return resultado;
    }
    std::string mensagem;
    const int regra =
        ClassificaErroTransmissao(erro, [this](const std::string& t) { return ExisteMensagemAmigavel(t); }, mensagem);
    switch (regra) {
    case 1:
        Log(kSemInternet);
        return kSemInternet;
    case 2:
    case 3:
    case 4:
    case 5:
        resultado = kRejeicao + mensagem;
        Log("Rejeicao: " + mensagem + ". Nota: " + FNumNF);
        return resultado;
    case 6: {
        // The generated lists come first, with the window's own fields as fallback when the lists
        // are empty.
        const std::string numero = numeros_.empty() ? FNumNF : numeros_[0];
        const std::string serie = series_.empty() ? FSerie : series_[0];
        resultado = TextoDenegacao(cn, empresa, numero, serie) + "\r\n" + "A numeração da nota fiscal não " +
                    "poderá ser reutilizada.";
        Log("Uso Denegado. " + erro + ". Nota: " + FNumNF);
        return resultado;
    }
    case 7:
        return erro;
    case 9:
        Log("Resposta recusada: " + mensagem + " Nota: " + FNumNF);
        return mensagem;
    default:
        // Reached for errors no rule recognised, treated as a communication problem. True means
        // the invoice was found after all, so the run continues as if the transmission had
        // succeeded.
        if (FalhaComunicacao(cn, empresa, resultado)) Confirmacao(cn, empresa, impDireto, resultado);
        return resultado;
    }
}

// Allows three retries, 200 ms apart, counted per run and not per call: once they are used up, a
// later call probes without waiting. A positive answer is confirmed by one more probe.
bool TEnvioNFe::TestaConexao() {
    bool online = VerificaConexaoInternet(false);
    while (!online && tentativasConexao_ < 3) {
        ++tentativasConexao_;
        plat::Sleep(200);
        online = VerificaConexaoInternet(false);
    }
    return online && VerificaConexaoInternet(false);
}

// Finds out what became of an invoice whose transmission failed without a clear answer. Returns
// true when the query by access key finds it, so that the caller goes on to the confirmation;
// otherwise resultado holds the outcome, and a failed A3 signature raises.
bool TEnvioNFe::FalhaComunicacao(plat::db::Connection& cn, const std::string& empresa, std::string& resultado) {
    // The status query serves as a trial signature, to tell a disconnected A3 certificate from a
    // network failure. It is skipped if the failure is already known or there is no connection.
    if (VerificaConexaoInternet(false) && !FalhaAssinaturaA3) {
        CursorEspera(true);
        try {
            std::string erro;
            G::PConsultarStatusServico(cn, "TesteAssinaturaA3", erro, empresa);
        } catch (...) {
            // The wait cursor has to be restored on this way out as well, before the exception
            // goes on.
            CursorEspera(false);
            throw;
        }
        CursorEspera(false);
    }
    // Raised and not returned; within the window run, TimerFProcessarTimer turns it into the
    // result text.
    if (FalhaAssinaturaA3) throw plat::Exception(kAssinaturaA3);
    if (FEscPressionado) {
        Sair(resultado);
        return false;
    }
    const std::string numero = numeros_.empty() ? FNumNF : numeros_[0];
    const std::string serie = series_.empty() ? FSerie : series_[0];
    const std::string chave = chaves_.empty() ? std::string() : chaves_[0];
    if (TestaConexao()) {
        if (FEscPressionado) {
            FStatusEnvio = "T";
            resultado = "Saiu";
            return false;
        }
        if (!mostrando_) ExibeSemModal();
        MostraMensagem("Falha de comunicação com SEFAZ, iniciando envio SVC.");
        Log("Falha de comunicação com SEFAZ, iniciando envio SVC.");
        // Asked before any switch to contingency, since the lot may have arrived although the
        // answer was lost. Sending such an invoice again through SVC would issue it twice.
        if (G::PConsultarChaveAcesso(cn, empresa, true, chave, serie, numero)) {
            C::AtualizaContingencia(false);
            resultado.clear();
            return true;
        }
        MostraMensagem("Consultando Status SVC.");
        // An inactive SVC is only logged and the switch goes ahead, because the resend run can
        // still fall back to EPEC.
        if (!C::ServicoSVCAtivo()) {
            Log("A consulta ao servidor SVC não obteve retorno.");
            Log("Após tentativa de transmição SVC será realizada tentativa de envio EPEC.");
        }
        C::AtualizaContingencia(true);
        // This run does not send through SVC itself. It prepares the records and reports this
        // word; the SVC sending is done by RamoReenvioSVC in a run with FReenvioSVC set.
        resultado = "Contigencia";
        Log("Altera Para Nfe Contingencia");
        C::AtualizaContingencia(true);
        Log("Atualiza ComplNFe.. Nota: " + FNumNF);
        C::GravaStatusNFe(numero, serie, empresa);
        Log("Atualiza ComplNFeNFSubstituida.. Nota: " + FNumNF);
        C::GravaNFSubstituidaSVC(numero, serie, empresa);
        Log("Atualiza NFSaidc.. Nota: " + FNumNF);
        C::LimpaPedidoNota(numero, serie, empresa);
        Log("Atualiza ComplNFeNFSubstituida.. Nota: " + FNumNF);
        C::GravaNFSubstituidaSVC(numero, serie, empresa);
        return false;
    }
    if (FEscPressionado) {
        Sair(resultado);
        return false;
    }
    VerificaConexaoInternet(true);
    Aviso("No envio da Nota Fiscal Eletrônica houve falha de comunicação \rcom a SEFAZ.\r\nConsulte a NF-e, pela "
          "rotina de NF-e -> Pesquisa Status NF-e.",
          "Alerta");
    resultado = kSemInternet;
    Log("NF enviada para Pesquisa Status NF-e.. Nota: " + FNumNF);
    return false;
}

// Sends through SVC and, if that is unavailable, through EPEC. Contingency is switched on first,
// and switched off again when there is no connection, so that the user can issue normally later.
std::string TEnvioNFe::RamoReenvioSVC(plat::db::Connection& cn, const std::string& empresa, bool impDireto) {
    std::string resultado;
    C::AtualizaContingencia(true);
    Log("Envio SVC");
    if (!TestaConexao()) {
        VerificaConexaoInternet(true);
        resultado = "No envio da Nota Fiscal Eletrônica houve falha de comunicação \rcom a SEFAZ.\r\nNão foi "
                    "possível identificar o status do serviço SVC.\r\nO sistema será retirado de contingência, tente "
                    "emitir novamente a NF-e.";
        C::AtualizaContingencia(false);
        Log("Tirou Contigencia");
        return resultado;
    }
    if (!mostrando_) ExibeSemModal();
    MostraMensagem("Iniciando envio SVC.");
    // This branch does not go through RamoNormal, which fills the lists by way of GerarXMLNFe, so
    // number and series are entered by hand; the key list is still empty when it is passed on.
    numeros_.push_back(FNumNF);
    series_.push_back(plat::Trim(FSerie));
    Log("Iniciando envio SVC.. Nota: " + FNumNF);
    std::string erro;
    C::ProcessarSVC(numeros_, series_, erro, FOpcaoGeracao != 0, chaves_);
    if (!plat::Trim(erro).empty() && Comeca(erro, kSemInternet)) return kSemInternet;
    if (!plat::Trim(erro).empty() && Comeca(erro, kSVCIndisponivel)) {
        // An export invoice is not sent to EPEC; the run ends here with an empty result.
        if (C::NotaDeExportacao(FNumNF, FSerie)) return resultado;
        if (!mostrando_) ExibeSemModal();
        MostraMensagem("Iniciando envio EPEC.");
        Log("Iniciando envio EPEC.. Nota: " + FNumNF);
        C::ProcessarEPEC(numeros_, series_, erro, chaves_);
    }
    // From here the status letter decides: C cancelled, N print and finish, S finish without
    // printing, D denied. With another letter, or none, the run goes on to the ESC check and the
    // confirmation.
    if (FStatusEnvio == "C") {
        resultado = "Operação Cancelada.";
        if (!erro.empty()) resultado = erro + "\r" + "Operação Cancelada.";
        return resultado;
    }
    if (FStatusEnvio == "N") {
        ImprimirDanfe(true, true, false, 1);
        AvisoDanfe();
        return {};
    }
    if (FStatusEnvio == "S") return {};
    if (FStatusEnvio == "D") return erro.empty() ? std::string("Uso Denegado") : erro;
    if (FEscPressionado) {
        Sair(resultado);
        return resultado;
    }
    Confirmacao(cn, empresa, impDireto, resultado);
    return resultado;
}

// Looks at the error text and not at the return value of the print, so a failure without a text
// shows no warning.
void TEnvioNFe::AvisoDanfe() {
    if (!FMsgErroDanfe.empty()) Aviso(FMsgErroDanfe + "\r" + kReimprimir, "Atenção.");
}

// Last gate before printing: the returned key must match, the protocol must be recorded and, if
// the branch asks for it, SEFAZ must confirm the authorisation. A failed check puts "Chave",
// "Inconsistencia" or the certificate message in resultado, and nothing is printed.
void TEnvioNFe::Confirmacao(plat::db::Connection& cn, const std::string& empresa, bool impDireto,
                            std::string& resultado) {
    const std::string numero = numeros_.empty() ? FNumNF : numeros_[0];
    const std::string serie = series_.empty() ? FSerie : series_[0];
    const std::string chave = chaves_.empty() ? std::string() : chaves_[0];
    MostraMensagem("Conferindo Protocolo.");
    Log("Conferindo ChaveAcesso. Nota: " + FNumNF);
    if (!G::ConfereChaveRetorno(cn, empresa, serie, numero)) {
        Aviso("No envio da Nota Fiscal Eletrônica houve inconsistência da chave\rde acesso com o arquivo xml "
              "retornado pela SEFAZ.\r\n\r\nVerificar na função pesquisa status NF-e a situação desta nota\rfiscal "
              "eletrônica com a opção de consultar.",
              "Operação Cancelada");
        resultado = "Chave";
        return;
    }
    Log("Conferindo Protocolo. Nota: " + FNumNF);
    if (!G::FConfereProtocolo(cn, empresa, serie, numero, numero)) {
        Aviso("O número do protocolo da NF-e não foi registrado ou status da NF-e difere de autorizada.", "Atenção.");
        resultado = "Inconsistencia";
        return;
    }
    TParanfe* p = TParametrosBO::getInstancia().getParanfe(empresa);
    // The extra query applies to asynchronous sending with the parameter at "S"; otherwise the
    // recorded protocol is enough.
    if (p && p->Usaenviosincrono != 1 && plat::Trim(p->Consultarnfe) == "S") {
        MostraMensagem("Consultando NF-e.");
        Log("Consultando NF-e. Nota: " + FNumNF);
        // Printing is now withheld until a query brings back a message that is not a certificate
        // error.
        marcaImpressao_ = false;
        std::string mensagem, cStat, motivo, data, protocolo;
        // Up to three queries. A certificate error warns the user the first time only and leads to
        // another attempt, an empty message also repeats, and any other text ends the loop. With
        // errors at 0 and 1 and an answer at 2, printing is allowed again and the error left in
        // resultado is cleared below.
        for (int tentativa = 0; tentativa < 3; ++tentativa) {
            mensagem.clear();
            const bool svc = G::FNotaEmContingenciaSVC(cn, numero, empresa, serie);
            G::FConsultaNota(cn, chave, mensagem, svc, empresa, protocolo, data, motivo, cStat);
            if (TTrataRetornoCertificadoA3::RetornaTipoMensagem(mensagem) != 0) {
                if (tentativa == 0)
                    plat::ShowMessage(plat::MsgKind::Warning,
                                      "Não foi possível consultar a nota fiscal na secretaria da fazenda antes da "
                                      "emissão do DANFE.\r" + mensagem + "\r" + "Será feita uma nova tentativa de "
                                      "consulta.",
                                      "Alerta.");
                resultado = mensagem;
                continue;
            }
            if (!mensagem.empty()) {
                marcaImpressao_ = true;
                break;
            }
        }
        // Judged by the status code, not by the message. If the last attempt still ended in a
        // certificate error, this block is skipped, that error stays as the result and printing
        // remains withheld.
        if (TTrataRetornoCertificadoA3::RetornaTipoMensagem(mensagem) == 0 && !G::NFeAutorizada(cStat)) {
            if (cStat == "999")
                Aviso("Não foi possível consultar a NF-e na SEFAZ. \rRealize a consulta manualmente através da rotina "
                      "\"Nf-e/Pesquisa Status\" ou no portal da SEFAZ utilizando a chave de acesso.",
                      "Atenção.");
            else
                Aviso("Nota fiscal eletrônica não foi autorizada. \r" + (mensagem == "Concluído." ? motivo : mensagem),
                      "Atenção.");
            resultado = "Inconsistencia";
            Log("Inconsistencia. Nota: " + FNumNF);
            return;
        }
    }
    if (marcaImpressao_) {
        // Drops a certificate message left by an earlier attempt, so that a confirmed invoice
        // returns an empty result. A printing failure is shown to the user but does not change
        // that result.
        resultado.clear();
        Log("Gerar Danfe. Nota: " + FNumNF);
        ImprimirDanfe(FImprimirEnviar, FImprimirEnviar, impDireto, FCopias);
        AvisoDanfe();
    }
}
