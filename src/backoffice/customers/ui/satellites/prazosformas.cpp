// The payment terms and forms a customer may use: the panel "Inclusão de Prazos e Formas de
// Pagamento" with one check list each; confirming rebuilds the two code lists the save writes.
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/customers/forpgto.h"
#include "backoffice/customers/ui/fcadclie.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

namespace {

// The lists are reached by object name, so the names set in MontaPainel and those looked up here
// must stay equal. Null means MontaPainel has not run yet.
QListWidget* ListaMarcavel(QWidget* tela, const char* nome) { return tela->findChild<QListWidget*>(nome); }

int Marcados(const QListWidget* l) {
    int n = 0;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->checkState() == Qt::Checked) ++n;
    return n;
}

// The panel's lists and buttons, made once inside the group box the screen lays out.
void MontaPainel(TFCadClie* tela) {
    QGroupBox* g = tela->GbPrazoForma;
    // An existing CheckListPr means the panel is already built; a second pass would add children
    // under the same names, which findChild could not tell apart.
    if (g->findChild<QListWidget*>("CheckListPr")) return;
    g->setTitle(ToQString("Inclusão de Prazos e Formas de Pagamento"));
    auto* l = new QGridLayout(g);
    auto* pr = new QListWidget(g);
    pr->setObjectName("CheckListPr");
    auto* fr = new QListWidget(g);
    fr->setObjectName("CheckListFr");
    l->addWidget(pr, 0, 0);
    l->addWidget(fr, 0, 1);
    auto* botoes = new QHBoxLayout();
    for (auto [nome, texto] : std::initializer_list<std::pair<const char*, const char*>>{
             {"BtLimpaPrFr", "Li&mpar"}, {"BtConfPrFr", "Con&firmar"}, {"BtCancelPrFr", "Cancelar"}}) {
        auto* b = new QPushButton(ToQString(texto), g);
        b->setObjectName(nome);
        // Every letter of "Cancelar" is another key of the screen on view beside the panel (Alt+A is
        // "&Alteração", which clerks know), so the panel's cancel is its Esc, named in the hint.
        if (std::string(nome) == "BtCancelPrFr") b->setToolTip(ToQString("Cancelar (Esc)"));
        // In a dialog an auto-default button answers Enter, so this keeps Enter in the lists from
        // pressing one.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    l->addLayout(botoes, 1, 0, 1, 2);
    // The panel starts hidden because BtIncPrazoFormaClick takes a visible one as already open and
    // would return before filling the lists.
    g->hide();
}

} // namespace

// Opens the panel with both lists read afresh from the tables and ticked from prazosLiberados_ and
// formasLiberadas_, so ticks abandoned by a cancel do not come back.
void TFCadClie::BtIncPrazoFormaClick() {
    MontaPainel(this);
    // Keeps the ticks not yet confirmed when the button is pressed with the panel open.
    if (GbPrazoForma->isVisible()) return;
    QListWidget* pr = ListaMarcavel(this, "CheckListPr");
    QListWidget* fr = ListaMarcavel(this, "CheckListFr");
    pr->clear();
    fr->clear();
    GbPrazoForma->show();
    GbPrazoForma->raise();
    const bool editando = ModoCadastro == "I" || ModoCadastro == "A";
    plat::db::Query q(con_);
    q.SetSQL("Select CondPag.CodPrazo, CondPag.Descricao, CondPag.Desativado From CondPag Where Condpag.Desativado = "
             "'N' Order By Descricao");
    for (q.Open(); !q.Eof(); q.Next()) {
        if (editando && plat::Trim(q.FieldByName("DESATIVADO").AsString()) == "S") continue;
        const std::string codigo = plat::Trim(q.FieldByName("CODPRAZO").AsString());
        // Giving the list as parent appends the item to it. The text must begin with the code,
        // because BtConfPrFrClick cuts the code back out of it.
        auto* i = new QListWidgetItem(ToQString(codigo + " - " + q.FieldByName("DESCRICAO").AsString()), pr);
        i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
        // With "001/005/" stored, term 005 is found at position 4 and ticked; term 007 gives npos
        // and stays clear.
        i->setCheckState(prazosLiberados_.find(codigo) != std::string::npos ? Qt::Checked : Qt::Unchecked);
    }
    plat::db::Query f(con_);
    f.SetSQL(std::string("select ") + forpgto::Codigo + ", " + forpgto::Descricao + " from ForPgto");
    for (f.Open(); !f.Eof(); f.Next()) {
        // Read by position, so the code must stay the first column of the select and the
        // description the second.
        const std::string codigo = plat::Trim(f.Fields(0).AsString());
        auto* i = new QListWidgetItem(ToQString(codigo + " - " + f.Fields(1).AsString()), fr);
        i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
        i->setCheckState(formasLiberadas_.find(codigo) != std::string::npos ? Qt::Checked : Qt::Unchecked);
    }
    if (pr->count() > 0) pr->setFocus();
    else if (fr->count() > 0) fr->setFocus();
    else GbPrazoForma->findChild<QPushButton*>("BtCancelPrFr")->setFocus();
}

void TFCadClie::CheckListClickCheck(bool prazos) {
    QListWidget* l = ListaMarcavel(this, prazos ? "CheckListPr" : "CheckListFr");
    if (!l) return;
    QListWidgetItem* atual = l->currentItem();
    // Consultations show the lists without letting them change.
    if (ModoCadastro == "C" || ModoCadastro == "P") {
        // The click has already flipped the box when this runs, so flipping the current item once
        // more restores it.
        if (atual) atual->setCheckState(atual->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return;
    }
    const int n = Marcados(l);
    // The count includes the tick just made: the 11th term or the 14th form brings the warning and
    // is unticked again, leaving 10 or 13.
    if ((prazos && n > 10) || (!prazos && n >= 14)) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "O número máximo de seleções foi excedido. Selecione até 10 prazos e até 13 formas.", "Alerta");
        if (atual) atual->setCheckState(Qt::Unchecked);
    }
}

void TFCadClie::BtConfPrFrClick() {
    // Joins the codes of the ticked items, each followed by "/". At width 3, "012 - 30 dias" gives
    // "012/", so terms need three-character codes and forms two. A list that does not exist gives
    // an empty string.
    auto lista = [this](const char* nome, std::size_t largura) {
        std::string r;
        QListWidget* l = ListaMarcavel(this, nome);
        for (int i = 0; l && i < l->count(); ++i)
            if (l->item(i)->checkState() == Qt::Checked) r += FromQString(l->item(i)->text()).substr(0, largura) + "/";
        return r;
    };
    prazosLiberados_ = lista("CheckListPr", 3);
    formasLiberadas_ = lista("CheckListFr", 2);
    GbPrazoForma->hide();
}

// Clears only the boxes; the stored code lists change on confirming.
void TFCadClie::BtLimpaPrFrClick() {
    for (const char* nome : {"CheckListPr", "CheckListFr"})
        if (QListWidget* l = ListaMarcavel(this, nome))
            for (int i = 0; i < l->count(); ++i) l->item(i)->setCheckState(Qt::Unchecked);
}

// The stored lists stay untouched, and the next opening ticks from them again.
void TFCadClie::BtCancelPrFrClick() { GbPrazoForma->hide(); }
