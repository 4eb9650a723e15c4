/*
 * Issues and cancels NFC-e notes behind a modal dialog. The public calls store their inputs in the
 * window and run exec(); a single-shot timer then does the work, leaves the text in resultado_ and
 * closes the dialog. An emission generates the XML on the window's thread, transmits it in a
 * worker and, when the time limit passes, asks for the note's state in a second worker before
 * turning to contingency. Workers get copies of the inputs and their own attachment, and hand
 * results back through queued calls. The counter emissao_ makes hand-backs from a finished
 * emission harmless.
 */
#include "fiscal-docs/ui/enviarnfce.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "bindings/nfe/vinculo.h"
#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/usorotina.h"
#include "devices-interface/jiximp.h"
#include "devices/eletronicos/controlenfce.h"
#include "fiscal-docs/nfce/consumoindevido.h"
#include "fiscal-docs/nfce/execucaonfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "fiscal-docs/nfce/modulomfe.h"
#include "nfe/sending/assinador.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/os/sleep.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "pos-model/logecf.h"
#include "pos-model/utilpdv.h"
#include "records/parametros.h"

using plat::qt::ToQString;
using N = TClassGerarXmlNFCe;

TFEnviarNFCE* FEnviarNFCE = nullptr;

namespace {

const char* const kClasse = "TFEnviarNFCE";
const char* const kLimite = "LIMITE ATINGIDO.";

// The static holds the replaceable maker of attachments; it starts empty, and NovaConexao then
// uses the main connection's parameters.
TFEnviarNFCE::TCriaConexao& CriaConexao() {
    static TFEnviarNFCE::TCriaConexao cria;
    return cria;
}

// Opens a separate attachment for a worker, so that it does not share the one the window's thread
// is using.
std::unique_ptr<plat::db::Connection> NovaConexao(const std::string& nome) {
    if (CriaConexao()) return CriaConexao()(nome);
    return std::make_unique<plat::db::Connection>(TConexao::getInstancia().getConexao().Params());
}

std::string BloqueioTexto(TDateTime ate) {
    return "O sistema foi bloqueado pela SEFAZ e não poderá realizar novas transmissões até " +
           plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", ate) + ".\r" + "Por favor, aguarde este prazo para tentar novamente.";
}

// Returns null both without a fiscal printer and when its MF-e device is of another class; the
// callers turn either case into the same message.
TModuloMFeNFCe* ModuloMFe() {
    TJixImp* d = ImpressoraFiscal();
    return d ? dynamic_cast<TModuloMFeNFCe*>(d->dispositivoMFE) : nullptr;
}

} // namespace

// One worker: its inputs, its own attachment and its outputs, shared by the window's thread and
// the worker until both are done with it.
struct TFEnviarNFCE::Trabalho {
    bool consulta = false;
    // The value of emissao_ when the worker was started; the end handler compares it with the
    // current one.
    long long emissao = 0;
    std::thread linha;
    bool executando = false;  // window's thread only: cleared by the end handler
    std::unique_ptr<plat::db::Connection> conexao;
    // A copy, so the worker does not read the window's config_ while a later call may be replacing
    // it.
    TConfiguracaoNFCe config;
    std::vector<std::string> numeros, series, chaves;
    std::string codEmpresa, chave, serie, numero;
    // Written by a transmission worker; the query worker fills the fields below instead. The
    // window's thread reads them only after executando has been cleared.
    std::string resultado;
    std::string status, protocolo, dataHora, mensagem, cStat;
    bool registraInicio = false;  // PARADIV LOGCAPPTA 1: the worker's start goes to the fiscal log

    // Destroying a thread that is still joinable would end the program, so it is joined or
    // detached first.
    ~Trabalho() {
        if (!linha.joinable()) return;
        // The worker's own lambda holds a reference, so the last one may be dropped on the worker
        // itself. A thread cannot join itself; it is detached instead.
        if (linha.get_id() == std::this_thread::get_id()) linha.detach();
        else linha.join();
    }
};

