// The customer's contacts (tab "Contatos"): the grid from CLIENTECONTATOS, its keys and flags, the
// rows rewritten by the save and the main e-mail recorded after it.
#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QListWidget>
#include <QVBoxLayout>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/validacoes.h"
#include "platform/qt/celulaguardada.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/customers/regrasemail.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/fcadclie_comum.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using cadclie::Celula;
using cadclie::SetCelula;

namespace {

// Loads a customer's contacts into an editable grid and saves them by deleting the stored rows and
// inserting the named ones again. The flag columns depend on two session settings, so the code
// that loads, toggles or saves flags builds the same column map first. An event filter hands key
// presses to the form, and the boolean that comes back decides whether Qt still sees the key.
// Toggling a flag and leaving the e-mail cell share one address check. The main e-mail goes
// straight to the table, past the grid. The last function wires these handlers together with those
// for printing, export, payment terms and branch accounts.
const char* const kSemNome = "O nome do contato não pode ficar em branco.";

// Column of each flag in the grid, by layout; -1 when the layout has none.
struct TColunas {
    int nfe = -1, orcamento, pdv, boleto, os = -1;
    TColunas(bool documentoEletronico, bool ordemServico) {
        // Columns 0 to 4 hold text, so flags start at 5. With both settings on the map is nfe 5,
        // orcamento 6, pdv 7, boleto 8, os 9; with both off it is orcamento 5, pdv 6, boleto 7.
        // The order of these steps has to match the order of the titles in PMostraDadosContatos,
        // or flags land under the wrong heading.
        int c = 5;
        if (documentoEletronico) nfe = c++;
        orcamento = c++;
        pdv = c++;
        boleto = c++;
        if (ordemServico) os = c++;
    }
    // The lower bound is needed because an absent flag is -1, and so is the grid's current column
    // when no cell is current. Without it the two would compare equal and "no cell" would pass for
    // a flag.
    bool Flag(int coluna) const { return coluna >= 5 && (coluna == nfe || coluna == orcamento || coluna == pdv ||
                                                         coluna == boleto || coluna == os); }
};


// Flag cells are never typed.
void ProtegeFlags(QTableWidget* g, const TColunas& col, int linha) {
    for (int c = 5; c < g->columnCount(); ++c) {
        if (!col.Flag(c)) continue;
        // A cell of a freshly added row has no item yet, so one is created here for the flags to
        // be set on. The grid takes ownership of it.
        if (!g->item(linha, c)) g->setItem(linha, c, new QTableWidgetItem());
        // setFlags replaces the whole set, so leaving out the editable flag is what keeps the
        // editor closed. The cell stays selectable because toggling works on the current cell.
        g->item(linha, c)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        g->item(linha, c)->setTextAlignment(Qt::AlignCenter);
    }
}

// The grid's keys reach the contacts before the form's own handling.
class TFiltroContatos : public QObject {
public:
    // The form is also the QObject parent, so it deletes the filter and the raw pointer lives as
    // long as it is needed.
    explicit TFiltroContatos(TFCadClie* tela) : QObject(tela), tela_(tela) {}

protected:
    // Returning true stops the event before the grid gets it. One filter serves three tables and
    // tells them apart by object name, so renaming a table changes which branch its keys take.
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && obj->objectName() == "ListaContas")
            return tela_->ListaContasKeyDown(static_cast<QKeyEvent*>(e)->key()) || QObject::eventFilter(obj, e);
        if (e->type() == QEvent::KeyPress && obj->objectName() == "GridContas") {
            const int k = static_cast<QKeyEvent*>(e)->key();
            // Enter is swallowed when GridContasEnter reports it handled the key; otherwise it
            // goes on to the table's own handling.
            if ((k == Qt::Key_Return || k == Qt::Key_Enter) && tela_->GridContasEnter()) return true;
            if (k == Qt::Key_Escape) {
                tela_->btFecharContasClick();
                return true;
            }
            return QObject::eventFilter(obj, e);
        }
        // Key presses from the two account tables have returned by now, so what arrives here comes
        // from the contact grid.
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (tela_->GridContatosKeyDown(k)) return true;
        } else if (e->type() == QEvent::FocusOut && obj->objectName() == "GridContatos") {
            // Leaving the grid is observed and not consumed: control falls through to the base
            // filter, and the table still processes its own focus loss.
            tela_->GridContatosExit();
        }
        return QObject::eventFilter(obj, e);
    }

