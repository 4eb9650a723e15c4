/*
 * Edits the commission of each network level for one code, as an amount or a percentage. PPrepara
 * fixes the number of levels, builds a row of boxes for each and then loads the saved values;
 * PExecuta does this and shows the dialog. Ok reads the boxes back and writes the levels in one
 * transaction. The boxes are not kept in fields but found by object name, so the names given at
 * creation and those used in the searches must agree.
 */
#include "backoffice/sales-force/ui/fnetworkmarketing.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "core/bancotela.h"
#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/ui/numedit.h"
#include "backoffice/sales-force/vendedores.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {
// Gives 3 as "03" and 10 as "10", so the last two characters of a box's name always hold its
// level.
std::string DoisDigitos(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
} // namespace

TFNetworkMarketing::TFNetworkMarketing(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), con_(conexao ? *conexao : cnMirvano().Conexao()) {
    setObjectName("FNetworkMarketing");
    setWindowTitle(ToQString("Comissões"));
    pnlNiveis = new QGroupBox(this);
    pnlNiveis->setObjectName("pnlNiveis");
    pnlNiveis->move(0, 0);
    auto* r = new QLabel(ToQString("R$"), pnlNiveis);
    r->move(90, 5);
    auto* p = new QLabel(ToQString("%"), pnlNiveis);
    p->move(170, 5);
    btnOk = new QPushButton(ToQString("&Ok"), this);
    btnOk->setObjectName("btnOk");
    btnCancelar = new QPushButton(ToQString("&Cancelar"), this);
    btnCancelar->setObjectName("btnCancelar");
    for (QPushButton* b : {btnOk, btnCancelar}) b->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

void TFNetworkMarketing::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
}

TNumEdit* TFNetworkMarketing::Valor(int nivel) const {
    // Gives null when no row was created for the level, which PCarregaComissoes relies on.
    return findChild<TNumEdit*>(ToQString("Valor" + DoisDigitos(nivel)));
}

TNumEdit* TFNetworkMarketing::Percentual(int nivel) const {
    return findChild<TNumEdit*>(ToQString("Percentual" + DoisDigitos(nivel)));
}

void TFNetworkMarketing::PCriaNiveis() {
    // Rows are 25 pixels apart. With three levels the last row starts at 75, the group is 103
    // high, the dialog 168, and the buttons sit at 133.
    for (int i = 1; i <= niveis_; ++i) {
        const std::string nn = DoisDigitos(i);
        auto* l = new QLabel(ToQString("Nível " + nn), pnlNiveis);
        l->setObjectName(ToQString("Nivel" + nn));
        l->move(7, i * 25 + 5);
        auto caixa = [this, i](const std::string& nome, int esquerda) {
            auto* e = new TNumEdit(pnlNiveis);
            e->setObjectName(ToQString(nome));
            e->setGeometry(esquerda, i * 25, 77, 21);
            e->installEventFilter(this);
            return e;
        };
        TNumEdit* valor = caixa("Valor" + nn, 57);
        TNumEdit* percentual = caixa("Percentual" + nn, 137);
        // Typing one field of a level clears the other (values loaded from the table do not).
        connect(valor, &QLineEdit::textEdited, this, [this, valor] {
            // The level is read back from the name: "Valor07" gives 7, which leads to
            // "Percentual07".
            const std::string n = FromQString(valor->objectName());
            if (TNumEdit* o = Percentual(std::stoi(n.substr(n.size() - 2)))) o->SetValue(0);
        });
        connect(percentual, &QLineEdit::textEdited, this, [this, percentual] {
            const std::string n = FromQString(percentual->objectName());
            if (TNumEdit* o = Valor(std::stoi(n.substr(n.size() - 2)))) o->SetValue(0);
        });
    }
    pnlNiveis->setFixedSize(230, niveis_ * 25 + 28);
    setFixedSize(230, niveis_ * 25 + 93);
    btnOk->move(70, height() - 35);
    btnCancelar->move(150, height() - 35);
}

void TFNetworkMarketing::PCarregaComissoes() {
    for (const vendedores::TNivel& n : vendedores::LeNiveis(con_, codigo_)) {
        TNumEdit* v = Valor(n.nivel);
        TNumEdit* p = Percentual(n.nivel);
        // Saved levels above the number now in use have no boxes and are skipped.
        if (!v || !p) continue;
        v->SetValue(n.valor);
        p->SetValue(n.percentual);
    }
}

void TFNetworkMarketing::PPrepara(int niveis, const std::string& codigo) {
    // Keeps the count between 1 and 10: 0 becomes 1 and 15 becomes 10.
    niveis_ = niveis < 1 ? 1 : (niveis > 10 ? 10 : niveis);
    codigo_ = codigo.substr(0, 4);
    // The boxes must exist before values are loaded, since loading finds them by name. Call
    // PPrepara once per dialog: a second call would add another set of boxes with the same names.
    PCriaNiveis();
    PCarregaComissoes();
}

void TFNetworkMarketing::PExecuta(int niveis, const std::string& codigo) {
    PPrepara(niveis, codigo);
    exec();
}

// With a blank code nothing is written, but the dialog still closes as accepted. If writing fails,
// the transaction is rolled back and accept is not reached, so the typed values stay on the
// screen.
void TFNetworkMarketing::btnOkClick() {
    try {
        con_.StartTransaction(1);
        if (!plat::Trim(codigo_).empty()) {
            std::vector<vendedores::TNivel> niveis;
            // The boxes are used without a null test because PCriaNiveis made one pair for each
            // level up to niveis_.
            for (int i = 1; i <= niveis_; ++i) niveis.push_back({i, Valor(i)->Value(), Percentual(i)->Value()});
            vendedores::GravaNiveis(con_, codigo_, niveis);
        }
        con_.Commit(1);
        accept();
    } catch (const std::exception&) {
        con_.Rollback(1);
        plat::ShowMessage(plat::MsgKind::Error, "Ocorreu um erro ao gravar as comissões!");
    }
}

bool TFNetworkMarketing::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        switch (k->key()) {
            case Qt::Key_Return:
            // Enter moves to the next box instead of confirming, so a value can be typed level by
            // level.
            case Qt::Key_Enter: focusNextChild(); return true;
            case Qt::Key_Up: focusPreviousChild(); return true;
            case Qt::Key_Escape: reject(); return true;
            default: break;
        }
        // Digits, comma, Backspace only.
        const QString t = k->text();
        // Keys without printable text, such as Backspace and Tab, pass through. A letter, a space,
        // a point or a minus sign is swallowed.
        if (!t.isEmpty() && t[0].isPrint() && !t[0].isDigit() && t[0] != ',') return true;
    }
    return QDialog::eventFilter(obj, event);
}