void TFEnviarNFCE::DefineCriaConexao(TCriaConexao cria) { CriaConexao() = std::move(cria); }

// Gives the number of one-second rounds for a stage, between 10 and 600: 0 becomes 10, 45 stays 45
// and 900 becomes 600.
int TFEnviarNFCE::TempoEtapa(int tempoLimite) { return std::clamp(tempoLimite, 10, 600); }

// cancelamento is fixed for the window's life and decides which of the two timers FormShow starts.
TFEnviarNFCE::TFEnviarNFCE(bool cancelamento) : QDialog(nullptr), cancelamento_(cancelamento) {
    setObjectName("FEnviarNFCE");
    setWindowTitle("FEnviarNFCE");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    resize(420, 120);
    auto* layout = new QVBoxLayout(this);
    LbMensagem = new QLabel(ToQString("Gerando Danfe"), this);
    LbMensagem->setObjectName("LbMensagem");
    LbMensagem->setAlignment(Qt::AlignCenter);
    LbMensagem->setWordWrap(true);
    QFont f = LbMensagem->font();
    f.setBold(true);
    LbMensagem->setFont(f);
    LbMensagem->setStyleSheet("color: #800000;");
    layout->addWidget(LbMensagem);
    tmrProcessar = new QTimer(this);
    tmrProcessar->setInterval(100);
    // Fires once, 100 ms after the window is shown, so that exec() is already running its event
    // loop when the long work begins and done() can end it.
    tmrProcessar->setSingleShot(true);
    connect(tmrProcessar, &QTimer::timeout, this, [this] { tmrProcessarTimer(); });
    tmrCancelamento = new QTimer(this);
    tmrCancelamento->setInterval(100);
    tmrCancelamento->setSingleShot(true);
    connect(tmrCancelamento, &QTimer::timeout, this, [this] { tmrCancelamentoTimer(); });
    // Never enabled: the countdown is shown by the emission's own loops.
    tmrTransmissao = new QTimer(this);
    connect(tmrTransmissao, &QTimer::timeout, this, [this] { tmrTransmissaoTimer(); });
}

// Runs on the window's thread, as the end handlers do. A handler still queued at this point finds
// its QPointer null later and returns without touching the window.
TFEnviarNFCE::~TFEnviarNFCE() {
    // The workers end on their own (their signer runs were ended at the time limit); wait for
    // them so that none outlives the attachment's database.
    for (auto* t : {&transmissao_, &consulta_})
        if (*t && (*t)->linha.joinable()) (*t)->linha.join();
    for (auto& t : abandonados_)
        if (t->linha.joinable()) t->linha.join();
}

void TFEnviarNFCE::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TFEnviarNFCE::FormShow() {
    RegistraUsoRotina(kClasse, "FEnviarNFCE");
    if (cancelamento_) tmrCancelamento->start();
    else tmrProcessar->start();
}

// Handling events here does more than repaint the label: it also delivers the workers' queued
// calls while Emitir holds the window's thread. Without it Aguarda would not see a worker finish
// before its time ran out.
void TFEnviarNFCE::AtualizaMensagem(const std::string& texto) {
    LbMensagem->setText(ToQString(texto));
    QCoreApplication::processEvents();
}

void TFEnviarNFCE::tmrTransmissaoTimer() {
    --contador_;
    AtualizaMensagem("Transmitindo XML. (" + std::to_string(contador_) + ")");
}

// Works on a local text because Emitir clears and rewrites resultado_ on its way; the final text
// is stored just before done() ends exec().
void TFEnviarNFCE::tmrProcessarTimer() {
    tmrProcessar->stop();
    std::string r;
    Emitir(r);
    resultado_ = r;
    done(QDialog::Accepted);
}

void TFEnviarNFCE::tmrCancelamentoTimer() {
    tmrCancelamento->stop();
    std::string r;
    Cancelar(r);
    resultado_ = r;
    done(QDialog::Accepted);
}

