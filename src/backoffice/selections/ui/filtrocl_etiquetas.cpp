// Labels from the customer selection (mode 3): the label list, its editing and the two ways of
// printing it (text labels of TABETQ file "1", configured layouts drawn in centimetres). The
// composing and drawing are the supplier selection's (etiquetasselecao.h).
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>

#include <map>

#include "core/bancotela.h"
#include "core/funcoes.h"
#include "core/ui/menuprin.h"
#include "platform/qt/teclas.h"
#include "platform/data/dataset.h"
#include "platform/data/lookup.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/qt/stringgrid.h"
#include "platform/report/canvascm.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "search-print/search/ui/radiogroup.h"
#include "backoffice/labels/configetiqueta.h"
#include "backoffice/labels/imprimiretiqueta.h"
#include "backoffice/selections/dmpesquisa.h"
#include "backoffice/selections/etiquetasselecao.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "backoffice/selections/ui/filtrocl_comum.h"
#include "backoffice/selections/ui/tabetqconfigclifor.h"

using plat::qt::FromQString;
using plat::qt::ToQString;
using filtrocl::Texto;

namespace {

// The register tables a text label may look a value up in (TABETQ.TABELA): the screen's own lists.
const char* const kTabelasEtiqueta[] = {"CIDADES", "ESTADOS", "CLASCLI", "CADSEGM", "PRACTRA", "VENDEND",
                                        "TRANSPT", "ROTAS",   "FILIAIS", "OPERADORASCEL", "FORPGTO", "CONDPAG"};

// The data module the screen creates lives as a child of the layout lookup bound to its list, so
// the lookup lets go of the list before it goes.
struct TModuloEtiquetas : QObject {
    // The parent given here is the layout lookup, so Qt destroys this holder, and the data module
    // inside it, together with that lookup.
    TModuloEtiquetas(QObject* pai, plat::db::Connection& con) : QObject(pai), dm(&con) {}
    TFDMPesquisa dm;
};

// What the label mode keeps for one screen between its steps: the print prompt's answer, the
// layout's field names, the composed label lines and the register tables already read. It stands
// outside the screen's class and is found through the screen's address. The module pointer does
// not own its object, which belongs to the lookup it was parented to.
struct TEstadoEtiquetas {
    TModuloEtiquetas* dm = nullptr;  // when the screen had to create the data module
    std::map<std::string, std::unique_ptr<plat::RowSet>> tabelas;
    std::string escolha;                                 // the print prompt's answer
    std::vector<std::string> campos;                     // the configured layout's field names
    std::vector<std::vector<std::string>> etiquetas;     // the configured labels' lines
};
// The map lives as long as the program, so an entry has to be erased when its screen goes.
// Otherwise a later screen created at the same address would inherit the old one's cached tables
// and pointers.
std::map<const TFFiltroCl*, std::unique_ptr<TEstadoEtiquetas>>& EstadosEtiquetas() {
    static std::map<const TFFiltroCl*, std::unique_ptr<TEstadoEtiquetas>> m;
    return m;
}
// The state is created at the first request, so no step has to set it up beforehand. The reference
// stays valid until the screen's entry is erased, because the map holds a pointer to the object.
TEstadoEtiquetas& EstadoEtiquetas(const TFFiltroCl* f) {
    auto& e = EstadosEtiquetas()[f];
    if (!e) e = std::make_unique<TEstadoEtiquetas>();
    return *e;
}

// The program-wide data module has precedence at each call; the screen's own one is created only
// when there is none, then reused. Callers ask through this function instead of keeping either of
// them beyond one method.
TFDMPesquisa& Modulo(TFFiltroCl* f) {
    if (FDMPesquisa) return *FDMPesquisa;
    TEstadoEtiquetas& e = EstadoEtiquetas(f);
    if (!e.dm) e.dm = new TModuloEtiquetas(f->MostraEtiqueta, f->Conexao());
    return e.dm->dm;
}

// Reads a whole register table at its first use and serves later lookups from memory. The copy is
// kept until the screen is destroyed, so changes made to the table in the meantime do not show in
// the labels. Null means an unknown name or a table that could not be read.
plat::RowSet* Tabela(TFFiltroCl* f, const std::string& nome) {
    const std::string n = plat::UpperCase(plat::Trim(nome));
    bool conhecida = false;
    for (const char* t : kTabelasEtiqueta) conhecida = conhecida || n == t;
    // The name is joined into the SQL text below, since a table name cannot be a bound parameter.
    // This match against the fixed list is what keeps other text out of the statement.
    if (!conhecida) return nullptr;
    TEstadoEtiquetas& e = EstadoEtiquetas(f);
    auto& rs = e.tabelas[n];
    if (!rs) {
        rs = std::make_unique<plat::RowSet>();
        try {
            plat::db::Query q(f->Conexao());
            q.SetSQL("SELECT * FROM " + n);
            q.Open();
            rs->LoadFromQuery(q);
        } catch (const std::exception&) {
            // A table an older database lacks: nothing to look up.
            rs.reset();
            // The variable rs is a reference into the entry erased here, so nothing may touch it
            // afterwards. With the entry gone, the next request tries to read the table again.
            e.tabelas.erase(n);
            return nullptr;
        }
    }
    // The cache keeps ownership; the caller only borrows the pointer.
    return rs.get();
}

// Passes the printer set-up the main menu's two report datasets when that menu exists, so both
// work on the same data.
bool ConfiguraRelatorio(TPrintFast& impressora, const std::string& nomeForm) {
    if (TMenuPrin* m = TMenuPrin::Instancia())
        return ConfiguraImpressora(impressora, nomeForm, m->RelatorP(), m->RlPadrao(), "", 0);
    // Without the main menu, two local datasets on the shared connection take their place. They
    // exist only until this call returns.
    plat::db::TSimpleDataSet relatorP(cnMirvano().Conexao()), rlPadrao(cnMirvano().Conexao());
    return ConfiguraImpressora(impressora, nomeForm, relatorP, rlPadrao, "", 0);
}

// The quantity column takes up to three digits.
class DelegadoQuantidade : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Builds on the standard editor and restricts it only when it turns out to be a line edit. The
    // pattern also accepts an empty cell, which PImprimeEtiquetas reads as zero copies.
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        QWidget* w = QStyledItemDelegate::createEditor(pai, o, i);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->setMaxLength(3);
            e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), e));
        }
        return w;
    }
};

