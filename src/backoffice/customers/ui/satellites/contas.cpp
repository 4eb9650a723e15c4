// Accounting accounts per branch ("Lista de Contas p/ Filiais"): one row per branch with the ledger
// account of the customer there, kept in COMPCLIENTE. Only while UsaContaPorFilial is on.
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/celulaguardada.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/fcadclie_comum.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

using cadclie::Celula;
using cadclie::SetCelula;

namespace {

// Found by object name inside the box; the result is null when there is no such child, hence the
// tests in the callers.
QTableWidget* GradeDeContas(QGroupBox* g) { return g->findChild<QTableWidget*>("GridContas"); }

// An account with an empty description and a missing account both return an empty text; only achou
// tells them apart.
std::string Descricao(plat::db::Connection& con, const std::string& conta, bool& achou) {
    plat::db::Query q(con);
    q.SetSQL("select DESCRICAO from ContaCt where CONTAREDU = :C");
    q.ParamByName("C").AsString(plat::Trim(conta));
    q.Open();
    achou = !q.Eof();
    return achou ? q.Fields(0).AsString() : std::string();
}

// The branches' rows, column 0 written, accounts empty.
void MontaLinhas(QTableWidget* g, plat::db::Connection& con) {
    g->clearContents();
    g->setRowCount(0);
    plat::db::Query f(con);
    f.SetSQL("Select Filiais.CodEmpresa, Filiais.NomeEmpresa From Filiais");
    for (f.Open(); !f.Eof(); f.Next()) {
        const int l = g->rowCount();
        g->setRowCount(l + 1);
        // The branch code must stay at the start of this text, because FilialDaLinha reads it back
        // from there. Code "01" and name "MATRIZ CENTRO" give "01 - MATRIZ CEN", the name being
        // cut to 10 characters.
        SetCelula(g, l, 0,
                  plat::Trim(plat::Trim(f.Fields(0).AsString()) + " - " + f.Fields(1).AsString().substr(0, 10)));
        SetCelula(g, l, 1, "");
        SetCelula(g, l, 2, "");
        // Enabled alone means neither editable nor selectable, so only the account column takes
        // typing. The cells are written first because item() returns null for a cell that was
        // never set.
        g->item(l, 0)->setFlags(Qt::ItemIsEnabled);
        g->item(l, 2)->setFlags(Qt::ItemIsEnabled);
    }
}

// Branches are matched by the first two characters of column 0: "01 - MATRIZ CEN" gives "01".
// Changing the label in MontaLinhas changes what is matched here and what is saved.
std::string FilialDaLinha(QTableWidget* g, int l) { return Celula(g, l, 0).substr(0, 2); }

QTableWidget* ListaDeContas(QGroupBox* g) { return g->findChild<QTableWidget*>("ListaContas"); }

// The chart of accounts into the lookup list, shown and focused.
void MostraLista(QTableWidget* lista, plat::db::Connection& con) {
    lista->clearContents();
    lista->setRowCount(0);
    plat::db::Query q(con);
    q.SetSQL("select CONTAREDU, CONTAANAL, DESCRICAO from ContaCt order by CONTAREDU");
    for (q.Open(); !q.Eof(); q.Next()) {
        const int l = lista->rowCount();
        lista->setRowCount(l + 1);
        // The column order matters: DevolveConta takes the account from column 0 and the
        // description from column 2.
        for (int c = 0; c < 3; ++c) SetCelula(lista, l, c, plat::Trim(q.Fields(c).AsString()));
    }
    // Makes the first account current, so Enter has an answer at once. With an empty chart the
    // current row is -1, which DevolveConta treats as nothing chosen.
    if (lista->rowCount() > 0) lista->setCurrentCell(0, 0);
    lista->show();
    lista->setFocus();
}

} // namespace

