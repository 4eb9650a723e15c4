/*
 * Asks for one route in a modal dialog and hands the answer over through a global string. The
 * constructor loads the routes, clears the previous answer and ties the code box to the lookup, so
 * either one can be used. Ok and the forward keys pass through the same route check, which holds
 * the user on an unknown code. Each way of closing leaves its own answer in the global, which
 * Escolhe returns once the dialog is gone.
 */
#include "backoffice/sales-force/ui/ffiltravendedor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/bancotela.h"
#include "core/usorotina.h"
#include "platform/qt/teclas.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/registration/ui/controles.h"
#include "backoffice/sales-force/vendedores.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Kept outside the dialog because Escolhe reads it after deleting the object.
std::string RotaEscolhida;
TFFiltraVendedor* FFiltraVendedor = nullptr;

TFFiltraVendedor::TFFiltraVendedor(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      con_(conexao ? *conexao : DbMirvano().Conexao()) {
    FFiltraVendedor = this;
    setObjectName("FFiltraVendedor");
    setWindowTitle(ToQString("Filtra vendedores"));
    auto* raiz = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout();
    linha->addWidget(new QLabel(ToQString("Rota"), this));
    CodRota = new QLineEdit(this);
    CodRota->setObjectName("CodRota");
    CodRota->setMaxLength(5);
    linha->addWidget(CodRota);
    MostraRota = new TLookupBox(this);
    MostraRota->setObjectName("MostraRota");
    linha->addWidget(MostraRota, 1);
    raiz->addLayout(linha);
    auto* botoes = new QHBoxLayout();
    BtOk = new QPushButton(ToQString("&Ok"), this);
    BtOk->setObjectName("BtOk");
    BtCancelar = new QPushButton(ToQString("&Cancelar"), this);
    BtCancelar->setObjectName("BtCancelar");
    for (QPushButton* b : {BtOk, BtCancelar}) {
        // Without this, Enter in the code box could press a button through the dialog's default
        // handling.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    std::vector<std::pair<std::string, std::string>> rotas;
    plat::db::Query q(con_);
    q.SetSQL("select\n    CODROTA,\n    NOMEROTA\nfrom\n    ROTAS\norder by NOMEROTA");
    for (q.Open(); !q.Eof(); q.Next()) rotas.emplace_back(plat::Trim(q.Fields(0).AsString()), q.Fields(1).AsString());
    MostraRota->Preenche(rotas);
    // Closing the window from its title bar sets no answer, so this empty value is what the caller
    // then receives.
    RotaEscolhida.clear();
    // The two controls update each other. This does not loop, because QLineEdit does not emit
    // textChanged when the text stays the same.
    connect(CodRota, &QLineEdit::textChanged, this, [this] { MostraRota->SetChave(FromQString(CodRota->text())); });
    MostraRota->OnClick = [this] { CodRota->setText(ToQString(MostraRota->Chave())); };
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { BtCancelarClick(); });
    for (QWidget* w : {static_cast<QWidget*>(CodRota), static_cast<QWidget*>(MostraRota), static_cast<QWidget*>(BtOk),
                       static_cast<QWidget*>(BtCancelar)})
        w->installEventFilter(this);
}

TFFiltraVendedor::~TFFiltraVendedor() {
    // Only the registered instance clears the pointer, so destroying an older dialog does not
    // unregister a newer one.
    if (FFiltraVendedor == this) FFiltraVendedor = nullptr;
}

void TFFiltraVendedor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
}

// Blank passes and means no filter. Otherwise the code, possibly rewritten by RotaExiste, is shown
// before an unknown one is cleared.
bool TFFiltraVendedor::CodRotaExit2() {
    if (!CodRota->isEnabled() || plat::Trim(FromQString(CodRota->text())).empty()) return true;
    std::string codigo = FromQString(CodRota->text());
    const bool existe = vendedores::RotaExiste(con_, codigo);
    CodRota->setText(ToQString(codigo));
    if (existe) return true;
    plat::ShowMessage(plat::MsgKind::Warning, "Rota não cadastrada !");
    CodRota->clear();
    CodRota->setFocus();
    return false;
}

void TFFiltraVendedor::BtOkClick() {
    // A refused route keeps the dialog open and the answer unchanged.
    if (!CodRotaExit2()) return;
    RotaEscolhida = FromQString(CodRota->text());
    accept();
}

void TFFiltraVendedor::BtCancelarClick() {
    RotaEscolhida = "CANCELA";
    reject();
}

bool TFFiltraVendedor::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) ultimaTecla_ = 0;
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // Tab is handled here so that the check runs before the focus moves; returning true stops Qt
    // from moving it a second time.
    if (plat::qt::TabAdiante(k) && (obj == CodRota || obj == MostraRota)) {
        if (CodRotaExit2()) focusNextChild();
        return true;
    }
    switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ultimaTecla_ = 13;
            // Enter presses a focused button; on the other controls it checks the route and moves
            // forward like Tab.
            if (auto* b = qobject_cast<QPushButton*>(obj)) {
                b->click();
                return true;
            }
            if ((obj == CodRota || obj == MostraRota) && !CodRotaExit2()) return true;
            focusNextChild();
            return true;
        case Qt::Key_Escape:
            // Esc leaves no route: the listing goes on without a filter.
            RotaEscolhida.clear();
            reject();
            return true;
        case Qt::Key_Up:
            // While the list is open, Up belongs to it, so the key is passed on.
            if (MostraRota->Aberta()) return false;
            focusPreviousChild();
            return true;
        default: return QDialog::eventFilter(obj, event);
    }
}

std::string TFFiltraVendedor::Escolhe(QWidget* dono) {
    // An instance that already exists is used again, and deleted afterwards all the same. Its
    // destructor resets the pointer, so the next call builds a fresh dialog.
    auto* tela = FFiltraVendedor ? FFiltraVendedor : new TFFiltraVendedor(dono);
    tela->exec();
    delete tela;
    return RotaEscolhida;
}