// Checks the limits, then shows the window and waits for it. When the window is already shown, the
// emission runs directly with the inputs stored before, as a second exec() on the same dialog must
// not start.
void TFEnviarNFCE::EnviarNFCe(TConfiguracaoNFCe& config, plat::db::Connection& conexao, std::string& resultado,
                              const std::string& serie, const std::string& numero) {
    if (mostrado_) {
        Emitir(resultado);
        return;
    }
    try {
        TConsumoIndevidoBO guarda(conexao);
        // 1
        if (guarda.bloqueadoPelaSefaz()) {
            // While the block lasts nothing is generated or sent; the caller gets kLimite and the
            // window is not opened.
            ExibeMensagem(BloqueioTexto(guarda.bloqueadoAte()), tmAlerta, btOk);
            resultado = kLimite;
            return;
        }
        // 2
        if (guarda.excedeuRejeicoes(numero, serie) &&
            ExibeMensagem("Identificamos um número excessivo de uma mesma rejeição para a NFC-e número " + numero +
                              " série " + serie + ".\r" + "Caso continue tentando transmitir sem " +
                              "corrigir o problema, sua empresa pode ser bloqueada para " +
                              "emissão de novas NFC-es na SEFAZ.\r" + "Deseja realmente continuar?",
                          tmConfirmacao, btSimNao) != mrSim) {
            // The question is asked only when the note has too many rejections, and any answer but
            // yes stops here with the same result as a block.
            resultado = kLimite;
            return;
        }
        // 3
        config_ = config;
        // Only borrowed: the caller's connection must live until exec() returns.
        conexao_ = &conexao;
        numero_ = numero;
        serie_ = serie;
        resultado_.clear();
        mostrado_ = true;
        exec();
        mostrado_ = false;
        // The work ran on the copy in config_, so the contingency flag has to be carried back; the
        // caller's other settings are left as they were.
        config.EmContingencia = config_.EmContingencia;
        resultado = resultado_;
    } catch (const std::exception& e) {
        // Must be reset on this path too, or the next call would take the window as shown and skip
        // both the checks and the dialog.
        mostrado_ = false;
        resultado = e.what();
    }
}