private:
    TFCadClie* tela_;
};

// How the contact grid draws and edits: every other row in the tooltip colours, a set flag ("*")
// as a ticked box in the middle of its cell, at most 50 characters in the name column.
class TDesenhoContatos : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        QWidget* w = QStyledItemDelegate::createEditor(pai, o, i);
        // The cast gives null for an editor that is not a line edit, which then stays unlimited.
        // The limit goes with the cut to 50 that PGravaContatos applies to the name.
        if (auto* e = qobject_cast<QLineEdit*>(w); e && i.column() == 0) e->setMaxLength(50);
        return w;
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        QStyleOptionViewItem op(o);
        initStyleOption(&op, i);
        // Rows 0, 2, 4 and so on are tinted. The fill comes before the base paint, which draws the
        // text over it.
        if (i.row() % 2 == 0) {
            p->fillRect(op.rect, op.palette.brush(QPalette::ToolTipBase));
            op.palette.setColor(QPalette::Text, op.palette.color(QPalette::ToolTipText));
            op.backgroundBrush = op.palette.brush(QPalette::ToolTipBase);
        }
        // A "*" typed in one of the five text columns stays plain text. From column 5 on, a cell
        // without the mark is painted normally and gets no box.
        if (i.column() < 5 || op.text != "*") {
            QStyledItemDelegate::paint(p, op, i);
            return;
        }
        op.text.clear();
        QStyledItemDelegate::paint(p, op, i);
        QStyleOptionButton marca;
        const int lado = 13;
        // Half of 13 in integer division is 6, so with the cell centre at x = 50 the box covers 44
        // to 56, six pixels on each side of the middle.
        marca.rect = QRect(op.rect.center().x() - lado / 2, op.rect.center().y() - lado / 2, lado, lado);
        marca.state = QStyle::State_Enabled | QStyle::State_On;
        // The style option may carry no widget; the application's style draws the box then.
        const QWidget* w = op.widget;
        (w ? w->style() : QApplication::style())->drawPrimitive(QStyle::PE_IndicatorCheckBox, &marca, p, w);
    }
};

} // namespace

// The trimmed address has to pass both rule sets, and the second is not consulted once the first
// refuses. The caller's text is left as it was.
bool TFCadClie::FEmailContatoValido(const std::string& texto) {
    const std::string t = plat::Trim(texto);
    return RegrasEmailValidas(t) && validacoes::validaEmail(t);
}

