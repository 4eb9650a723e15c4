/*
 * Builds the modal form in code, fits it to one message and turns the way it closed into the
 * message service's answer. ExibeMensagemPdv creates a form for a single message, calls Prepara to
 * fill it and Executa to wait; the code given to done() comes back from exec() and is mapped to a
 * MsgButton. Prepara has to run before Executa, since it hides the button set that does not apply.
 * Keys and mouse clicks end in the same button handlers.
 */
#include "pos-dialogs/formmessage.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "core/usorotina.h"
#include "platform/qt/qttext.h"
#include "pos-model/utilpdv.h"
#include "platform/qt/filtrotela.h"

namespace {

// The Delphi form's Tag, which chooses the controls a button set shows.
const char* const kTag = "tag";

// The four images share one rectangle and start hidden; Prepara shows the one that fits the
// message's kind.
QLabel* Imagem(const char* nome, QStyle::StandardPixmap icone, QWidget* pai) {
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    l->setPixmap(pai->style()->standardIcon(icone).pixmap(32, 32));
    l->setGeometry(12, 12, 32, 32);
    l->hide();
    return l;
}

QPushButton* Botao(const char* nome, const char* texto, QWidget* pai, int tag) {
    auto* b = new QPushButton(plat::qt::ToQString(texto), pai);
    b->setObjectName(nome);
    b->setProperty(kTag, tag);
    b->resize(90, 27);
    return b;
}

// The till writes line breaks as CR.
QString Linhas(const std::string& texto) {
    QString q = plat::qt::ToQString(texto);
    // The pair goes first: were the lone CR replaced before it, one CR LF would end as two line
    // breaks.
    q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    q.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return q;
}

} // namespace

TFFormMessage::TFFormMessage(QWidget* owner) : QDialog(owner) {
    setObjectName("FFormMessage");
    // Only the title is asked for, so the window has no close button; Escape still closes the form
    // through QDialog.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    resize(300, 130);

    ImgErro = Imagem("ImgErro", QStyle::SP_MessageBoxCritical, this);
    ImgAlerta = Imagem("ImgAlerta", QStyle::SP_MessageBoxWarning, this);
    ImgInformacao = Imagem("ImgInformacao", QStyle::SP_MessageBoxInformation, this);
    ImgConfirmation = Imagem("ImgConfirmation", QStyle::SP_MessageBoxQuestion, this);

    VpLabel = new QLabel(this);
    VpLabel->setObjectName("VpLabel");
    VpLabel->move(56, 16);

    BtOk = Botao("BtOk", "F4 - &Ok", this, 1);
    PanelSimNao = new QWidget(this);
    PanelSimNao->setObjectName("PanelSimNao");
    PanelSimNao->setProperty(kTag, 2);
    PanelSimNao->resize(190, 27);
    btSim = Botao("btSim", "&Sim - F4", PanelSimNao, 2);
    btCanc = Botao("btCanc", "&Não - F5", PanelSimNao, 2);
    btCanc->move(100, 0);

    // Kept from the form; no button set shows them.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setProperty(kTag, -1);
    Memo1->hide();
    Button1 = Botao("Button1", "Button1", this, -1);
    Button1->hide();

    plat::qt::FiltraControlesDaTela(this, this);
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(btSim, &QPushButton::clicked, this, [this] { btSimClick(); });
    connect(btCanc, &QPushButton::clicked, this, [this] { btCancClick(); });
}

void TFFormMessage::Prepara(const std::string& texto, int tipo, int botoes) {
    VpLabel->setText(Linhas(texto));
    VpLabel->adjustSize();
    // The form grows to the text, never shrinks below its designed size.
    const int largura = std::max(width(), VpLabel->width() + 70);
    // A label of 400 by 60 makes the form 470 by 160. Both sizes start from the current one, so a
    // second call on the same form cannot make it smaller.
    const int altura = std::max(height(), VpLabel->height() + 100);
    resize(largura, altura);

    setWindowTitle(plat::qt::ToQString(TituloMensagem(tipo)));
    ImgAlerta->setVisible(tipo == tmAlerta);
    ImgErro->setVisible(tipo == tmErro);
    ImgInformacao->setVisible(tipo == tmInformacao);
    ImgConfirmation->setVisible(tipo == tmConfirmacao);

    const int tag = botoes == btSimNao ? 2 : botoes == btOk ? 1 : 0;
    // Only the panel is switched; btSim and btCanc follow their parent. A tag of 0 matches neither
    // control and hides both.
    for (QWidget* w : {static_cast<QWidget*>(BtOk), PanelSimNao}) w->setVisible(w->property(kTag).toInt() == tag);
    const int base = altura - 40;
    BtOk->move((largura - BtOk->width()) / 2, base);
    PanelSimNao->move((largura - PanelSimNao->width()) / 2, base);
    // The form is not on screen yet, so isVisible() would be false for both controls;
    // isVisibleTo() tells what will appear with the form.
    if (BtOk->isVisibleTo(this)) BtOk->setFocus();
    else if (PanelSimNao->isVisibleTo(this)) btSim->setFocus();
}

int TFFormMessage::Executa() { return exec(); }

bool TFFormMessage::eventFilter(QObject* watched, QEvent* event) {
    // A handled key stops here, before the watched control can act on it.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
    return QDialog::eventFilter(watched, event);
}

void TFFormMessage::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, as when a minimised window is restored,
    // and are not a new showing.
    if (!e->spontaneous()) RegistraUsoRotina("TFFormMessage", plat::qt::FromQString(windowTitle()));
}

void TFFormMessage::keyPressEvent(QKeyEvent* e) {
    if (FormKeyDown(e->key())) return;
    QDialog::keyPressEvent(e);
}

// F4 and F5 count as handled even when their button is hidden, so F5 on an Ok message is swallowed
// without effect.
bool TFFormMessage::FormKeyDown(int key) {
    if (key == Qt::Key_F4) {
        if (BtOk->isVisibleTo(this)) BtOk->click();
        else if (PanelSimNao->isVisibleTo(this)) btSim->click();
        return true;
    }
    if (key == Qt::Key_F5) {
        if (PanelSimNao->isVisibleTo(this)) btCanc->click();
        return true;
    }
    return false;
}

void TFFormMessage::BtOkClick() { done(mrOk); }
void TFFormMessage::btSimClick() { done(mrSim); }
void TFFormMessage::btCancClick() { done(mrNao); }

plat::MsgButton TServicoFormMessage::ExibeMensagemPdv(const plat::MessageRequest& pedido, int tipo, int botoes) {
    TFFormMessage form(QApplication::activeWindow());
    form.Prepara(pedido.text, tipo, botoes);
    switch (form.Executa()) {
    case mrOk: return plat::MsgButton::OK;
    case mrSim: return plat::MsgButton::Yes;
    case mrNao: return plat::MsgButton::No;
    // Escape ends exec() with 0, which is none of the three codes.
    default: return plat::MsgButton::None;
    }
}

void InstalaFormMessage() {
    // The installed service is taken out first because the new one must own it from its
    // construction on.
    std::unique_ptr<plat::MessageService> base = plat::MessageService::Install(nullptr);
    plat::MessageService::Install(std::make_unique<TServicoFormMessage>(std::move(base)));
}