// Double-click and Space on the label grid, Enter on the layout code: seen before the screen's
// own key handling.
class TTeclasEtiquetas : public QObject {
public:
    // Installed on the application, the filter sees the events of every widget, which is why
    // eventFilter compares the receiving object before acting. As a child of the screen it is
    // destroyed with it, and Qt then drops the filter.
    explicit TTeclasEtiquetas(TFFiltroCl* f) : QObject(f), f_(f) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        // Only what the user does: nothing else touches the screen (it may be going away).
        if (ev->type() != QEvent::MouseButtonDblClick && ev->type() != QEvent::KeyPress) return false;
        // The same screen also serves modes without labels; there the events go on untouched.
        if (f_->Tag() != TFFiltroCl::mdEtiquetas) return false;
        // Mouse events of a scrolling view arrive at its viewport, whereas key events arrive at
        // the grid itself. Hence the different objects compared here and for Space below.
        if (ev->type() == QEvent::MouseButtonDblClick && obj == f_->GridEtiq->viewport()) {
            f_->GridEtiqDblClick();
            return true;
        }
        // A double-click outside the label grid ends here, so the cast below is made on key events
        // only.
        if (ev->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(ev);
        if (obj == f_->GridEtiq && k->key() == Qt::Key_Space) {
            f_->GridEtiqDblClick();
            return true;
        }
        // A refused code swallows the key, so the focus stays where FValidaEtiqueta put it. With a
        // known or empty code the key goes on, and the screen's usual Enter or Tab handling moves
        // to the next field.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || plat::qt::TabAdiante(k)) &&
            (obj == f_->edtCodEtiqueta || obj == f_->MostraEtiqueta))
            return !f_->FValidaEtiqueta();
        return false;
    }

private:
    TFFiltroCl* f_;
};

// Counts from row 1 because row 0 is the title row. Only the mark matters here: a marked row
// counts even when its code is empty.
int ContaMarcados(plat::qt::StringGrid* g) {
    int n = 0;
    for (int r = 1; r < g->RowCount(); ++r)
        if (g->Cells(0, r) == "*") ++n;
    return n;
}