// Rebuilds the grid for the shown customer and keeps one blank row at the bottom for a new
// contact. Each record is written into the last row and another row is added under it, so two
// contacts take the row count from 1 to 2 to 3.
void TFCadClie::PMostraDadosContatos() {
    const TColunas col(docEletronico_, SessaoUtilizaOS);
    QStringList titulos = {"Nome Contato", "Telefone", "E-mail", "Departamento", "Fax"};
    if (docEletronico_) titulos << "Enviar Nfe";
    titulos << ToQString("Enviar Orçamento") << ToQString("Enviar PDV/Pré-Venda") << "Enviar Boleto";
    if (SessaoUtilizaOS) titulos << "Enviar O.S.";
    // Shrinking to one row further down keeps row 0, so its cells must be emptied here; otherwise
    // a customer without contacts would show the previous customer's first one.
    GridContatos->clearContents();
    GridContatos->setColumnCount(titulos.size());
    GridContatos->setHorizontalHeaderLabels(titulos);
    // Each column at least as wide as its title.
    for (int c = 0; c < GridContatos->columnCount(); ++c)
        GridContatos->setColumnWidth(c, std::max(GridContatos->columnWidth(c),
                                                 GridContatos->fontMetrics().horizontalAdvance(titulos[c]) + 12));
    GridContatos->setRowCount(1);
    plat::db::Query q(con_);
    q.SetSQL("Select * From ClienteContatos Where ClienteContatos.CodCliente = :PCodCliente");
    q.ParamByName("PCodCliente").AsString(Texto(CodCliente));
    // A column absent from the result and a null value both read as empty text, so the loop needs
    // no test per field.
    auto texto = [&q](const char* c) {
        plat::db::Field* f = q.FindField(c);
        return f && !f->IsNull() ? f->AsString() : std::string();
    };
    // The save writes some flags as S/N and others as 1/0, so both "S" and "1" count as set. Null,
    // an absent column or another value is an unset flag.
    auto marcado = [&q](const char* c) {
        plat::db::Field* f = q.FindField(c);
        if (!f || f->IsNull()) return false;
        return plat::Trim(f->AsString()) == "S" || plat::Trim(f->AsString()) == "1";
    };
    // Collects the pixel width of the longest e-mail, which sizes column 2 after the loop.
    int largura = 0;
    const QFontMetrics fm(GridContatos->font());
    for (q.Open(); !q.Eof(); q.Next()) {
        const int l = GridContatos->rowCount() - 1;
        std::string nome = texto("CONTATO");
        // The save stores the same name in both columns; NOME is read for rows where CONTATO is
        // empty.
        if (nome.empty()) nome = texto("NOME");
        SetCelula(GridContatos, l, 0, nome);
        // Phone and fax are formatted for display here and reduced to digits again when saved.
        SetCelula(GridContatos, l, 1, FormataTelefone(texto("TELEFONE")));
        SetCelula(GridContatos, l, 2, texto("EMAIL"));
        // An address stored before the address rule stays as stored until the clerk changes it.
        plat::qt::MarcaGuardada(GridContatos->item(l, 2));
        SetCelula(GridContatos, l, 3, texto("DEPARTAMENTO"));
        SetCelula(GridContatos, l, 4, FormataTelefone(texto("FAX")));
        if (col.nfe >= 0) SetCelula(GridContatos, l, col.nfe, marcado("ENVIAREMAILNFE") ? "*" : "");
        SetCelula(GridContatos, l, col.orcamento, marcado("ENVIAREMAILORCAMENTO") ? "*" : "");
        SetCelula(GridContatos, l, col.pdv, marcado("ENVIAREMAILPDV") ? "*" : "");
        SetCelula(GridContatos, l, col.boleto, marcado("ENVIAREMAILBOLETO") ? "*" : "");
        if (col.os >= 0) SetCelula(GridContatos, l, col.os, marcado("ENVIAREMAILOS") ? "*" : "");
        ProtegeFlags(GridContatos, col, l);
        largura = std::max(largura, fm.horizontalAdvance(ToQString(texto("EMAIL"))));
        // Index l is the row just filled, so l + 2 rows leaves exactly one blank row below it,
        // which the next pass fills.
        GridContatos->setRowCount(l + 2);
    }
    // The blank row at the end never went through the loop's protection, so its flag cells are
    // locked here.
    ProtegeFlags(GridContatos, col, GridContatos->rowCount() - 1);
    // This replaces the width derived from the title for the e-mail column: a longest address of
    // 180 pixels gives 200, and without any address the column gets 100.
    GridContatos->setColumnWidth(2, largura > 0 ? largura + 20 : 100);
}

// The row's address as the checks take it: a valid one, or a stored one untouched (emptied, the
// next Ok would store the contact without it). No address is none, stored or not.
bool TFCadClie::EmailAceito(int linha) const {
    const std::string email = Celula(GridContatos, linha, 2);
    if (plat::Trim(email).empty()) return false;
    return plat::qt::Guardada(GridContatos->item(linha, 2)) || FEmailContatoValido(email);
}

// Toggles the flag in the current cell. It reads the grid's current position and takes no cell
// from the signal, which is what lets the Space key call it too.
void TFCadClie::GridContatosDblClick() {
    if (ModoCadastro == "C") return;
    const TColunas col(docEletronico_, SessaoUtilizaOS);
    const int l = GridContatos->currentRow(), c = GridContatos->currentColumn();
    if (l < 0 || !col.Flag(c)) return;
    // Clearing a flag needs no checks; the name and e-mail tests below guard just the step that
    // sets one.
    if (!Celula(GridContatos, l, c).empty()) {
        SetCelula(GridContatos, l, c, "");
        return;
    }
    // The save skips rows without a name, so a flag set on such a row would be lost.
    if (plat::Trim(Celula(GridContatos, l, 0)).empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, kSemNome);
        GridContatos->setCurrentCell(l, 0);
        return;
    }
    if (!EmailAceito(l)) {
        plat::ShowMessage(plat::MsgKind::Warning, "E-mail inválido.");
        // The refused address is erased and its cell made current, so the clerk has to type it
        // again before the flag can be set.
        SetCelula(GridContatos, l, 2, "");
        GridContatos->setCurrentCell(l, 2);
        return;
    }
    SetCelula(GridContatos, l, c, "*");
}

