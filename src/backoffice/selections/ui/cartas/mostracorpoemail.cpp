/*
 * Builds a fixed-size dialog with a plain-text editor above an Ok button and places it over the
 * main form. The constructor does all the layout and takes the position from Esquerda and Topo
 * when a main form exists. Each showing then goes through showEvent to FormShow, which registers
 * the use and puts the cursor in the editor. The text lives only in the editor and is cleared only
 * on construction, so reopening the same instance shows what was typed before.
 */
#include "backoffice/selections/ui/cartas/mostracorpoemail.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/ui/menuprin.h"
#include "core/usorotina.h"
#include "platform/qt/qttext.h"

using plat::qt::ToQString;

TFMostraCorpoEmail::TFMostraCorpoEmail(QWidget* owner) : QDialog(owner) {
    setObjectName("FMostraCorpoEmail");
    setWindowTitle(ToQString("Corpo do e-mail no envio de cartas"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(560, 380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RichEditCorpoEmail = new QTextEdit(this);
    RichEditCorpoEmail->setObjectName("RichEditCorpoEmail");
    // Formatted text pasted from elsewhere is reduced to plain characters.
    RichEditCorpoEmail->setAcceptRichText(false);
    layout->addWidget(RichEditCorpoEmail, 1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(41);
    layout->addWidget(Panel1);
    btOk = new QPushButton(ToQString("&Ok"), Panel1);
    btOk->setObjectName("btOk");
    btOk->setToolTip(ToQString("Salvar as Configurações"));
    btOk->setAutoDefault(false);
    btOk->setGeometry(240, 8, 75, 25);
    connect(btOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    if (TMenuPrin* principal = TMenuPrin::Instancia()) {
        const QSize cliente = principal->MDI ? principal->MDI->size() : principal->size();
        const int barraL = principal->ToolBar1 ? principal->ToolBar1->width() : 0;
        const int barraA = principal->ToolBar1 ? principal->ToolBar1->height() : 0;
        const int painel = principal->Panel1 ? principal->Panel1->height() : 0;
        move(Esquerda(cliente.width(), barraL, width()), Topo(cliente.height(), barraA, painel, height()));
    }
    RichEditCorpoEmail->clear();
}

// Apart from rounding, the bar cancels out: for 1000, 100 and 560 it gives 450 - 230 = 220, the
// same as with no bar.
int TFMostraCorpoEmail::Esquerda(int larguraCliente, int larguraBarra, int largura) {
    return (larguraCliente - larguraBarra) / 2 - (largura - larguraBarra) / 2;
}

// For 700, bar 40, panel 20 and height 380: 330 - 170 - 30 = 130.
int TFMostraCorpoEmail::Topo(int alturaCliente, int alturaBarra, int alturaPainel, int altura) {
    return (alturaCliente - alturaBarra) / 2 - (altura - alturaBarra) / 2 - (alturaPainel + alturaBarra) / 2;
}

void TFMostraCorpoEmail::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TFMostraCorpoEmail::FormShow() {
    RegistraUsoRotina(plat::qt::FromQString(windowTitle()));
    RichEditCorpoEmail->setFocus();
}

void TFMostraCorpoEmail::keyPressEvent(QKeyEvent* e) {
    // Only while the form itself has the key: the editor keeps its own Esc.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}