// Enter in the label grid: a typed code is read (unknown: the row is emptied), a row without code
// opens the customer search; then a new row is offered at the end.
void MarcaLinhaEtiqueta(TFFiltroCl& f, int coluna) {
    const int r = f.GridEtiq->Row();
    const std::string codigo = plat::Trim(f.GridEtiq->Cells(1, r));
    if (!codigo.empty()) {
        // The code is brought to eight places before the lookup, and that form is what goes back
        // into the cell when the customer is found.
        const std::string completo = StrZero(codigo, 8);
        plat::db::Query q(f.Conexao());
        q.SetSQL("Select * From Cliente Where CodCliente = :PCodCliente");
        q.ParamByName("PCodCliente").AsString(completo);
        q.Open();
        if (q.Eof()) {
            plat::ShowMessage(plat::MsgKind::Warning, "Cliente não cadastrado.");
            f.GridEtiq->LimpaLinha(r);
        } else {
            f.GridEtiq->SetCells(0, r, "*");
            f.GridEtiq->SetCells(1, r, completo);
            f.GridEtiq->SetCells(2, r, q.FieldByName("NOME").AsString());
            // The quantity survives only when Enter was pressed on the quantity column itself and
            // something is typed there. For example, Enter on a 5 in column 3 keeps the 5, while
            // Enter on the code column of the same row sets it back to 1.
            if (coluna != 3 || plat::Trim(f.GridEtiq->Cells(3, r)).empty()) f.GridEtiq->SetCells(3, r, "1");
        }
    } else {
        // An empty code from the search means nothing was chosen, and the row is then left as it
        // was.
        auto [escolhido, nome] = TFFiltroCl::PesquisaCliente()();
        if (!escolhido.empty()) {
            f.GridEtiq->SetCells(0, r, "*");
            f.GridEtiq->SetCells(1, r, escolhido);
            f.GridEtiq->SetCells(2, r, nome);
            f.GridEtiq->SetCells(3, r, "1");
        }
    }
    // A row is added only when the last one is in use. With rows 1 to 3 and row 3 still empty,
    // Enter on row 1 adds nothing and moves the cursor to row 3; with row 3 filled, row 4 is
    // created and takes the cursor.
    if (!plat::Trim(f.GridEtiq->Cells(1, f.GridEtiq->RowCount() - 1)).empty()) f.GridEtiq->AdicionaLinha();
    f.GridEtiq->SetCurrent(1, f.GridEtiq->RowCount() - 1);
    // The row offered for typing starts blank, including whatever had been typed beside an empty
    // code.
    f.GridEtiq->LimpaLinha(f.GridEtiq->RowCount() - 1);
    // The step may have marked a row or emptied a marked one, so the counter is taken from the
    // grid again instead of being adjusted.
    f.QuantMarcados = ContaMarcados(f.GridEtiq);
    f.edtQuantRegImp->setText(ToQString(std::to_string(f.QuantMarcados)));
}

} // namespace

