/*
 * Dialog that picks a customer by code and copies its data into the open supplier form, so that
 * the supplier need not be typed again. Keys pass through eventFilter, which runs CodClienteExit2
 * to look the code up or open the customer search, and BtOkClick then reads the customer again and
 * fills the form. The search and the lookup share their result through the globals CodClientePesq
 * and NomeClientePesq, which Ok empties before closing. The target form is reached through the
 * global FCdForne, and nothing is written to the database here.
 */
#include "backoffice/suppliers/ui/importcliente.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/usorotina.h"
#include "core/validacoes.h"
#include "platform/qt/teclas.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/search/pesqglobais.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/suppliers/ui/fcdforne.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Points to the dialog most recently created, or is null when that one has been destroyed.
TFImportCliente* FImportCliente = nullptr;

TFImportCliente::TFImportCliente(QWidget* parent, plat::db::Connection* conexao)
    : QDialog(parent), con_(conexao ? *conexao : DbMirvano().Conexao()) {
    FImportCliente = this;
    setObjectName("FImportCliente");
    setWindowTitle("Importar Clientes");
    // Qt deletes the dialog once it closes, so it must be created with new and not used by the
    // caller after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(ToQString("Código :"), this), 0, 0);
    CodCliente = new QLineEdit(this);
    CodCliente->setObjectName("CodCliente");
    CodCliente->setMaxLength(8);
    g->addWidget(CodCliente, 0, 1);
    g->addWidget(new QLabel(ToQString("Cliente :"), this), 1, 0);
    MostraCliente = new QLineEdit(this);
    MostraCliente->setObjectName("MostraCliente");
    MostraCliente->setEnabled(false);
    g->addWidget(MostraCliente, 1, 1);
    BtOk = new QPushButton("O&k", this);
    // Auto-default is turned off on both buttons so that QDialog does not press one of them on
    // Enter; eventFilter decides what Enter does.
    BtOk->setAutoDefault(false);
    BtCancelar = new QPushButton("&Cancelar", this);
    BtCancelar->setAutoDefault(false);
    g->addWidget(BtOk, 2, 0);
    g->addWidget(BtCancelar, 2, 1);
    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { reject(); });
    connect(CodCliente, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) MostraCliente->clear();
    });
    plat::qt::FiltraControlesDaTela(this, this);
}

TFImportCliente::~TFImportCliente() {
    // Cleared only if it still points here, so destroying an older dialog does not lose the
    // pointer to a newer one.
    if (FImportCliente == this) FImportCliente = nullptr;
}

void TFImportCliente::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraUsoRotina(FromQString(windowTitle()));
}

bool TFImportCliente::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) ultimaTecla_ = 0;
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(obj, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Tab checks a typed code as Enter does; the search an empty code opens is Enter's.
    if (plat::qt::TabAdiante(k) && obj == CodCliente && !CodCliente->text().trimmed().isEmpty()) {
        CodClienteExit2();
        if (CodCliente->hasFocus()) focusNextChild();
        return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        ultimaTecla_ = 13;
        if (obj == CodCliente) {
            CodClienteExit2();
            // If the lookup moved the focus elsewhere, Enter has done its work; going on would
            // skip a further control.
            if (!CodCliente->hasFocus()) return true;
        }
        // Enter presses a focused button and on other controls moves to the next one, which takes
        // the place of the default button.
        if (auto* b = qobject_cast<QPushButton*>(obj)) b->click();
        else focusNextChild();
        ultimaTecla_ = 0;
        return true;
    }
    return QDialog::eventFilter(obj, event);
}

// An empty code opens the customer search, whose choice comes back in the globals; a code that is
// filled, typed or chosen, is then normalised to eight positions and looked up. Leaving the search
// without a choice ends the method with the focus on the code and no message.
void TFImportCliente::CodClienteExit2() {
    ultimaTecla_ = 0;
    if (plat::Trim(FromQString(CodCliente->text())).empty()) {
        CodClientePesq.clear();
        NomeClientePesq.clear();
        if (TFCdForne::PesquisaCliente()) TFCdForne::PesquisaCliente()();
        if (!CodClientePesq.empty()) {
            CodCliente->setText(ToQString(CodClientePesq));
            MostraCliente->setText(ToQString(NomeClientePesq));
        } else {
            CodCliente->setFocus();
        }
        if (plat::Trim(FromQString(CodCliente->text())).empty()) return;
    }
    const std::string codigo = StrZero(FromQString(CodCliente->text()), 8);
    CodCliente->setText(ToQString(codigo));
    CodClientePesq = codigo;
    plat::db::Query q(con_);
    q.SetSQL("Select * From Cliente\nWhere CodCliente =:PCodCliente");
    q.ParamByName("PCodCliente").AsString(codigo);
    q.Open();
    if (q.Eof()) {
        plat::ShowMessage(plat::MsgKind::Warning, "Cliente não cadastrado !", "Alerta");
        CodCliente->setFocus();
        return;
    }
    NomeClientePesq = q.FieldByName("NOME").AsString();
    MostraCliente->setText(ToQString(NomeClientePesq));
}

