/*
 * Shows the sending run that lives in TEnvioNFe and passes the user's keys back to it. The
 * constructor builds the widgets and the timer, then calls FormCreate; each showing reaches
 * FormShow through showEvent. The remaining overrides are the hooks by which the run changes the
 * text, gauge and labels, starts the timer, or opens and ends the window. InstalaEnvioNFe is what
 * makes the run use this class.
 */
#include "nfe/sending/ui/fenviarnfe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include "nfe/danfe/danfe.h"
#include "platform/qt/qttext.h"

using plat::qt::ToQString;

TFEnviarNFE::TFEnviarNFE(QWidget* parent) : QDialog(parent) {
    setObjectName("fEnviarNFE");
    setWindowTitle(ToQString("Envio da NF-e"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(340, 173);
    // The selector relies on the object name set above, which keeps the maroon background on the
    // dialog itself and off its child widgets.
    setStyleSheet("QDialog#fEnviarNFE { background-color: #800000; }");
    ImgFundo = new QLabel(this);
    ImgFundo->setObjectName("ImgFundo");
    ImgFundo->setGeometry(0, 0, 340, 173);
    ImgFundo->setScaledContents(true);
    LbMensagem = new QLabel(ToQString("Gerando Danfe"), this);
    LbMensagem->setObjectName("LbMensagem");
    LbMensagem->setGeometry(10, 40, 320, 70);
    LbMensagem->setAlignment(Qt::AlignCenter);
    LbMensagem->setWordWrap(true);
    LbMensagem->setStyleSheet("color: white; font-weight: bold;");
    lblFechar = new QLabel(ToQString("Fechar (ESC)"), this);
    lblFechar->setObjectName("lblFechar");
    lblFechar->setGeometry(200, 8, 132, 16);
    lblFechar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblFechar->setStyleSheet("color: white;");
    Progresso = new QProgressBar(this);
    Progresso->setObjectName("Progresso");
    Progresso->setGeometry(10, 118, 320, 16);
    Progresso->setValue(100);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setGeometry(0, 153, 340, 20);
    StatusBar1->setSizeGripEnabled(false);
    TimerFProcessar = new QTimer(this);
    TimerFProcessar->setObjectName("TimerFProcessar");
    TimerFProcessar->setSingleShot(true);
    TimerFProcessar->setInterval(100);
    connect(TimerFProcessar, &QTimer::timeout, this, [this] { TimerFProcessarTimer(); });
    // Last, because the hooks of this class dereference the labels, the gauge and the timer
    // created above.
    FormCreate();
}

TFEnviarNFE::~TFEnviarNFE() = default;

void TFEnviarNFE::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Both centres are integer points: on a 1920 x 1080 screen at the origin, (959, 539) minus
    // (169, 86) puts the window at (790, 453).
    if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
    FormShow();
}

void TFEnviarNFE::keyPressEvent(QKeyEvent* e) {
    const int tecla = e->key() == Qt::Key_Escape                                 ? kTeclaEsc
                      : (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) ? kTeclaEnter
                                                                                   : 0;
    // A key the run does not take goes on to QDialog; there Esc ends in reject(), which this class
    // leaves empty.
    if (!FormKeyDown(tecla)) QDialog::keyPressEvent(e);
}

void TFEnviarNFE::ExibeModal() {
    mostrando_ = true;
    // The guard clears mostrando_ when the scope ends, so the flag is also reset if exec() leaves
    // by an exception.
    struct Fim {
        bool& m;
        ~Fim() { m = false; }
    } fim{mostrando_};
    exec();
}

void TFEnviarNFE::FechaModal() {
    // Stopping the timer first keeps a pending timeout from starting the second phase after the
    // window has closed.
    TimerFProcessar->stop();
    if (isModal() || isVisible()) done(QDialog::Accepted);
}

void TFEnviarNFE::ExibeSemModal() {
    if (!isVisible()) show();
}

void TFEnviarNFE::ExibeMensagem(const std::string& texto) {
    LbMensagem->setText(ToQString(texto));
    // Paints at once, since the run may keep the thread busy and not return to the event loop for
    // a while.
    LbMensagem->repaint();
}

void TFEnviarNFE::ZeraProgresso() { Progresso->setValue(0); }

void TFEnviarNFE::ProcessaEventos() { QApplication::processEvents(); }

void TFEnviarNFE::AtualizaLblFechar() {
    lblFechar->setText(ToQString(LblFecharCaption()));
    lblFechar->setVisible(LblFecharVisivel());
}

void TFEnviarNFE::AtualizaImgFundo() { ImgFundo->setVisible(ImgFundoVisivel()); }

void TFEnviarNFE::AtivaTimer() { TimerFProcessar->start(); }

namespace nfeui {

void InstalaEnvioNFe() {
    DefineFabricaEnvioNFe([]() -> TEnvioNFe* { return new TFEnviarNFE(); });
    InstalaImpressaoDanfe();
}

} // namespace nfeui