// Rebuilds one empty row per branch and then lays the customer's stored accounts over them, so a
// branch without an account still shows a row.
void TFCadClie::PCarregaContasPorFilial() {
    if (!UsaContaPorFilial) return;
    QTableWidget* g = GradeDeContas(gbContas);
    if (!g) return;
    btListarContas->show();
    btListarContas->setEnabled(true);
    MontaLinhas(g, con_);
    plat::db::Query q(con_);
    q.SetSQL("SELECT COMPCLIENTE.CODEMPRESA, COMPCLIENTE.CONTAREDU\nFROM COMPCLIENTE\nWHERE (CODCLIENTE = "
             ":PCODCLIENTE)\nORDER BY CODEMPRESA");
    q.ParamByName("PCODCLIENTE").AsString(Texto(CodCliente));
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string filial = plat::Trim(q.Fields(0).AsString());
        const std::string conta = plat::Trim(q.Fields(1).AsString());
        // The logged-on branch's account also goes to the CtCtBred field, whether or not the grid
        // has a row for that branch.
        if (filial == plat::Trim(CodEmpresaLogada)) SetTexto(CtCtBred, conta);
        bool achou = false;
        const std::string descricao = Descricao(con_, conta, achou);
        for (int l = 0; l < g->rowCount(); ++l) {
            if (FilialDaLinha(g, l) != filial.substr(0, 2)) continue;
            SetCelula(g, l, 1, conta);
            // An account no longer in the chart is still shown, with 25 question marks in place of
            // its description.
            SetCelula(g, l, 2, achou ? descricao : std::string(25, '?'));
            // Marked once the stored value is in the cell. GridContasEnter and
            // FValidaContasPorFilial rely on this mark to let an untouched account pass even if
            // the chart has lost it.
            plat::qt::MarcaGuardada(g->item(l, 1));
        }
    }
}

void TFCadClie::btListarContasClick() {
    QTableWidget* g = GradeDeContas(gbContas);
    if (!g) return;
    const bool inclusao = ModoCadastro == "I";
    // In mode "I" the rows are rebuilt at each opening and the logged-on branch's row is filled
    // from CtCtBred. In other modes, rows already there are kept, so the accounts loaded by
    // PCarregaContasPorFilial and their stored marks survive.
    if (inclusao || g->rowCount() == 0) {
        MontaLinhas(g, con_);
        if (!plat::Trim(Texto(CtCtBred)).empty())
            for (int l = 0; l < g->rowCount(); ++l)
                if (FilialDaLinha(g, l) == plat::Trim(CodEmpresaLogada).substr(0, 2)) {
                    SetCelula(g, l, 1, Texto(CtCtBred));
                    SetCelula(g, l, 2, FromQString(MostraContaContabil->currentText()));
                }
    }
    g->setColumnWidth(0, 100);
    g->setColumnWidth(1, 70);
    gbContas->show();
    btListarContas->hide();
    if (auto* b = gbContas->findChild<QPushButton*>("btLimparContas"))
        b->setEnabled(ModoCadastro == "I" || ModoCadastro == "A");
    // The grid opens for viewing in every mode, but its cells can be edited only in modes "I" and
    // "A".
    g->setEditTriggers(ModoCadastro == "I" || ModoCadastro == "A" ? QAbstractItemView::AllEditTriggers
                                                                  : QAbstractItemView::NoEditTriggers);
    if (g->rowCount() > 0) g->setCurrentCell(0, 1);
    g->setFocus();
}