// Works from the code in the field and queries the customer again, so it does not depend on
// CodClienteExit2 having run. Without an open supplier form nothing is copied, but the dialog
// still closes as accepted.
void TFImportCliente::BtOkClick() {
    const std::string codigo = StrZero(FromQString(CodCliente->text()), 8);
    plat::db::Query q(con_);
    q.SetSQL(" Select * from Cliente \n Where CodCliente = :PCodCliente");
    q.ParamByName("PCodCliente").AsString(codigo);
    q.Open();
    // Gives an empty string when there is no row, no such column or a null value, so the copies
    // below need no tests of their own.
    auto campo = [&q](const char* nome) {
        if (q.Eof()) return std::string();
        plat::db::Field* f = q.FindField(nome);
        return f && !f->IsNull() ? plat::Trim(f->AsString()) : std::string();
    };
    if (TFCdForne* t = FCdForne) {
        auto poe = [](QLineEdit* e, const std::string& v) { e->setText(ToQString(v)); };
        poe(t->CodCliente, campo("CODCLIENTE"));
        poe(t->MostraCliente, campo("NOME"));
        poe(t->Nome, campo("NOME"));
        poe(t->NomeFantasia, campo("NOMEFANTASIA"));
        poe(t->Endereco, campo("ENDERECO"));
        // The number and complement go with the street copied: left as they were, a second import
        // would give this customer's street the number of the customer imported before.
        poe(t->Numero, campo("NUMERO"));
        poe(t->Complemento, campo("COMPLEMENTO"));
        poe(t->Bairro, campo("BAIRRO"));
        t->Cep->SetValue(campo("CEP"));
        poe(t->Estado, campo("ESTADO"));
        // The customer's invoice address wins over the plain one.
        plat::db::Query c(con_);
        c.SetSQL(" Select EnderecoNfe, NumeroNfe, ComplementoNfe from CompClie \n Where CodCliente = :PCodCliente");
        c.ParamByName("PCodCliente").AsString(codigo);
        c.Open();
        if (!c.Eof()) {
            auto nfe = [&c](const char* nome) {
                plat::db::Field* f = c.FindField(nome);
                return f && !f->IsNull() ? plat::Trim(f->AsString()) : std::string();
            };
            // Each invoice field is decided separately and replaces the plain value only when it
            // is filled. If just ENDERECONFE is filled, the street changes while the number and
            // complement copied above remain.
            if (!nfe("ENDERECONFE").empty()) poe(t->Endereco, nfe("ENDERECONFE"));
            if (!nfe("NUMERONFE").empty()) poe(t->Numero, nfe("NUMERONFE"));
            if (!nfe("COMPLEMENTONFE").empty()) poe(t->Complemento, nfe("COMPLEMENTONFE"));
        }
        // The list is rebuilt for the customer's state before the city is selected, because
        // findData can only find a code already in the list. A code that is not there gives -1,
        // which leaves the list with no selection.
        t->MostraCidade->clear();
        {
            plat::db::Query ci(con_);
            ci.SetSQL("Select * From Cidades\nWhere Estado =:PEstado\nOrder By Cidade");
            ci.ParamByName("PEstado").AsString(campo("ESTADO"));
            for (ci.Open(); !ci.Eof(); ci.Next())
                t->MostraCidade->addItem(ToQString(ci.FieldByName("CIDADE").AsString()),
                                         ToQString(plat::Trim(ci.FieldByName("CODCIDADE").AsString())));
        }
        poe(t->CodCidade, campo("CODCIDADE"));
        t->MostraCidade->setCurrentIndex(t->MostraCidade->findData(ToQString(campo("CODCIDADE"))));
        poe(t->Fone, FormataTelefone(campo("FONE")));
        poe(t->Fax, FormataTelefone(campo("FAX")));
        poe(t->Celular, FormataTelefone(campo("CELULAR")));
        std::string cgc = campo("CGCCPF");
        // Only the digits are kept, since the mask set below supplies the punctuation.
        for (const char* s : {".", "-", "/"}) cgc = plat::StringReplace(cgc, s, "", plat::rfReplaceAll);
        const std::string pessoa = campo("PESSOA_FJ");
        poe(t->CodTipoPes, pessoa);
        // Anything other than "F", a blank included, is treated as a company in both the list and
        // the mask. The mask is set before the value so that the digits are laid out for the right
        // type.
        t->MostraTipoPes->setCurrentIndex(pessoa != "F" ? 1 : 0);
        t->CGCCPF->SetEditMask(pessoa != "F" ? "99.999.999/9999-99;0;_" : "999.999.999-99;0;_");
        t->CGCCPF->SetValue(plat::Trim(cgc));
        poe(t->InscEst, campo("INSCEST"));
        poe(t->Contato, campo("CONTATO"));
        poe(t->HomePage, campo("HOMEPAGE"));
        poe(t->EMail, campo("EMAIL"));
        // The supplier type has no counterpart among the fields copied, so the user is taken there
        // to fill it in.
        t->CodTipo->setFocus();
    }
    // Emptied so that the next screen using these globals does not take this customer for its own
    // choice.
    CodClientePesq.clear();
    NomeClientePesq.clear();
    accept();
}