void TFFiltroCl::ConectaEtiquetas() {
    // The signal comes from the QObject destructor, when the screen's own part is already gone.
    // The pointer therefore serves only as the key to erase and must not be used to reach a
    // member.
    connect(this, &QObject::destroyed, [this] { EstadosEtiquetas().erase(this); });
    TFDMPesquisa& dm = Modulo(this);
    try {
        // The list is opened before the lookup is bound to it. If opening fails, the binding is
        // skipped as well and the rest of the set-up still runs.
        dm.AbreConfigEtiqueta("C");
        MostraEtiqueta->SetBinding(plat::LookupBinding{&dm.cdsConfigEtiqueta, "CODETIQ", "NOME"});
    } catch (const std::exception&) {
        // No layouts table in an older database: the list stays empty.
    }
    // Qt emits activated for a choice made by the user and not for an index set from code. The box
    // thus follows the list here, while FValidaEtiqueta makes the list follow the box, without one
    // setting off the other.
    connect(MostraEtiqueta, &QComboBox::activated, this, [this] {
        const plat::Variant k = MostraEtiqueta->KeyValue();
        edtCodEtiqueta->setText(ToQString(k.IsNull() ? std::string() : k.AsString()));
    });
    // The mark changes through GridEtiqDblClick, which also keeps the counter, and the name comes
    // from the customer's record. Typing into either column would bypass that.
    GridEtiq->SomenteLeitura = {0, 2};
    // The mark's column as wide as its title "Marcar".
    const int marcar = GridEtiq->fontMetrics().horizontalAdvance("Marcar") + 12;
    for (const auto& [coluna, largura] : std::initializer_list<std::pair<int, int>>{{0, marcar}, {1, 78}, {2, 335}, {3, 56}})
        GridEtiq->setColumnWidth(coluna, largura);
    // A label row counts by its code: an unmarked row keeps its place.
    GridEtiq->ColunaChave = 1;
    // A Qt view does not take ownership of its delegate, so the grid is made its parent to have it
    // freed.
    GridEtiq->setItemDelegateForColumn(3, new DelegadoQuantidade(GridEtiq));
    GridEtiq->ValidaCelula = [this](int col, int row) {
        // Enter runs the row's own step and places the cursor itself.
        (void)row;
        MarcaLinhaEtiqueta(*this, col);
        return false;
    };
    // The answer false keeps the row. A row without code is refused without asking, which protects
    // the blank row offered for typing.
    GridEtiq->ConfirmaExclusao = [this](int row) {
        if (plat::Trim(GridEtiq->Cells(1, row)).empty()) return false;
        if (!plat::ConfirmDefaultNo("Confirma exclusão do item?")) return false;
        return true;
    };
    // The signal arrives after the row has left the model, so the recount no longer sees it. It
    // covers removals made by the user and by code alike.
    connect(GridEtiq->model(), &QAbstractItemModel::rowsRemoved, this, [this] {
        QuantMarcados = ContaMarcados(GridEtiq);
        edtQuantRegImp->setText(ToQString(std::to_string(QuantMarcados)));
    });
    // Nothing keeps the pointer: the object hands itself to the screen as a child and works
    // through the event filter alone.
    new TTeclasEtiquetas(this);
}

// Keeps the code box and the layout list on the same layout. An empty box counts as valid, so a
// caller that needs a layout has to find out by itself that there is none, as the print step does
// through the missing command.
bool TFFiltroCl::FValidaEtiqueta() {
    const std::string texto = Texto(edtCodEtiqueta);
    if (texto.empty()) return true;
    if (Modulo(this).existeEtiqueta(texto, "C")) {
        // The box and the list both receive the three-place form, which is the one the list's key
        // has to match.
        const std::string codigo = StrZero(texto, 3);
        edtCodEtiqueta->setText(ToQString(codigo));
        MostraEtiqueta->SetKeyValue(plat::Variant(codigo));
        return true;
    }
    plat::ShowMessage(plat::MsgKind::Warning, "Etiqueta não cadastrada.");
    // The box and the list are emptied together, so that neither goes on showing a layout the
    // other lacks. The false result tells the caller to stop.
    edtCodEtiqueta->clear();
    MostraEtiqueta->SetKeyValue(plat::Variant(std::string()));
    edtCodEtiqueta->setFocus();
    return false;
}

std::string TFFiltroCl::FFormataCep(const std::string& cep) { return etqselecao::FormataCep(cep); }

void TFFiltroCl::PConfiguraEtiqueta() {
    if (!FValidaEtiqueta()) return;
    // The code may be empty here, since FValidaEtiqueta lets an empty box pass.
    ExecutaTabEtqConfigCliFor(0, Texto(edtCodEtiqueta), &Conexao());
    // The layouts may have changed in the window just closed, so the list is opened again first
    // and the lookup refilled from it afterwards.
    Modulo(this).AbreConfigEtiqueta("C");
    MostraEtiqueta->Refill();
}

// ---- selection -------------------------------------------------------------------------------------