// Returns true when Enter has been dealt with here. Column 2 opens the list, column 1 checks the
// account and moves on, and column 0 returns false. Outside modes "I" and "A", Enter in column 1
// is consumed with no effect.
bool TFCadClie::GridContasEnter() {
    QTableWidget* g = GradeDeContas(gbContas);
    if (!g || g->currentRow() < 0) return false;
    if (g->currentColumn() == 2) {
        GridContasDblClick();
        return true;
    }
    if (g->currentColumn() != 1) return false;
    if (ModoCadastro != "I" && ModoCadastro != "A") return true;
    const int l = g->currentRow();
    const std::string conta = plat::Trim(Celula(g, l, 1));
    // An empty account is no error: its description is cleared and the list opens for a choice.
    if (conta.empty()) {
        SetCelula(g, l, 2, "");
        if (QTableWidget* lista = ListaDeContas(gbContas)) MostraLista(lista, con_);
        return true;
    }
    bool achou = false;
    const std::string descricao = Descricao(con_, conta, achou);
    // The stored account, untouched, stays as it is even when the chart no longer has it.
    if (!achou && !plat::qt::Guardada(g->item(l, 1))) {
        plat::ShowMessage(plat::MsgKind::Warning, "Conta não cadastrada.", "Alerta");
        // One typed over a stored account is kept to be mended: emptied, the save would drop it.
        if (!plat::qt::VeioGuardada(g->item(l, 1))) {
            SetCelula(g, l, 1, "");
            SetCelula(g, l, 2, "");
        }
        return true;
    }
    // A stored account missing from the chart also gets this far; its question marks are then left
    // in place.
    if (achou) SetCelula(g, l, 2, descricao);
    // Goes down the account column; after the last row the focus passes to the close button.
    if (l + 1 < g->rowCount()) g->setCurrentCell(l + 1, 1);
    else if (auto* b = gbContas->findChild<QPushButton*>("btFecharContas")) b->setFocus();
    return true;
}

// Checks every filled account and stops at the first one refused. Empty rows pass, since a branch
// need not have an account. On refusal it climbs from the box to bring its tab page forward; a
// QTabWidget keeps its pages in an inner stack, so the tab widget is the page's grandparent.
bool TFCadClie::FValidaContasPorFilial() {
    if (!UsaContaPorFilial || (ModoCadastro != "I" && ModoCadastro != "A")) return true;
    QTableWidget* g = GradeDeContas(gbContas);
    if (!g) return true;
    for (int l = 0; l < g->rowCount(); ++l) {
        const std::string conta = plat::Trim(Celula(g, l, 1));
        if (conta.empty()) continue;
        // The account stored for the branch, untouched, is kept as stored (the chart may have lost
        // it since): only what the clerk typed is checked.
        if (plat::qt::Guardada(g->item(l, 1))) continue;
        bool achou = false;
        const std::string descricao = Descricao(con_, conta, achou);
        if (achou) {
            // Refreshes the description, which may still belong to an earlier account if the new
            // one was typed without pressing Enter.
            SetCelula(g, l, 2, descricao);
            continue;
        }
        plat::ShowMessage(plat::MsgKind::Warning, "Conta não cadastrada.", "Alerta");
        // A cell that came from the database keeps the refused text for correction; one that did
        // not is emptied.
        if (!plat::qt::VeioGuardada(g->item(l, 1))) {
            SetCelula(g, l, 1, "");
            SetCelula(g, l, 2, "");
        }
        // The list on view, on its page, the refused row current.
        for (QWidget* w = gbContas; w; w = w->parentWidget())
            if (auto* abas = w->parentWidget() ? qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()) : nullptr)
                if (abas->indexOf(w) >= 0) abas->setCurrentWidget(w);
        gbContas->show();
        btListarContas->hide();
        g->setCurrentCell(l, 1);
        g->setFocus();
        return false;
    }
    return true;
}

// Only the cells change here. CtCtBred follows when btFecharContasClick runs, and COMPCLIENTE when
// PGravaContasPorFilial does.
void TFCadClie::btLimparContasClick() {
    QTableWidget* g = GradeDeContas(gbContas);
    if (!g) return;
    for (int l = 0; l < g->rowCount(); ++l) {
        SetCelula(g, l, 1, "");
        SetCelula(g, l, 2, "");
    }
    if (g->rowCount() > 0) g->setCurrentCell(0, 1);
    g->setFocus();
}

void TFCadClie::btFecharContasClick() {
    QTableWidget* g = GradeDeContas(gbContas);
    gbContas->hide();
    if (UsaContaPorFilial) btListarContas->show();
    if (!g) return;
    // Copies the logged-on branch's account back to the main field, even when it is empty, so that
    // clearing the row also clears CtCtBred.
    for (int l = 0; l < g->rowCount(); ++l)
        if (FilialDaLinha(g, l) == plat::Trim(CodEmpresaLogada).substr(0, 2)) SetTexto(CtCtBred, Celula(g, l, 1));
    if (CtCtBred->isEnabled()) CtCtBred->setFocus();
}

