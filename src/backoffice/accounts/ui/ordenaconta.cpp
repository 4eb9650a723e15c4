/*
 * Asks for the sort order and first page number of a listing and leaves the answer in public
 * fields for the caller to read once the dialog closes. Ok writes the three order flags and
 * PaginaInicial only after the page number has passed its checks. Cancelar and Esc clear the flags
 * and leave PaginaInicial as it was, so three false flags tell the caller not to go on. Keyboard
 * handling sits in eventFilter, which also corrects the page number when its field loses focus.
 */
#include "backoffice/accounts/ui/ordenaconta.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/usorotina.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "search-print/printer/ui/numedit.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TFOrdenaConta* FOrdenaConta = nullptr;

// The function is a local static returned by reference, so assigning to the result changes how the
// dialog is shown for the rest of the run.
std::function<void(TFOrdenaConta&)>& TFOrdenaConta::Mostra() {
    static std::function<void(TFOrdenaConta&)> f = [](TFOrdenaConta& d) { d.exec(); };
    return f;
}

TFOrdenaConta::TFOrdenaConta(QWidget* parent) : QDialog(parent) {
    setObjectName("FOrdenaConta");
    setWindowTitle(ToQString("Ordenar por?"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* raiz = new QVBoxLayout(this);
    rgOrdem = new QListWidget(this);
    rgOrdem->setObjectName("rgOrdem");
    for (const char* t : {"Conta reduzida", "Conta Analítica", "Descrição"}) rgOrdem->addItem(ToQString(t));
    raiz->addWidget(rgOrdem);
    auto* linha = new QHBoxLayout();
    auto* rotulo = new QLabel(ToQString("Página Inicial:"), this);
    rotulo->setObjectName("lblPagina");
    edtPagina = new TNumEdit(this);
    edtPagina->setObjectName("edtPagina");
    edtPagina->SetDecimals(0);
    edtPagina->SetValue(1);
    linha->addWidget(rotulo);
    linha->addWidget(edtPagina);
    raiz->addLayout(linha);
    auto* botoes = new QHBoxLayout();
    btOk = new QPushButton(ToQString("&Ok"), this);
    btOk->setObjectName("btOk");
    btCancelar = new QPushButton(ToQString("&Cancelar"), this);
    btCancelar->setObjectName("btCancelar");
    for (QPushButton* b : {btOk, btCancelar}) {
        // Push buttons in a QDialog are auto-default, and Enter would press one from any field.
        // Turning that off leaves Enter to eventFilter.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    plat::qt::FiltraControlesDaTela(this, this);
    rgOrdem->setCurrentRow(0);
}

void TFOrdenaConta::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each showing starts again at the first order, while the page number keeps its last value.
    rgOrdem->setCurrentRow(0);
    RegistraUsoRotina(FromQString(windowTitle()));
}

// Raises 0 or -3 to 1. A NaN compares false here and stays, which is why btOkClick still tests for
// finite values.
void TFOrdenaConta::edtPaginaExit() {
    if (edtPagina->Value() < 1) edtPagina->SetValue(1);
}

void TFOrdenaConta::btOkClick() {
    edtPaginaExit();
    const double v = edtPagina->Value();
    // 2147483647 is the largest int; casting a larger double would be undefined, so it is refused
    // first. The dialog then stays open with the flags unchanged.
    if (!std::isfinite(v) || v > 2147483647.0) {
        plat::ShowMessage(plat::MsgKind::Warning, "Informe uma pagina inicial!");
        return;
    }
    PaginaInicial = static_cast<int>(v);
    const int i = rgOrdem->currentRow();
    // Row 1, for example, gives false, true, false.
    OrdenaReduzida = i == 0;
    OrdenaAnalitica = i == 1;
    OrdenaDescricao = i == 2;
    // The fields are set even when the dialog is not on screen; only a visible one needs closing.
    if (isVisible()) accept();
}

void TFOrdenaConta::btCancelarClick() {
    OrdenaReduzida = OrdenaAnalitica = OrdenaDescricao = false;
    if (isVisible()) reject();
}

bool TFOrdenaConta::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::FocusOut && obj == edtPagina) edtPaginaExit();
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
        case Qt::Key_Escape: btCancelarClick(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter presses the focused button; in the other controls it moves the focus on.
            if (auto* b = qobject_cast<QPushButton*>(obj)) b->click();
            else focusNextChild();
            return true;
        case Qt::Key_Up:
            // Returning false lets the list move its own selection with Up, which elsewhere goes
            // back one control.
            if (obj == rgOrdem) return false;
            focusPreviousChild();
            return true;
        default: return QDialog::eventFilter(obj, event);
    }
}