void TFFiltroCl::PSelecionaEtiquetas() {
    if (rgRelatorio->ItemIndex() == PosPersonalizado && !FValidaEtiqueta()) return;
    // A leftover "Exit" from an earlier run would end the loop below at its first record.
    MarcaCancela.clear();
    // Builds and opens the query that QrSelecao then hands over; the record count for the progress
    // bar depends on it being open.
    PMontaSelecao();
    plat::db::TSimpleDataSet& q = QrSelecao();
    GridEtiq->show();
    GridEtiq->Limpa();
    // Qt shows a bar with the range 0 to 0 as busy, so an empty selection still gets a range of
    // one.
    ProgressBar1->setRange(0, std::max(1, q.RecordCount()));
    ProgressBar1->setValue(0);
    const std::string inicio = FromQString(edtAniverInic->text()), fim = FromQString(edtAniverFim->text());
    // Only digits count, so a mask holding nothing but its separators is treated as blank.
    const bool testaAniversario = !plat::OnlyDigits(inicio).empty() || !plat::OnlyDigits(fim).empty();
    int linha = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        // Pending events are handled between records, which is how a cancel can set MarcaCancela
        // while the loop is running.
        ProcessaMensagens()();
        // Leaves at once, skipping the counter, the button texts and the page switch below.
        if (MarcaCancela == "Exit") return;
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        // The query filters birthdays only when both masks are filled, so this test is what
        // applies a single bound. With just a start of 10/05, a customer born on 09/05 is read
        // from the database but dropped here, as is one without a birth date.
        if (testaAniversario) {
            if (q.FieldByName("DT_NASCIMENTO").IsNull()) continue;
            if (!FAniversarioNoPeriodo(plat::DateToStr(q.FieldByName("DT_NASCIMENTO").AsDateTime()), inicio, fim))
                continue;
        }
        // Rises only for kept customers, so the grid has no gaps; the first one goes to row 1,
        // below the titles.
        ++linha;
        GridEtiq->SetCells(0, linha, "*");
        GridEtiq->SetCells(1, linha, q.FieldByName("CODCLIENTE").AsString());
        GridEtiq->SetCells(2, linha, q.FieldByName("NOME").AsString());
        GridEtiq->SetCells(3, linha, "1");
    }
    // The counter counts the rows the list kept.
    QuantMarcados = linha;
    edtQuantRegImp->setText(ToQString(std::to_string(QuantMarcados)));
    GridEtiq->RemoveUltimaVazia();
    edtTotalGeral->hide();
    lbTotalGeral->hide();
    BtImprimir->setText(ToQString("Imp. &Etiquetas"));
    PageControl1->setCurrentWidget(tsDocsSelecionados);
    chkTodosClientes->setChecked(true);
    // The button stays available only when the selection brought nothing, so that the filters can
    // be changed and run again.
    BtOk->setEnabled(linha == 0);
    ProgressBar1->setValue(0);
}

// ---- editing the list ------------------------------------------------------------------------------

void TFFiltroCl::GridEtiqDblClick() {
    const int r = GridEtiq->Row();
    // Row 0 holds the titles, and without a current row the number can also be below 1; neither
    // has a mark to switch.
    if (r < 1 || r >= GridEtiq->RowCount()) return;
    const bool marcado = GridEtiq->Cells(0, r) == "*";
    GridEtiq->SetCells(0, r, marcado ? "" : "*");
    // One row changed, so the counter moves by one instead of counting the grid again. The lower
    // limit keeps it from going below zero.
    QuantMarcados = std::max(0, QuantMarcados + (marcado ? -1 : 1));
    edtQuantRegImp->setText(ToQString(std::to_string(QuantMarcados)));
}

// ---- printing --------------------------------------------------------------------------------------