// Replaces the customer's whole set: all of its rows are deleted, then one is inserted for each
// branch with an account. An account emptied in the grid is thus removed simply by not being
// inserted again. The accounts are not checked here; FValidaContasPorFilial does that.
void TFCadClie::PGravaContasPorFilial() {
    const std::string codigo = Texto(CodCliente);
    plat::db::Query d(con_);
    d.SetSQL("DELETE FROM COMPCLIENTE\nWHERE (CODCLIENTE = :PCODCLIENTE)");
    d.ParamByName("PCODCLIENTE").AsString(codigo);
    d.ExecSQL();
    plat::db::Query q(con_);
    // One statement serves all the inserts, so the three parameters are set again before each
    // ExecSQL.
    q.SetSQL("INSERT INTO COMPCLIENTE\n       ( CODEMPRESA,  CODCLIENTE,  CONTAREDU)\nVALUES (:CODEMPRESA, :CODCLIENTE, "
             ":CONTAREDU)");
    bool algum = false;
    if (QTableWidget* g = GradeDeContas(gbContas))
        for (int l = 0; l < g->rowCount(); ++l) {
            const std::string conta = plat::Trim(Celula(g, l, 1));
            if (conta.empty()) continue;
            q.ParamByName("CODEMPRESA").AsString(FilialDaLinha(g, l));
            q.ParamByName("CODCLIENTE").AsString(codigo);
            q.ParamByName("CONTAREDU").AsString(conta);
            q.ExecSQL();
            algum = true;
        }
    // When the grid gave no account, for instance because it has no rows, the one in CtCtBred is
    // saved for the logged-on branch. If that is blank too, the customer ends up with no rows in
    // COMPCLIENTE.
    if (!algum && !plat::Trim(Texto(CtCtBred)).empty()) {
        q.ParamByName("CODEMPRESA").AsString(plat::Trim(CodEmpresaLogada));
        q.ParamByName("CODCLIENTE").AsString(codigo);
        q.ParamByName("CONTAREDU").AsString(plat::Trim(Texto(CtCtBred)));
        q.ExecSQL();
    }
}

void TFCadClie::GridContasDblClick() {
    if (ModoCadastro != "I" && ModoCadastro != "A") return;
    if (QTableWidget* lista = ListaDeContas(gbContas)) MostraLista(lista, con_);
}

namespace {
// The list's answer goes into the grid's current row (empty when nothing was chosen); the list
// hides and the account column gets the focus.
void DevolveConta(QGroupBox* caixa, bool escolhida) {
    QTableWidget* lista = ListaDeContas(caixa);
    QTableWidget* g = GradeDeContas(caixa);
    if (!lista || !g) return;
    const int l = g->currentRow();
    const int escolha = lista->currentRow();
    // The grid's current row is the target, so it must not change while the list is open. With no
    // current row nothing is written, but the list still closes.
    if (l >= 0) {
        // A list row holding "123", "1.1.01", "CAIXA" writes "123" as the account and "CAIXA" as
        // the description; the middle column is only for reading.
        SetCelula(g, l, 1, escolhida && escolha >= 0 ? Celula(lista, escolha, 0) : std::string());
        SetCelula(g, l, 2, escolhida && escolha >= 0 ? Celula(lista, escolha, 2) : std::string());
        g->setCurrentCell(l, 1);
    }
    lista->hide();
    g->setFocus();
}
} // namespace

void TFCadClie::ListaContasDblClick() { DevolveConta(gbContas, true); }

bool TFCadClie::ListaContasKeyDown(int tecla) {
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        DevolveConta(gbContas, true);
        return true;
    }
    if (tecla == Qt::Key_Escape) {
        // Escape does more than close the list: passing false empties the account and description
        // of the current row, even if they were filled before.
        DevolveConta(gbContas, false);
        return true;
    }
    return false;
}