// Returns true when the key is used up here, which makes the event filter stop it. Without a
// current row the key is left to the table.
bool TFCadClie::GridContatosKeyDown(int tecla) {
    const TColunas col(docEletronico_, SessaoUtilizaOS);
    const int l = GridContatos->currentRow(), c = GridContatos->currentColumn();
    if (l < 0) return false;
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        // The name is required whatever column Enter is pressed in, so a row cannot be walked
        // through with Enter while it is unnamed.
        if (plat::Trim(Celula(GridContatos, l, 0)).empty()) {
            plat::ShowMessage(plat::MsgKind::Warning, kSemNome);
            GridContatos->setCurrentCell(l, 0);
            return true;
        }
        // The address is checked when Enter leaves column 2. EmailAceito also refuses a blank
        // cell, so Enter on an empty e-mail warns and stays there.
        if (c == 2 && !EmailAceito(l)) {
            plat::ShowMessage(plat::MsgKind::Warning, "E-mail inválido.");
            SetCelula(GridContatos, l, 2, "");
            GridContatos->setCurrentCell(l, 2);
            return true;
        }
        // Enter steps one cell to the right until the last column. With 8 columns that covers 0 to
        // 6, and from column 7 the code below goes to the last row.
        if (c < GridContatos->columnCount() - 1) {
            GridContatos->setCurrentCell(l, c + 1);
            return true;
        }
        const int ultima = GridContatos->rowCount() - 1;
        // A row is added just when the last one has a name. With 3 rows and row 2 named, the count
        // becomes 4, row 3 is protected and the cursor goes there; if row 2 is blank it is reused.
        if (!plat::Trim(Celula(GridContatos, ultima, 0)).empty()) {
            GridContatos->setRowCount(ultima + 2);
            ProtegeFlags(GridContatos, col, ultima + 1);
        }
        GridContatos->setCurrentCell(GridContatos->rowCount() - 1, 0);
        return true;
    }
    if (tecla == Qt::Key_Escape) {
        // Escape is consumed in both cases, but PVoltaStatus runs just when the current row has a
        // name.
        if (!plat::Trim(Celula(GridContatos, l, 0)).empty()) PVoltaStatus();
        return true;
    }
    if (tecla == Qt::Key_Space && col.Flag(c)) {
        GridContatosDblClick();
        return true;
    }
    if (tecla == Qt::Key_Delete) {
        // Access levels "1" and "2" may not delete: the key is swallowed without a question, so
        // the table does not act on it either.
        const std::string nivel = NivelAcesso();
        if (nivel == "1" || nivel == "2") return true;
        if (!plat::ConfirmDefaultNo("Deseja excluir este contato?", "Confirmação")) return true;
        // The last remaining row is emptied and kept, so the grid still has a row to type in. The
        // deletion touches the grid alone; the table changes when PGravaContatos runs.
        if (GridContatos->rowCount() > 1) {
            GridContatos->removeRow(l);
        } else {
            for (int k = 0; k < GridContatos->columnCount(); ++k) SetCelula(GridContatos, 0, k, "");
        }
        return true;
    }
    return false;
}

void TFCadClie::GridContatosExit() {
    const int l = GridContatos->currentRow(), c = GridContatos->currentColumn();
    // Columns 1 and 4 are phone and fax. A number left half-formatted in the current cell is put
    // into display form on the way out.
    if (l >= 0 && (c == 1 || c == 4)) SetCelula(GridContatos, l, c, FormataTelefone(Celula(GridContatos, l, c)));
    // The last key tells leaving by Tab from leaving by mouse. A disabled or hidden button is
    // passed over, since it could not take the focus.
    if (UltimaTecla() == Qt::Key_Tab && BtOk->isEnabled() && BtOk->isVisible()) BtOk->setFocus();
}