namespace {
// Before a print, every marked row's code is read as Enter reads it, however the clerk changed it
// (a click out of the cell leaves a new code beside the old name): a known code shows its own
// customer's name; an unknown one is named with its row, which is kept as it is and shown, and
// nothing is printed.
bool ConfereCodigosEtiqueta(TFFiltroCl& f) {
    // One query serves all the rows: it is closed, given the next code and opened again.
    plat::db::Query q(f.Conexao());
    q.SetSQL("Select Nome From Cliente Where CodCliente = :PCodCliente");
    for (int r = 1; r < f.GridEtiq->RowCount(); ++r) {
        const std::string codigo = plat::Trim(f.GridEtiq->Cells(1, r));
        // Unmarked rows and rows without code are not printed, so their content is not checked
        // either.
        if (f.GridEtiq->Cells(0, r) != "*" || codigo.empty()) continue;
        const std::string completo = StrZero(codigo, 8);
        q.Close();
        q.ParamByName("PCodCliente").AsString(completo);
        q.Open();
        if (q.Eof()) {
            // The page and the row are brought up before the message, so the user sees the row the
            // message speaks of.
            f.PageControl1->setCurrentWidget(f.tsDocsSelecionados);
            f.GridEtiq->SetCurrent(1, r);
            f.GridEtiq->setFocus();
            plat::ShowMessage(plat::MsgKind::Warning, "Cliente não cadastrado: código " + codigo + ", linha " +
                                                          std::to_string(r) + ". Corrija o código ou desmarque a linha.");
            return false;
        }
        // The print steps bind the cell's text as it stands, so after this check a marked code
        // must be in its eight-place form. Cells that already hold the right text are not written
        // again.
        if (f.GridEtiq->Cells(1, r) != completo) f.GridEtiq->SetCells(1, r, completo);
        const std::string nome = q.FieldByName("NOME").AsString();
        if (f.GridEtiq->Cells(2, r) != nome) f.GridEtiq->SetCells(2, r, nome);
    }
    return true;
}
} // namespace

void TFFiltroCl::PImprimirEtiquetasClick() {
    TEstadoEtiquetas& e = EstadoEtiquetas(this);
    // Runs before either way of printing, because both read the codes straight from the grid.
    if (!ConfereCodigosEtiqueta(*this)) return;
    if (rgRelatorio->ItemIndex() == PosPersonalizado) {
        TFDMPesquisa& dm = Modulo(this);
        const std::string codigo = Texto(edtCodEtiqueta);
        // The module is asked for the layout first, since the command is read from its
        // ConfigEtiquetaPesq right after.
        dm.contaCamposEtiqueta(codigo, "C");
        plat::RowSet& l = dm.ConfigEtiquetaPesq;
        const std::string comando =
            l.IsEmpty() || l.FieldIndex("COMANDO") < 0 ? std::string() : l.FieldByName("COMANDO").AsString();
        // Only the form the layout screen writes is run: anything else counts as not configured.
        if (plat::Trim(comando).empty() || !ComandoEtiquetaValido(Conexao(), comando, "C")) {
            PageControl1->setCurrentWidget(tsDadosCliente);
            edtCodEtiqueta->setFocus();
            plat::ShowMessage(plat::MsgKind::Warning, "A etiqueta deve ser configurada.");
            return;
        }
        // This step returns no result and shows its own messages, so the screen is cleared however
        // it ended.
        PEtiquetaPersonalizada();
        PLimpaTela();
        PageControl1->setCurrentWidget(tsDadosCliente);
        return;
    }
    // The answer is kept in the screen's state because PImprimeEtiquetas reads it from there: "C"
    // gives up, "V" turns the preview on and other answers print without it. The prompt therefore
    // has to come before that call.
    e.escolha = PerguntaImpressao()();
    if (e.escolha == "C") {
        PLimpaTela();
        show();
        return;
    }
    PImprimeEtiquetas();
}

