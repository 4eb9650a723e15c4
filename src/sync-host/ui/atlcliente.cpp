/*
 * Draws the small frameless update dialog and drives the check that TAtlClienteBase carries out.
 * Showing the window starts Timer2, whose one tick connects, searches and then ends the dialog
 * with accept or reject. News comes back through MensagemMudou, which copies the message,
 * percentage and animation state of the base to the widgets. The waits pump the event loop, so
 * timers go on firing while Timer2Timer is still on the stack.
 */
#include "sync-host/ui/atlcliente.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include "core/conexao.h"
#include "core/usorotina.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "sync-host/ui/agendaratualizacao.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TAtlCliente::TAtlCliente(TAtlClienteBase::IHost& host, TDadosAtualizador dados, QWidget* parent,
                         plat::db::Connection* conexao, std::string computador)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      TAtlClienteBase(std::move(computador)),
      host_(host),
      dados_(std::move(dados)),
      conexao_(conexao) {
    setObjectName("AtlCliente");
    setWindowTitle(ToQString("Atualizador"));
    setFixedSize(343, 178);

    // Created before the other children: siblings stack in creation order, so the texts and the
    // bar are painted over the picture.
    ImgFundo = new QLabel(this);
    ImgFundo->setObjectName("ImgFundo");
    ImgFundo->setGeometry(0, 0, 343, 178);
    ImgFundo->setStyleSheet("background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1d4f91, stop:1 #0b2447);");
    LbMensagem = new QLabel(ToQString(Mensagem), this);
    LbMensagem->setObjectName("LbMensagem");
    LbMensagem->setGeometry(8, 56, 327, 40);
    LbMensagem->setAlignment(Qt::AlignCenter);
    LbMensagem->setWordWrap(true);
    LbMensagem->setAttribute(Qt::WA_TranslucentBackground);
    QFont negrito = LbMensagem->font();
    negrito.setBold(true);
    LbMensagem->setFont(negrito);
    pgrsArquivo = new QProgressBar(this);
    pgrsArquivo->setObjectName("pgrsArquivo");
    pgrsArquivo->setGeometry(24, 108, 295, 17);
    pgrsArquivo->setRange(0, 100);
    pgrsArquivo->hide();
    StaticTextLoading = new QLabel(this);
    StaticTextLoading->setObjectName("StaticTextLoading");
    StaticTextLoading->setGeometry(24, 134, 295, 17);
    StaticTextLoading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StaticTextLoading->setAttribute(Qt::WA_TranslucentBackground);
    StaticTextLoading->hide();

    // None of the timers runs yet: Timer2 is started by FormShow, Timer1 by MensagemMudou and
    // tmrOut by ConectaServidor.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(1000);
    tmrOut = new QTimer(this);
    tmrOut->setObjectName("tmrOut");
    tmrOut->setInterval(5000);
    tmrOut->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    // The tick interrupts nothing. It raises a flag that the base reads through
    // TempoConexaoEsgotado.
    connect(tmrOut, &QTimer::timeout, this, [this] { tempoEsgotado_ = true; });

    // The waits of the client keep this window (and its timers) alive.
    ProcessaEventos = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };

    // "ZUD" shows no picture: the message is drawn in black on the plain window.
    const bool zud = dados_.programa == "ZUD";
    ImgFundo->setVisible(!zud);
    const char* cor = zud ? "color: black;" : "color: white;";
    LbMensagem->setStyleSheet(cor);
    StaticTextLoading->setStyleSheet(cor);
}

TAtlCliente::~TAtlCliente() = default;

plat::db::Connection& TAtlCliente::Conexao() { return conexao_ ? *conexao_ : TConexao::get().getConexao(); }

std::string TAtlCliente::ConfigCli() const {
    return ComandoConfigCli(dados_.codEmpresa, dados_.razaoSocial, dados_.nomeFantasia, dados_.cnpj);
}

void TAtlCliente::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and must not start a second check.
    if (!e->spontaneous()) FormShow();
}

// The window has no way out of its own: it closes when the check is over (Esc would leave a
// search or an update running behind a hidden window).
void TAtlCliente::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TAtlCliente::FormShow() {
    const QRect area = parentWidget() ? parentWidget()->window()->geometry()
                                      : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                                          : QRect());
    // Centres on the parent's window or else on the screen: an area of 1920 x 1040 at 0,0 has its
    // centre at 959,519, and taking off 171,88 puts the window at 788,431. Without a screen the
    // area is invalid and the position is left alone.
    if (area.isValid()) move(area.center() - rect().center());
    RegistraUsoRotina("TAtlCliente", FromQString(windowTitle()));
    Timer2->start();
}

bool TAtlCliente::ConectaServidor() {
    TempoConexaoMs = tmrOut->interval();
    // A former attempt may have left the flag raised, which would end this one at once.
    tempoEsgotado_ = false;
    tmrOut->start();
    // Stops the limit on every way out, exceptions included, so that a late tick cannot mark an
    // attempt that has already ended.
    struct Para {
        QTimer* t;
        ~Para() { t->stop(); }
    } para{tmrOut};
    return TAtlClienteBase::ConectaServidor(Conexao());
}

void TAtlCliente::BuscaAtualizacoes() { TAtlClienteBase::BuscaAtualizacoes(Conexao(), dados_.usuario, host_, ConfigCli()); }

void TAtlCliente::AtualizaAgora() { TAtlClienteBase::AtualizaAgora(host_, ConfigCli()); }

void TAtlCliente::Timer2Timer() {
    // Stopped before anything else: the check pumps events, and a timer still running would enter
    // this method again after a second.
    Timer2->stop();
    try {
        if (ConectaServidor()) BuscaAtualizacoes();
        // The host is told even when the connection was refused, but not when an exception cut the
        // check short.
        host_.VerificacaoConcluida();
        // The check is over: the window has nothing left to show.
        accept();
    } catch (const std::exception& e) {
        reject();
        if (dados_.programa == "ZOR")
            plat::ShowMessage(plat::MsgKind::Warning,
                              std::string("Não foi possível realizar a atualização de versão.\r") + e.what());
    }
}

void TAtlCliente::Timer1Timer() {
    QString texto = StaticTextLoading->text();
    // One bar is added per tick. At 103 characters the text is emptied first, so the next tick
    // starts again from a single bar.
    if (texto.size() > 102) texto.clear();
    StaticTextLoading->setText(texto + "|");
}

void TAtlCliente::MensagemMudou() {
    LbMensagem->setText(ToQString(Mensagem));
    pgrsArquivo->setVisible(BarraVisivel);
    if (BarraVisivel) pgrsArquivo->setValue(Progresso);
    if (Animacao) {
        StaticTextLoading->show();
        StaticTextLoading->setEnabled(true);
        // Starting a running timer would restart its second, and frequent messages could then hold
        // the animation still.
        if (!Timer1->isActive()) Timer1->start();
    } else if (Timer1->isActive()) {
        Timer1->stop();
        StaticTextLoading->setEnabled(false);
    }
}

void TAtlCliente::AgendaAtualizacao() {
    // The new pointer is not kept, so this relies on the form's constructor setting
    // frmAgendarAtualizacao.
    if (!frmAgendarAtualizacao) new TfrmAgendarAtualizacao(this);
    QPointer<TfrmAgendarAtualizacao> form = frmAgendarAtualizacao;
    form->exec();
}