// Replaces the customer's stored contacts with what the grid holds. It opens no transaction and
// catches nothing, so keeping the delete and the inserts together is up to the caller.
void TFCadClie::PGravaContatos() {
    const TColunas col(docEletronico_, SessaoUtilizaOS);
    const std::string codigo = Texto(CodCliente);
    plat::db::Query d(con_);
    d.SetSQL("Delete From ClienteContatos Where CodCliente = :CodCliente ");
    d.ParamByName("CodCliente").AsString(codigo);
    d.ExecSQL();
    // One statement is reused for each row, so every parameter must be set or cleared on each
    // pass; one left alone could carry over the previous row's value.
    plat::db::Query q(con_);
    q.SetSQL("insert into ClienteContatos (CodCliente, Sequencia, Contato, Nome, Telefone, EMail, Departamento, Fax, "
             "EnviarEmailNFe, EnviarEmailOrcamento, EnviarEmailPDV, EnviarEmailBoleto, EnviarEmailOS) values "
             "(:CodCliente, :Sequencia, :Contato, :Contato, :Telefone, :EMail, :Departamento, :Fax, :EnviarEmailNFe, "
             ":EnviarEmailOrcamento, :EnviarEmailPDV, :EnviarEmailBoleto, :EnviarEmailOS)");
    auto sn = [](bool b) { return std::string(b ? "S" : "N"); };
    // Counts saved rows and not grid rows: with a name in rows 0 and 2 and row 1 blank, the stored
    // sequence is 1 and 2.
    int sequencia = 0;
    for (int l = 0; l < GridContatos->rowCount(); ++l) {
        const std::string nome = Celula(GridContatos, l, 0);
        if (plat::Trim(nome).empty()) continue;
        // The test for a negative column covers flags the layout does not have.
        auto flag = [&](int c) { return c >= 0 && !Celula(GridContatos, l, c).empty(); };
        q.ParamByName("CodCliente").AsString(codigo);
        q.ParamByName("Sequencia").AsInteger(++sequencia);
        q.ParamByName("Contato").AsString(nome.substr(0, 50));
        q.ParamByName("Telefone").AsString(SomenteNumeros(Celula(GridContatos, l, 1)));
        q.ParamByName("EMail").AsString(Celula(GridContatos, l, 2));
        q.ParamByName("Departamento").AsString(Celula(GridContatos, l, 3));
        q.ParamByName("Fax").AsString(SomenteNumeros(Celula(GridContatos, l, 4)));
        // Cleared first so that a layout without this column stores null, which stays distinct
        // from the "N" of a flag left unset.
        q.ParamByName("EnviarEmailNFe").Clear();
        if (col.nfe >= 0) q.ParamByName("EnviarEmailNFe").AsString(sn(flag(col.nfe)));
        q.ParamByName("EnviarEmailOrcamento").AsString(sn(flag(col.orcamento)));
        q.ParamByName("EnviarEmailPDV").AsString(sn(flag(col.pdv)));
        // The boleto and O.S. flags are stored as 1/0, the other three as S/N. The loader's
        // marcado accepts both forms, so a change here must keep to one of them.
        q.ParamByName("EnviarEmailBoleto").AsInteger(flag(col.boleto) ? 1 : 0);
        q.ParamByName("EnviarEmailOS").Clear();
        if (col.os >= 0) q.ParamByName("EnviarEmailOS").AsInteger(flag(col.os) ? 1 : 0);
        q.ExecSQL();
    }
}