void TFFiltroCl::PImprimeEtiquetas() {
    TEstadoEtiquetas& e = EstadoEtiquetas(this);
    // One record per label: each marked customer read anew, as many times as its quantity.
    plat::RowSet aux;
    const std::string inicio = FromQString(edtAniverInic->text()), fim = FromQString(edtAniverFim->text());
    // The period is tested again because a customer typed into the grid by hand did not pass
    // through the test made while the list was filled.
    const bool testaAniversario = !plat::OnlyDigits(inicio).empty() || !plat::OnlyDigits(fim).empty();
    plat::db::Query q(Conexao());
    q.SetSQL("Select * From Cliente Where CodCliente = :PCodCliente");
    // Turns true with the first customer that passes. Until then the record set has no fields, and
    // nothing may be appended to it or drawn from it.
    bool definido = false;
    for (int r = 1; r < GridEtiq->RowCount(); ++r) {
        const std::string codigo = plat::Trim(GridEtiq->Cells(1, r));
        if (GridEtiq->Cells(0, r) != "*" || codigo.empty()) continue;
        q.Close();
        q.ParamByName("PCodCliente").AsString(codigo);
        q.Open();
        // A customer deleted since the codes were checked is left out without a message.
        if (q.Eof()) continue;
        if (testaAniversario) {
            if (q.FieldByName("DT_NASCIMENTO").IsNull()) continue;
            if (!FAniversarioNoPeriodo(plat::DateToStr(q.FieldByName("DT_NASCIMENTO").AsDateTime()), inicio, fim))
                continue;
        }
        if (!definido) {
            std::vector<plat::FieldDef> defs;
            // The fields are copied from the open query under upper-case names and all as text, so
            // the label step looks them up and prints them without caring about their types.
            for (int i = 0; i < q.FieldCount(); ++i) defs.push_back({plat::UpperCase(q.Fields(i).Name()), plat::FieldType::String});
            aux.SetFields(defs);
            definido = true;
        }
        // A quantity that is not a number counts as zero, so the row gives no label. A 3 appends
        // three equal records, that is, three labels.
        const int copias = plat::StrToIntDef(plat::Trim(GridEtiq->Cells(3, r)), 0);
        for (int k = 0; k < copias; ++k) {
            aux.Append();
            // A null field is not written, so it stays as Append left it instead of receiving a
            // converted value.
            for (int i = 0; i < q.FieldCount(); ++i)
                if (!q.Fields(i).IsNull())
                    aux.Fields(i).AsString(q.Fields(i).AsString());
            aux.Post();
        }
    }
    const etqselecao::TLayoutTabEtq layout = etqselecao::LeTabEtq(Conexao(), "1");
    std::string motivo;
    // Checked before the printer is set up. A layout that does not fit gives its reason in motivo,
    // and the list stays on the screen because the clearing below is skipped.
    if (!etqselecao::CabeNaArea(layout, motivo)) {
        plat::ShowMessage(plat::MsgKind::Warning, motivo);
        return;
    }
    TPrintFast p;
    p.SetPreview(e.escolha == "V");
    p.SetPageHeader(false);
    p.PageWidth = etqselecao::LarguraPaginaTexto(layout);
    p.NomeRelatorio = "Etiquetas de Clientes";
    ConfiguraRelatorio(p, "FFiltroCl");
    if (definido) {
        // Unmarked rows were already left out above, so every record passed on counts as marked.
        std::vector<bool> marcados(static_cast<std::size_t>(aux.RecordCount()), true);
        etqselecao::ImprimeEtiquetasTexto(p, layout, aux, marcados, "CLIENTE",
                                          [this](const std::string& nome) { return Tabela(this, nome); });
    }
    // The report is closed even when no customer passed and nothing was drawn.
    p.finaliza();
    PLimpaTela();
    PageControl1->setCurrentWidget(tsDadosCliente);
}

void TFFiltroCl::PCamposEtiqueta() {
    TFDMPesquisa& dm = Modulo(this);
    plat::RowSet& l = dm.ConfigEtiquetaPesq;
    // Needs the layout's command already loaded in the module. The names go to the screen's state,
    // where PMontaEtiquetas and PEtiquetaPersonalizada read them; without a record or the COMANDO
    // field, an empty command is analysed.
    EstadoEtiquetas(this).campos = etqselecao::CamposDoComando(
        l.IsEmpty() || l.FieldIndex("COMANDO") < 0 ? std::string() : l.FieldByName("COMANDO").AsString());
}

