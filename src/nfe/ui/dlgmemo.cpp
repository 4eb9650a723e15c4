/*
 * Shows a text in a modal dialog with a count of its lines. MostraTexto is the whole path:
 * PreparaTexto turns the editable form into a read-only one with a single button, exec() waits for
 * the user, and the dialog then schedules its own deletion. Whether btCancela is hidden is the
 * state that eventFilter uses to tell the two forms apart.
 */
#include "nfe/ui/dlgmemo.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "core/usorotina.h"
#include "platform/qt/qttext.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFDlgMemo* FDlgMemo = nullptr;

TFDlgMemo::TFDlgMemo(QWidget* owner) : QDialog(owner) {
    setObjectName("FDlgMemo");
    setWindowTitle(ToQString("Digitação de Texto"));
    setFixedSize(440, 236);
    setModal(true);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setGeometry(0, 0, 440, 190);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setGeometry(0, 190, 440, 2);
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 192, 440, 44);
    lbLinhas = new QLabel(ToQString("X Linha(s)"), Panel1);
    lbLinhas->setObjectName("lbLinhas");
    lbLinhas->setGeometry(8, 12, 150, 20);
    btOk = new QPushButton(ToQString("&Ok"), Panel1);
    btOk->setObjectName("btOk");
    btOk->setGeometry(270, 8, 80, 27);
    btCancela = new QPushButton(ToQString("&Cancelar"), Panel1);
    btCancela->setObjectName("btCancela");
    btCancela->setGeometry(354, 8, 80, 27);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { AtualizaLinhas(); });
    plat::qt::FiltraControlesDaTela(this, this);
}

TFDlgMemo::~TFDlgMemo() {
    if (FDlgMemo == this) FDlgMemo = nullptr;
}

void TFDlgMemo::AtualizaLinhas() {
    const QString t = Memo1->toPlainText();
    // An empty document still has one block, hence the separate zero. Blocks are paragraphs, so
    // wrapped lines do not count, while a final line break does: "a", "b" and a closing break make
    // 3.
    const int linhas = t.isEmpty() ? 0 : Memo1->document()->blockCount();
    lbLinhas->setText(QString::number(linhas) + ToQString(" Linha(s)"));
}

void TFDlgMemo::PreparaTexto(const std::string& caption, const std::string& texto) {
    setWindowTitle(ToQString(caption));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(ToQString(texto));
    AtualizaLinhas();
    // Ok moves from x = 270 to the 354 of Cancel, so no gap remains at the right edge once that
    // button is hidden.
    btOk->setGeometry(btCancela->x(), btOk->y(), btCancela->width(), btOk->height());
    btCancela->hide();
}

void TFDlgMemo::MostraTexto(const std::string& caption, const std::string& texto) {
    PreparaTexto(caption, texto);
    exec();
    // The deletion happens later, in the event loop, so the global is emptied now to keep others
    // from using a dialog that is about to go.
    if (FDlgMemo == this) FDlgMemo = nullptr;
    // Requires a dialog created with new; the caller must not delete it or keep using it after
    // this call.
    deleteLater();
}

void TFDlgMemo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only a show made by the program counts as a use; restoring the window does not register it
    // again or move the focus.
    if (e->spontaneous()) return;
    RegistraUsoRotina("TFDlgMemo", FromQString(windowTitle()));
    Memo1->setFocus(Qt::ActiveWindowFocusReason);
}

bool TFDlgMemo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // With Cancel hidden the text is read-only, so Enter can close the dialog. While Cancel is
        // available, Enter goes on to the memo as a line break.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && btCancela->isHidden()) {
            btOk->click();
            return true;
        }
        if (k == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