// Updates the customer's main e-mail contact, or inserts it when there is none. It runs after
// PGravaContatos, whose delete would otherwise remove the row written here. The whole body is
// guarded, so a failure shows a warning and the caller carries on.
void TFCadClie::PGravaEmailPrincipal() {
    try {
        plat::db::Connection& con = TConexao::get().getConexao();
        const std::string codigo = cadclie::CodigoCompleto(CodCliente);
        bool existe = false;
        // The search is made in mode "A" alone; in any other mode the row is inserted without
        // looking for an existing one.
        if (ModoCadastro == "A") {
            plat::db::Query s(con);
            // The pattern starts at MAIL so that both "Email Principal" and "E-mail principal"
            // match after Upper. The update uses the same condition and so changes each matching
            // row.
            s.SetSQL(" Select * from ClienteContatos Where CodCliente = :PCodCliente "
                     "and Upper(Contato) like '%MAIL PRINCIPAL%'");
            s.ParamByName("PCodCliente").AsString(codigo);
            s.Open();
            existe = !s.Eof();
        }
        plat::db::Query q(con);
        if (existe) {
            q.SetSQL(" Update ClienteContatos Set CodCliente = :PCodCliente, Contato = :PContato, Nome = :PContato, "
                     "Email = :PEmail, EnviarEmailNFe = :PEnviarEmailNFe, EnviarEmailOrcamento = :PEnviarEmailOrcamento, "
                     "EnviarEmailPDV = :PEnviarEmailPDV, EnviarEmailBoleto = :PEnviarEmailBoleto, "
                     "EnviarEmailOS = :EnviarEmailOS Where CodCliente = :PCodCliente "
                     "and Upper(Contato) like '%MAIL PRINCIPAL%'");
        } else {
            // The table keys its rows by a sequence per customer: the next one.
            q.SetSQL(" Insert Into ClienteContatos (CodCliente, Sequencia, Contato, Nome, Email, EnviarEmailNFe, "
                     "EnviarEmailOrcamento, EnviarEmailPDV, EnviarEmailBoleto, EnviarEmailOS) Values (:PCodCliente, "
                     "(select coalesce(max(Sequencia), 0) + 1 from ClienteContatos where CodCliente = :PCodCliente), "
                     ":PContato, :PContato, :PEmail, :PEnviarEmailNFe, :PEnviarEmailOrcamento, :PEnviarEmailPDV, "
                     ":PEnviarEmailBoleto, :EnviarEmailOS)");
        }
        // Update and insert use the same parameter names, so one block of bindings serves both.
        // For an insert after sequences 1 to 3 the subquery gives 4, and coalesce makes it 1 for a
        // customer without rows.
        q.ParamByName("PCodCliente").AsString(codigo);
        // This text has to keep matching the pattern searched for above, or the next edit would
        // insert a second main contact.
        q.ParamByName("PContato").AsString("Email Principal");
        q.ParamByName("PEmail").AsString(plat::Trim(Texto(EMail)));
        q.ParamByName("PEnviarEmailNFe").AsString("S");
        q.ParamByName("PEnviarEmailOrcamento").AsString("S");
        q.ParamByName("PEnviarEmailPDV").AsString("S");
        q.ParamByName("PEnviarEmailBoleto").AsInteger(1);
        q.ParamByName("EnviarEmailOS").AsInteger(SessaoUtilizaOS ? 1 : 0);
        q.ExecSQL();
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          std::string("Ocorreu um erro durante a gravação do email principal.\r") + e.what());
    }
}