void TFFiltroCl::PMontaEtiquetas() {
    TEstadoEtiquetas& e = EstadoEtiquetas(this);
    TFDMPesquisa& dm = Modulo(this);
    // Cleared before the checks, so a refused command leaves no labels from an earlier print.
    e.etiquetas.clear();
    plat::RowSet& l = dm.ConfigEtiquetaPesq;
    const std::string comando =
        l.IsEmpty() || l.FieldIndex("COMANDO") < 0 ? std::string() : l.FieldByName("COMANDO").AsString();
    if (!ComandoEtiquetaValido(Conexao(), comando, "C")) return;
    const etqselecao::TCamposEtiqueta config = etqselecao::CamposDoModulo(dm);
    // The number of lines comes from the field names, so PCamposEtiqueta has to run before this
    // method.
    const int linhas = etqselecao::ContaLinhas(e.campos, config);
    const std::string departamento = plat::Trim(FromQString(cbDepartamento->currentText()));
    // The condition appended below names the contacts table, so it may be added only to a command
    // that already uses that table; otherwise the statement would fail.
    const bool porDepartamento =
        !departamento.empty() && plat::UpperCase(comando).find("CLIENTECONTATOS") != std::string::npos;
    std::string sql = ComandoEtiquetaDoRegistro(comando, "C");
    // The condition is simply put at the end, which relies on the command ending inside its Where
    // clause.
    if (porDepartamento) sql += " AND (trim(clienteContatos.departamento) = :PDEPARTAMENTO)";
    for (int r = 1; r < GridEtiq->RowCount(); ++r) {
        const std::string codigo = plat::Trim(GridEtiq->Cells(1, r));
        if (GridEtiq->Cells(0, r) != "*" || codigo.empty()) continue;
        // A quantity that is not a number stops the labels with the conversion error.
        const int copias = plat::StrToInt(plat::Trim(GridEtiq->Cells(3, r)));
        plat::db::Query q(Conexao());
        q.SetSQL(sql);
        q.ParamByName("PCODIGO").AsString(codigo);
        if (porDepartamento) q.ParamByName("PDEPARTAMENTO").AsString(departamento);
        // Each record the command returns gives its own label, repeated by the quantity. Two
        // records for one customer with a quantity of 3 make 6 labels.
        for (q.Open(); !q.Eof(); q.Next()) {
            std::vector<std::string> valores;
            // A null becomes an empty text instead of being skipped, because values and field
            // names are matched by position.
            for (int i = 0; i < q.FieldCount(); ++i)
                valores.push_back(q.Fields(i).IsNull() ? std::string() : q.Fields(i).AsString());
            const std::vector<std::string> texto = etqselecao::MontaLinhas(e.campos, valores, config, linhas);
            for (int k = 0; k < copias; ++k) e.etiquetas.push_back(texto);
        }
    }
}

void TFFiltroCl::PEtiquetaPersonalizada() {
    TEstadoEtiquetas& e = EstadoEtiquetas(this);
    TFDMPesquisa& dm = Modulo(this);
    const std::string codigo = StrZero(Texto(edtCodEtiqueta), 3);
    etiquetas::TConfigEtiqueta layout;
    // Without a stored layout the method ends before anything is composed.
    if (!etiquetas::LeConfigEtiqueta(Conexao(), codigo, layout, "C")) return;
    // The order matters: the command is loaded, its field names are taken from it, and the
    // module's field settings are read before CamposDoModulo collects them.
    dm.contaCamposEtiqueta(codigo, "C");
    PCamposEtiqueta();
    dm.carregaCamposEtiqueta(codigo);
    const etqselecao::TCamposEtiqueta config = etqselecao::CamposDoModulo(dm);
    // Lines, columns and fields are held to the same limit, and this is settled before any
    // customer is read for composing.
    if (etqselecao::ContaLinhas(e.campos, config) > etqselecao::kLimiteAreaEtiqueta ||
        layout.coluna > etqselecao::kLimiteAreaEtiqueta ||
        static_cast<int>(e.campos.size()) > etqselecao::kLimiteAreaEtiqueta) {
        plat::ShowMessage(plat::MsgKind::Warning, etqselecao::kExcedeArea);
        return;
    }
    PMontaEtiquetas();
    // The measurements are checked before the canvas is touched, so a wrong layout draws nothing.
    const std::string erro = etqselecao::ValidaGeometria(layout, etqselecao::TOrigemEtiqueta::Clientes);
    if (!erro.empty()) {
        plat::ShowMessage(plat::MsgKind::Error, erro);
        return;
    }
    plat::report::TCanvasCm canvas;
    etqselecao::DesenhaEtiquetas(canvas, layout, e.campos, config, e.etiquetas);
    const plat::report::DisplayList lista = canvas.Take();
    // The finished drawing goes to whatever output is set; when none is set, it is dropped.
    if (TFImprimirEtiqueta::Saida()) TFImprimirEtiqueta::Saida()(lista);
}