// Copies all that the worker needs into a new Trabalho before the thread starts, so the thread
// does not read the window's members. The caller keeps the returned pointer to wait on and to read
// from.
std::shared_ptr<TFEnviarNFCE::Trabalho> TFEnviarNFCE::Inicia(bool consulta) {
    auto t = std::make_shared<Trabalho>();
    t->consulta = consulta;
    t->emissao = emissao_;
    t->config = config_;
    t->numeros = numeros_;
    t->series = series_;
    t->chaves = chaves_;
    t->codEmpresa = config_.CodEmpresa;
    // The query asks about a single note, the first key; with no key generated it gets empty text.
    t->chave = chaves_.empty() ? std::string() : chaves_[0];
    t->numero = numero_;
    t->serie = serie_;
    // A worker still running from before is never reused: it keeps its own attachment.
    t->conexao = NovaConexao(consulta ? "CnThreadCons" : "CnThreadTrans");
    // Set before the thread exists, because the end handler is what clears it.
    t->executando = true;
    // Read here: the parameter cache works on the window's thread's attachment.
    try {
        t->registraInicio = TParaDiv::GetCampoInteger(TParametrosBO::getInstancia().getParaDiv("LOGCAPPTA")) == 1;
    } catch (const std::exception&) {
        t->registraInicio = false;
    }
    TLogECF::getInstancia().Debug(kClasse, consulta ? "Acessando ThreadConsulta." : "Acessando ThreadTransmissao.");
    // Turns null when the window is destroyed, which the queued calls test before using it. It is
    // tested on the window's thread only.
    QPointer<TFEnviarNFCE> janela(this);
    Trabalho* p = t.get();
    // The lambda holds t as well as the plain pointer, so the Trabalho lives as long as the
    // worker, even if the window has let go of it.
    t->linha = std::thread([p, janela, t] {
        // Progress texts raised inside the worker are queued to the application's thread, since Qt
        // widgets may be used only there.
        nfceexecucao::DefineMostrador([janela](const std::string& texto) {
            QMetaObject::invokeMethod(
                qApp, [janela, texto] { if (janela) janela->AtualizaMensagem(texto); }, Qt::QueuedConnection);
        });
        if (p->registraInicio)
            TLogECF::getInstancia().Debug(p->consulta ? "TThreadConsulta" : "TThreadTransmissao",
                                          p->consulta ? "Consulta da NFC-e pela Thread." : "Transmissão da NFC-e pela Thread.");
        // An exception leaving a thread's function would end the program. Its text goes instead to
        // status for a query or to resultado for a transmission.
        try {
            if (!p->consulta) {
                // Outside CE the note goes straight to the web service. In CE it goes through the
                // MF-e module, which is given the path of the lot's XML file.
                if (p->config.UFWS != "CE") {
                    N::FTransmitirXML(*p->conexao, p->codEmpresa, p->resultado, p->config, p->chaves, p->series,
                                      p->numeros);
                } else if (TModuloMFeNFCe* mfe = ModuloMFe()) {
                    const std::string lote = assinador::NaPasta(
                        p->config.DiretorioXML, N::NomeArquivo("XML_LOTE", p->numero,
                                                               TFuncoes::converteSerie(p->serie, false, false), ".XML"));
                    p->resultado = mfe->enviaNFCe(*p->conexao, lote, p->numero, 23, p->serie);
                } else {
                    p->resultado = "Nenhum dispositivo MF-e foi configurado para este PDV.";
                }
            } else {
                // The status fields are written through references into the Trabalho and reach the
                // window only through the end handler.
                N::PConsultarChaveAcesso(*p->conexao, p->chave, p->status, p->config, p->codEmpresa, p->protocolo,
                                         p->dataHora, p->mensagem, p->cStat);
            }
        } catch (const std::exception& e) {
            (p->consulta ? p->status : p->resultado) = e.what();
        }
        // The worker's attachment ends with its work, whatever became of the window.
        p->conexao.reset();
        // Removes the function set at the start, now that this worker has no more progress to
        // show.
        nfceexecucao::DefineMostrador(nullptr);
        // The end handler, on the window's thread; only the emission that started it listens.
        QMetaObject::invokeMethod(
            qApp,
            [janela, t] {
                if (!janela) return;
                // Cleared before the emission is compared, so a late worker is also marked as
                // finished and is not put among the abandoned ones.
                t->executando = false;
                // A worker that outlived its time limit ends here: its answer must not overwrite
                // the result of a newer emission.
                if (t->emissao != janela->emissao_) return;
                if (t->consulta) {
                    janela->statusConsulta_ = t->status;
                } else {
                    janela->resultado_ = t->resultado;
                }
            },
            Qt::QueuedConnection);
    });
    return t;
}

// Each round sleeps one second, counts down and refreshes the label, which also lets the end
// handler clear executando. It returns when the worker has finished or contador_ reaches 0, so a
// caller must test executando to know which. With contador_ at 10 the wait is about ten seconds.
void TFEnviarNFCE::Aguarda(const std::shared_ptr<Trabalho>& t, const char* texto) {
    while (t->executando && contador_ > 0) {
        plat::Sleep(1000);
        --contador_;
        const std::string mostrado = std::string(texto) + " (" + std::to_string(contador_) + ")";
        AtualizaMensagem(mostrado);
        TLogECF::getInstancia().Debug(kClasse, mostrado);
    }
}