// Connects the buttons and grids of the form's side panels. It must run once per form: a second
// call would connect the handlers again and each click would act twice.
void TFCadClie::PLigaSatelites() {
    PLigaOftalmologico();
    connect(BtImprimir, &QPushButton::clicked, this, [this] { BtImprimirClick(); });
    connect(btExportar, &QPushButton::clicked, this, [this] { btExportarClick(); });
    // Whether the export shows is decided once the screen is built (PProvaExportacaoRemota).
    connect(BtAnterior, &QPushButton::clicked, this, [this] { BtAnteriorClick(); });
    connect(BtProximo, &QPushButton::clicked, this, [this] { BtProximoClick(); });
    connect(GridContatos, &QTableWidget::cellDoubleClicked, this, [this] { GridContatosDblClick(); });
    // The terms-and-forms panel: its button beside the payment term, its lists and buttons.
    if (auto* grade = MostraPrazo->parentWidget() ? qobject_cast<QGridLayout*>(MostraPrazo->parentWidget()->layout())
                                                  : nullptr) {
        auto* b = new QPushButton(ToQString("Co&nd. e Formas de Pag."), MostraPrazo->parentWidget());
        b->setObjectName("BtIncPrazoForma");
        // In a dialog an auto-default button can be triggered by Enter, which this screen uses to
        // move between cells.
        b->setAutoDefault(false);
        int linha = 0, coluna = 0, linhas = 0, colunas = 0;
        // Asks the layout for the row of the payment term so that the new button lands beside it
        // even if the rows are rearranged.
        grade->getItemPosition(grade->indexOf(MostraPrazo), &linha, &coluna, &linhas, &colunas);
        grade->addWidget(b, linha, 8);
        connect(b, &QPushButton::clicked, this, [this] { BtIncPrazoFormaClick(); });
    }
    BtIncPrazoFormaClick();  // builds the panel's lists and buttons
    // The call above is also the button's click handler, so the panel is put out of sight again
    // until the user asks for it.
    GbPrazoForma->hide();
    if (auto* b = GbPrazoForma->findChild<QPushButton*>("BtConfPrFr"))
        connect(b, &QPushButton::clicked, this, [this] { BtConfPrFrClick(); });
    if (auto* b = GbPrazoForma->findChild<QPushButton*>("BtLimpaPrFr"))
        connect(b, &QPushButton::clicked, this, [this] { BtLimpaPrFrClick(); });
    if (auto* b = GbPrazoForma->findChild<QPushButton*>("BtCancelPrFr"))
        connect(b, &QPushButton::clicked, this, [this] { BtCancelPrFrClick(); });
    // The lambda copies l and prazos because both are loop variables that are gone when the signal
    // fires.
    for (bool prazos : {true, false})
        if (auto* l = GbPrazoForma->findChild<QListWidget*>(prazos ? "CheckListPr" : "CheckListFr"))
            connect(l, &QListWidget::itemChanged, this, [this, l, prazos](QListWidgetItem* i) {
                if (revendoMarcas_) return;
                // Any mark that CheckListClickCheck changes emits itemChanged again; the flag
                // makes those nested calls return at once.
                revendoMarcas_ = true;
                // CheckListClickCheck is told which list changed but not which item, so the
                // changed item is made current first.
                l->setCurrentItem(i);
                CheckListClickCheck(prazos);
                revendoMarcas_ = false;
            });
    // The accounts per branch: the grid and its two buttons inside gbContas.
    if (!gbContas->findChild<QTableWidget*>("GridContas")) {
        gbContas->setTitle("Lista de Contas p/ Filiais");
        auto* l = new QVBoxLayout(gbContas);
        auto* g = new QTableWidget(0, 3, gbContas);
        // The event filter and the findChild lookups find the table by this name, as they do
        // "ListaContas" below.
        g->setObjectName("GridContas");
        g->setHorizontalHeaderLabels({"Filial", "Conta", ToQString("Descrição")});
        l->addWidget(g);
        auto* lista = new QTableWidget(0, 3, gbContas);
        lista->setObjectName("ListaContas");
        lista->setHorizontalHeaderLabels({"Conta", ToQString("Analítica"), ToQString("Descrição")});
        lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
        lista->setSelectionBehavior(QAbstractItemView::SelectRows);
        lista->hide();
        l->addWidget(lista);
        connect(g, &QTableWidget::cellDoubleClicked, this, [this] { GridContasDblClick(); });
        connect(lista, &QTableWidget::cellDoubleClicked, this, [this] { ListaContasDblClick(); });
        auto* botoes = new QHBoxLayout();
        // The names given here are the ones looked up just below to connect the clicks, so both
        // places must change together.
        for (auto [nome, texto] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"btLimparContas", "Limpar Lista"}, {"btFecharContas", "Fechar Lista de Contas"}}) {
            auto* b = new QPushButton(ToQString(texto), gbContas);
            b->setObjectName(nome);
            b->setAutoDefault(false);
            botoes->addWidget(b);
        }
        l->addLayout(botoes);
        connect(gbContas->findChild<QPushButton*>("btLimparContas"), &QPushButton::clicked, this,
                [this] { btLimparContasClick(); });
        connect(gbContas->findChild<QPushButton*>("btFecharContas"), &QPushButton::clicked, this,
                [this] { btFecharContasClick(); });
        connect(btListarContas, &QPushButton::clicked, this, [this] { btListarContasClick(); });
        btListarContas->setText("F12 - Incluir Cta. nas Filiais");
    }
    // Installed after the form's own filter, so it sees the grid's keys first.
    GridContatos->setItemDelegate(new TDesenhoContatos(GridContatos));
    // Starting widths. Loading contacts later widens a column that is narrower than its title and
    // sizes the e-mail column by its content.
    GridContatos->setColumnWidth(0, 268);
    GridContatos->setColumnWidth(1, 90);
    GridContatos->setColumnWidth(2, 163);
    GridContatos->setColumnWidth(3, 225);
    auto* filtro = new TFiltroContatos(this);
    GridContatos->installEventFilter(filtro);
    // The account tables are looked up after the block that creates them; moved above it, these
    // lines would find nothing and the keys would go unfiltered.
    if (auto* g = gbContas->findChild<QTableWidget*>("GridContas")) g->installEventFilter(filtro);
    if (auto* l = gbContas->findChild<QTableWidget*>("ListaContas")) l->installEventFilter(filtro);
}
