/*
 * Shows a notice in the lower right corner of the screen and takes it away again after a countdown
 * or on request. MostraAlerta creates or reuses the notice held in FrmAlerta, places it, sets the
 * text and starts the count. The ways of closing end in close(), which destroys the widget, and
 * the destructor then clears FrmAlerta so that a later call builds a new one.
 */
#include "sync-host/ui/frmalerta.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "core/usorotina.h"
#include "platform/qt/qttext.h"

TFrmAlerta* FrmAlerta = nullptr;

TFrmAlerta::TFrmAlerta(QWidget* principal)
    : QWidget(principal, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), principal_(principal) {
    setObjectName("FrmAlerta");
    // Closing destroys the notice instead of hiding it, so a pointer returned by MostraAlerta must
    // not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Orvalen Mirvano WEB");
    setFixedSize(226, 95);

    ImgMensagem = new QLabel(this);
    ImgMensagem->setObjectName("ImgMensagem");
    ImgMensagem->setGeometry(0, 0, 226, 95);
    ImgMensagem->setStyleSheet("background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e0e0e0);"
                               " border: 1px solid #8e0000;");
    ImgAlerta = new QLabel(this);
    ImgAlerta->setObjectName("ImgAlerta");
    ImgAlerta->setGeometry(2, 8, 32, 33);
    ImgAlerta->setScaledContents(true);
    ImgAlerta->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 33));
    LbMensagem = new QLabel(this);
    LbMensagem->setObjectName("LbMensagem");
    LbMensagem->setGeometry(37, 6, 186, 54);
    LbMensagem->setWordWrap(true);
    LbMensagem->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LbMensagem->setAttribute(Qt::WA_TranslucentBackground);
    QFont negrito = LbMensagem->font();
    negrito.setBold(true);
    LbMensagem->setFont(negrito);
    BtFechar = new QPushButton("Fechar", this);
    BtFechar->setObjectName("BtFechar");
    BtFechar->setGeometry(144, 65, 75, 22);
    BtFechar->setAutoDefault(false);
    btAbrirMonitor = new QPushButton("Abrir painel", this);
    btAbrirMonitor->setObjectName("btAbrirMonitor");
    btAbrirMonitor->setGeometry(7, 65, 75, 22);
    btAbrirMonitor->setAutoDefault(false);
    setTabOrder(BtFechar, btAbrirMonitor);
    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(1000);

    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    connect(BtFechar, &QPushButton::clicked, this, [this] { BtFecharClick(); });
    connect(btAbrirMonitor, &QPushButton::clicked, this, [this] { btAbrirMonitorClick(); });
}

TFrmAlerta::~TFrmAlerta() {
    // A notice built directly, not by MostraAlerta, must not clear the pointer to another one.
    if (FrmAlerta == this) FrmAlerta = nullptr;
}

void TFrmAlerta::IniciaContagem(int segundos) {
    contagem_ = segundos;
    // Starting a running timer begins its second anew, so a renewed count gets its full length.
    Timer->start();
}

void TFrmAlerta::Fecha() {
    Timer->stop();
    close();
}

void TFrmAlerta::TimerTimer() {
    --contagem_;
    // From 10 the tenth tick reaches 0 and closes. A start value of 0 or less closes on the first
    // tick.
    if (contagem_ <= 0) Fecha();
}

void TFrmAlerta::BtFecharClick() { Fecha(); }

void TFrmAlerta::btAbrirMonitorClick() {
    if (principal_) {
        // Shown before being raised and activated, since a hidden window cannot take the focus.
        principal_->show();
        principal_->raise();
        principal_->activateWindow();
    }
    // The timer needs no stop here: it is a child and goes with the notice.
    close();
}

void TFrmAlerta::FormShow() {
    RegistraUsoRotina(objectName().toStdString(), plat::qt::FromQString(windowTitle()));
    raise();
}

void TFrmAlerta::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TFrmAlerta::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QPoint TFrmAlerta::Posicao(const QRect& tela, const QRect& disponivel, const QSize& tamanho, bool barraConhecida) {
    // Screen 1920 x 1080 with an available area 1040 high: 1079 - 1039 + 20 = 60, so the 226 x 95
    // notice goes to left 1679, top 1080 - 95 - 60 - 5 = 920.
    int barra = barraConhecida ? (tela.bottom() - disponivel.bottom()) + 20 : 50;
    return QPoint(tela.width() - tamanho.width() - 15, tela.height() - tamanho.height() - barra - 5);
}

TFrmAlerta* TFrmAlerta::MostraAlerta(QWidget* principal, const std::string& mensagem) {
    // An open notice keeps the main window it was created with; `principal` is then ignored.
    if (!FrmAlerta) FrmAlerta = new TFrmAlerta(principal);
    QScreen* tela = QGuiApplication::primaryScreen();
    if (tela) {
        QRect g = tela->geometry(), d = tela->availableGeometry();
        FrmAlerta->move(Posicao(g, d, FrmAlerta->size(), true));
    } else {
        // Without a screen a 1024 x 768 one is assumed, which gives left 783, top 618.
        FrmAlerta->move(Posicao(QRect(0, 0, 1024, 768), QRect(), FrmAlerta->size(), false));
    }
    FrmAlerta->LbMensagem->setText(plat::qt::ToQString(mensagem));
    FrmAlerta->IniciaContagem(10);
    FrmAlerta->show();
    return FrmAlerta;
}