// Runs the whole emission on the window's thread: XML, transmission, and the query and contingency
// when time runs out. resultado comes back empty for success, "CONTINGENCIA" without a warning, or
// the text of the problem.
void TFEnviarNFCE::Emitir(std::string& resultado) {
    TLogECF& log = TLogECF::getInstancia();
    // A new number makes hand-backs from earlier emissions be ignored; it is raised again at every
    // exit.
    ++emissao_;
    resultado_.clear();
    statusConsulta_.clear();
    try {
        // 1
        numeros_.clear();
        series_.clear();
        chaves_.clear();
        AtualizaMensagem("Gerando XML.");
        log.Debug(kClasse, "Gerando XML.");
        // 2
        std::string erro;
        // Fills the number, series and key lists that Inicia later copies, so it must come before
        // either worker starts.
        N::GerarXMLNFe(*conexao_, numero_, erro, false, false, numeros_, series_, chaves_, config_, serie_);
        if (!erro.empty()) {
            ExibeMensagem("Ocorreu o seguinte erro ao gerar o XML da NFC-e:\r\n" + erro, tmErro, btOk);
            resultado = erro;
            ++emissao_;
            return;
        }
        // 3
        if (auto* nfce = dynamic_cast<TControleNFCe*>(ImpressoraFiscal()); nfce && !chaves_.empty())
            nfce->setChaveAcesso(chaves_[0]);
        // 4-5
        contador_ = TempoEtapa(config_.TempoLimite);
        // A worker still running is kept in the list, so the destructor can wait for it after
        // transmissao_ points to the new one.
        if (transmissao_ && transmissao_->executando) abandonados_.push_back(transmissao_);
        transmissao_ = Inicia(false);
        Aguarda(transmissao_, "Transmitindo XML.");
        // 6
        if (transmissao_->executando) {
            // Reached only when time ran out with the transmission unfinished. Ending the signer
            // lets that worker finish on its own and leaves the signer to the query.
            N::FinalizaAssinador();
            std::string erroConsulta;
            std::string cStat;
            try {
                // The query gets a full time limit of its own, not what is left from the
                // transmission.
                contador_ = TempoEtapa(config_.TempoLimite);
                if (consulta_ && consulta_->executando) abandonados_.push_back(consulta_);
                consulta_ = Inicia(true);
                Aguarda(consulta_, "Consultando nota emitida.");
                if (consulta_->executando) N::FinalizaAssinador();
                // The field is read only once the worker has handed back, as it may still be
                // writing it before that. Empty text means that no answer came in time.
                cStat = consulta_->executando ? std::string() : consulta_->cStat;
            } catch (const std::exception&) {
                log.Debug(kClasse, "Erro ao consultar nota emitida.");
                cStat.clear();
            }
            // 6.5
            if (statusConsulta_ != "Concluído.") erroConsulta = statusConsulta_;
            log.Debug(kClasse, "Verificando autorização da NFC-e.");
            // The transmission got no answer in time, yet the note may have been accepted; the
            // query's cStat settles this before contingency is considered.
            if (N::NFeAutorizada(cStat)) {
                // 6.6
                log.Debug(kClasse, "Altera status pelo XML de consulta.");
                N::FAtualizaStatusConsulta(config_.CodEmpresa, numero_, *conexao_, chaves_.empty() ? "" : chaves_[0],
                                           serie_);
                // Both texts are emptied, so an authorised note ends as a success although its
                // transmission ran out of time.
                resultado_.clear();
                erroConsulta.clear();
            } else if (cStat.empty() && !consulta_->executando && nfeVinculo::Recusa(consulta_->mensagem)) {
                // The authority answered and holds the note, but its answer could not be recorded
                // (a protocol another note holds...): the clerk reads why, and no contingency is
                // entered for a note the authority already has.
                erroConsulta = consulta_->mensagem;
            } else {
                // 6.7: outside contingency the query's own error stands, never an empty text
                // that the device would take for an authorised note.
                log.Debug(kClasse, "Habilitando Contingência");
                std::string status;
                // The text it returns in status takes the place of the query's error; if it is
                // empty, the error stays or one is made from cStat and the message.
                N::FHabilitaContingencia(*conexao_, config_.CodEmpresa, status, config_, series_, numeros_);
                if (!status.empty()) erroConsulta = status;
                else if (erroConsulta.empty())
                    erroConsulta = cStat.empty() ? std::string("Não foi possível confirmar a autorização da NFC-e.")
                                                 : cStat + " - " + consulta_->mensagem;
            }
            // 6.8
            if (resultado_.empty()) resultado_ = erroConsulta;
        }
        // Later hand-backs belong to a finished emission.
        ++emissao_;
        // Taken after the counter was raised, so an end handler that runs while the message box
        // below is open cannot change the outcome.
        std::string r = resultado_;
        // 7
        if (!r.empty() && r != "CONTINGENCIA") {
            // A denied note gets an explanation in place of the service's text. The search ignores
            // case, and the new text is also what the caller receives.
            if (plat::UpperCase(r).find("USO DENEGADO") != std::string::npos)
                r = "NFC-e denegada, irregularidade fiscal do emitente junto à SEFAZ.\r\nA numeração da NFC-e não "
                    "poderá ser reutilizada.\r\rFavor entrar em contato com o contador responsável para verificar\ra "
                    "situação fiscal da empresa junto à SEFAZ antes da emissão da\rpróxima NFC-e.";
            ExibeMensagem("Ocorreu o seguinte problema na transmissão do XML da NFC-e:\r\n" + r, tmAlerta, btOk);
        }
        // 8
        if (r.empty()) TConsumoIndevidoBO(*conexao_).limparRejeicoes(numero_, serie_);
        resultado = r;
    } catch (const std::exception& e) {
        // 9
        ++emissao_;
        // No message is shown on this path; the exception's text goes back to the caller as the
        // result.
        resultado = e.what();
    }
}

