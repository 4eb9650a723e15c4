/*
 * Asks for a supplier code, shows the supplier's name and hands the code to the customer screen
 * for import. Enter or Tab in the code field reaches eventFilter, which records the key in teclas_
 * and calls FCodFornecExit2; that method reads the key back to decide whether to open the supplier
 * search, then looks the code up in FORNECE. BtOkClick passes the code to cliente_ and closes.
 */
#include "backoffice/customers/ui/fimportfornec.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/funcoes.h"
#include "platform/qt/teclas.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/lookups/ui/pesqfornece.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Points to the open dialog without owning it; the constructor sets it and the destructor resets
// it.
TFImportFornec* FImportFornec = nullptr;

// cliente_ and con_ are kept as references, so both must outlive the dialog.
TFImportFornec::TFImportFornec(TFCadClie& cliente, plat::db::Connection& conexao, QWidget* parent)
    : QDialog(parent), cliente_(cliente), con_(conexao) {
    setObjectName("FImportFornec");
    setWindowTitle("Importar Fornecedores");
    auto* l = new QGridLayout(this);
    l->addWidget(new QLabel(ToQString("Código :"), this), 0, 0);
    CodFornec = new QLineEdit(this);
    CodFornec->setObjectName("CodFornec");
    l->addWidget(CodFornec, 0, 1);
    l->addWidget(new QLabel("Fornecedor :", this), 1, 0);
    MostraFornec = new QLineEdit(this);
    MostraFornec->setObjectName("MostraFornec");
    MostraFornec->setReadOnly(true);
    l->addWidget(MostraFornec, 1, 1);
    BtOk = new QPushButton("O&k", this);
    BtCancelar = new QPushButton("&Cancelar", this);
    l->addWidget(BtOk, 2, 0);
    l->addWidget(BtCancelar, 2, 1);
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { close(); });
    // Only emptying the code clears the name; after any other edit the old name stays until the
    // code is checked again.
    connect(CodFornec, &QLineEdit::textChanged, this, [this] {
        if (CodFornec->text().isEmpty()) MostraFornec->clear();
    });
    teclas_ = new plat::qt::LastKeyTracker(this);
    CodFornec->installEventFilter(this);
    FImportFornec = this;
}

TFImportFornec::~TFImportFornec() {
    // Compared first, so that destroying an older dialog does not wipe the pointer to a newer one.
    if (FImportFornec == this) FImportFornec = nullptr;
}

bool TFImportFornec::eventFilter(QObject* obj, QEvent* event) {
    if (obj == CodFornec && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || plat::qt::TabAdiante(static_cast<QKeyEvent*>(event))) {
            // Leaving the code with Enter or Tab checks it; the mouse and Shift+Tab do not.
            teclas_->SetKey(k);
            // The key has to be set before this call and forgotten after it, because
            // FCodFornecExit2 takes it from teclas_ and not from a parameter. On refusal the focus
            // stays in the code field.
            const bool ok = FCodFornecExit2();
            teclas_->Forget();
            if (ok) focusNextChild();
            // Consumed even when the code is refused; otherwise the dialog would handle the same
            // Enter or Tab again.
            return true;
        }
        if (k == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QDialog::eventFilter(obj, event);
}

bool TFImportFornec::FCodFornecExit2() {
    const int t = teclas_->Key();
    // The search opens only for an empty code left with Enter and only if a search function is
    // installed. Tab on an empty code falls through to the test below and passes.
    if (CodFornec->text().isEmpty() && (t == Qt::Key_Return || t == Qt::Key_Enter) && TFCadClie::AbrePesqFornecedor()) {
        const auto escolha = TFCadClie::AbrePesqFornecedor()();
        if (!escolha.first.empty()) {
            CodFornec->setText(ToQString(escolha.first));
            MostraFornec->setText(ToQString(escolha.second));
        } else {
            CodFornec->setFocus();
        }
    }
    if (CodFornec->text().isEmpty()) return true;
    // The same StrZero call is made in BtOkClick, so the code checked and the code imported have
    // one form.
    const std::string codigo = StrZero(FromQString(CodFornec->text()), 6);
    CodFornec->setText(ToQString(codigo));
    plat::db::Query q(con_);
    q.SetSQL("SELECT NOME FROM FORNECE WHERE CODFORNEC = :PCODFORNEC");
    q.ParamByName("PCODFORNEC").AsString(codigo);
    q.Open();
    if (q.Eof()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Fornecedor não cadastrado !");
        CodFornec->setFocus();
        return false;
    }
    // Also replaces the name brought by the search, so the text shown is the one read from
    // FORNECE.
    MostraFornec->setText(ToQString(plat::Trim(q.FieldByName("NOME").AsString())));
    return true;
}

void TFImportFornec::BtOkClick() {
    // Formatted again because a mouse click on BtOk does not go through FCodFornecExit2, which is
    // where the field itself is rewritten.
    cliente_.PImportaFornecedor(StrZero(FromQString(CodFornec->text()), 6));
    close();
}