// Stores the inputs, shows the window and returns what Cancelar left in resultado_. With the
// window already shown it cancels directly from the stored inputs. The connection is borrowed
// until exec() returns.
void TFEnviarNFCE::CancelarNFCe(const std::string& codEmpresa, const std::string& numero, std::string& resultado,
                                const TConfiguracaoNFCe& config, const std::string& justificativa,
                                const std::string& serie, plat::db::Connection& conexao) {
    if (mostrado_) {
        Cancelar(resultado);
        return;
    }
    codEmpresa_ = codEmpresa;
    numero_ = numero;
    serie_ = serie;
    justificativa_ = justificativa;
    config_ = config;
    conexao_ = &conexao;
    resultado_.clear();
    mostrado_ = true;
    exec();
    mostrado_ = false;
    resultado = resultado_;
}

// Runs on the window's thread with the caller's connection, without a worker or a time limit. It
// chooses between the web service and the MF-e module as the transmission does, and an exception
// becomes the result text.
void TFEnviarNFCE::Cancelar(std::string& resultado) {
    try {
        AtualizaMensagem("Cancelando nota.");
        if (config_.UFWS != "CE") {
            N::CancelarNFCe(*conexao_, codEmpresa_, resultado, config_, justificativa_, serie_, numero_);
        } else if (TModuloMFeNFCe* mfe = ModuloMFe()) {
            resultado = mfe->cancelaNFCe(*conexao_, justificativa_, numero_, 23, serie_);
        } else {
            resultado = "Nenhum dispositivo MF-e foi configurado para este PDV.";
        }
    } catch (const std::exception& e) {
        resultado = e.what();
    }
    // A note whose cancellation is already recorded here is cancelled, as asked: that is news, not
    // a failure.
    if (resultado.rfind("A NFC-e já está cancelada:", 0) == 0) {
        ExibeMensagem(resultado, tmInformacao, btOk);
        // Emptied so that the error below is not shown and the caller sees a success.
        resultado.clear();
    }
    // Empty text means that the note was cancelled; anything else is shown to the clerk and also
    // returned.
    if (!resultado.empty())
        ExibeMensagem("Não foi possível efetuar o cancelamento da NFC-e pelo seguinte motivo:\r\n" + resultado, tmErro,
                      btOk);
}
