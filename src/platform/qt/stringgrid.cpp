/*
 * A text grid addressed by column and row, where row 0 is the titles and data starts at row 1;
 * Item, Cells and SetCells convert to Qt's rows. Delegado normalises what is typed and turns Enter
 * in an editor into a commit and a close hint, which closeEditor passes on to TeclaEnter, the same
 * method Enter reaches outside an editor. TeclaEnter walks the cells and adds rows while the key
 * column is filled. dentro_ remembers that the focus is inside, so opening and closing an editor
 * is not taken for leaving and entering.
 */
#include "platform/qt/stringgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include "platform/qt/celulaguardada.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"

namespace plat::qt {

namespace {

// The cell editor: what is typed is normalised as the grid asks.
class Delegado : public QStyledItemDelegate {
public:
    explicit Delegado(StringGrid* grade) : QStyledItemDelegate(grade), grade_(grade) {}
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        auto* e = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(pai, opcao, indice));
        if (!e) return nullptr;
        StringGrid* g = grade_;
        // textEdited comes only from the user's typing, so the setText below does not call this
        // again.
        QObject::connect(e, &QLineEdit::textEdited, e, [e, g](const QString& t) {
            std::string novo;
            // Windows-1252 has one byte per character, so going char by char splits none. With
            // both options on, "a.5" becomes "A,5".
            for (char c : FromQString(t)) novo += StringGrid::NormalizaCaractere(std::string(1, c), g->Maiusculas, g->PontoVirgula);
            const QString q = ToQString(novo);
            // Text that needs no change is left alone, as setText would clear the editor's undo
            // history.
            if (q == t) return;
            // setText sends the cursor to the end; without this, typing in the middle of a text
            // would jump.
            const int p = e->cursorPosition();
            e->setText(q);
            e->setCursorPosition(p);
        });
        return e;
    }
    // Enter in a cell is the grid's, at once: the cell is committed and the grid moves on (to the
    // next cell, or out of an empty last row). Left to the toolkit, the commit would come a turn
    // later, after the key had gone on to the form around the grid and moved the focus out of it.
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            auto* editor = qobject_cast<QLineEdit*>(objeto);
            if (editor && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
                // The commit goes first, while the editor still holds the text. The hint then
                // tells StringGrid::closeEditor that Enter closed it.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(objeto, evento);
    }

private:
    StringGrid* grade_;
};

} // namespace

StringGrid::StringGrid(const std::vector<std::string>& titulos, QWidget* parent) : QTableWidget(parent) {
    setColumnCount(static_cast<int>(titulos.size()));
    QStringList t;
    for (const auto& s : titulos) t << ToQString(s);
    setHorizontalHeaderLabels(t);
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(false);
    setItemDelegate(new Delegado(this));
    // Last, because the cell it makes current needs the columns to exist.
    Limpa();
}

std::string StringGrid::NormalizaCaractere(const std::string& c, bool maiusculas, bool pontoVirgula) {
    if (pontoVirgula && c == ".") return ",";
    return maiusculas ? plat::UpperCase(c) : c;
}

// Null stands for a position outside the grid and also for a cell never written, so callers must
// test it.
QTableWidgetItem* StringGrid::Item(int col, int row) const {
    if (row < 1 || row > rowCount() || col < 0 || col >= columnCount()) return nullptr;
    return item(row - 1, col);
}

std::string StringGrid::Cells(int col, int row) const {
    if (row == 0) {
        auto* h = horizontalHeaderItem(col);
        return h ? FromQString(h->text()) : std::string();
    }
    auto* i = Item(col, row);
    return i ? FromQString(i->text()) : std::string();
}

void StringGrid::SetCells(int col, int row, const std::string& texto) {
    if (row == 0) {
        if (auto* h = horizontalHeaderItem(col)) h->setText(ToQString(texto));
        return;
    }
    // Rows grow on demand but columns do not: writing to row 5 of a one-row grid adds four rows,
    // while an unknown column is ignored.
    if (row < 1 || col < 0 || col >= columnCount()) return;
    while (rowCount() < row) insertRow(rowCount());
    auto* i = item(row - 1, col);
    if (!i) {
        i = new QTableWidgetItem();
        setItem(row - 1, col, i);
    }
    i->setText(ToQString(texto));
}

// With no current cell, Col and Row answer column 0 and row 1.
int StringGrid::Col() const { return std::max(0, currentColumn()); }
int StringGrid::Row() const { return std::max(0, currentRow()) + 1; }

void StringGrid::SetCurrent(int col, int row) {
    if (row < 1) row = 1;
    if (row > rowCount()) row = rowCount();
    setCurrentCell(row - 1, col);
}

void StringGrid::Limpa() {
    // Going through 0 rows discards the old items with their data; a single empty row is then
    // ready for typing.
    setRowCount(0);
    setRowCount(1);
    setCurrentCell(0, 0);
}

void StringGrid::AdicionaLinha() { insertRow(rowCount()); }

void StringGrid::LimpaLinha(int row) {
    for (int c = 0; c < columnCount(); ++c)
        if (auto* i = Item(c, row)) {
            DesmarcaGuardada(i);
            SetCells(c, row, "");
        }
}

void StringGrid::ExcluiLinha(int row) {
    if (row < 1 || row > rowCount()) return;
    // The contents move up and the last row goes: deleting row 2 of 3 copies row 3 over it and
    // removes row 3. Only the text and the kPapelGuardado value travel.
    for (int r = row; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            // Creates the item if the cell had none, which the setData below relies on.
            SetCells(c, r, Cells(c, r + 1));
            const auto* de = Item(c, r + 1);
            Item(c, r)->setData(kPapelGuardado, de ? de->data(kPapelGuardado) : QVariant());
        }
    // The grid keeps at least one row, so a lone row is emptied instead of removed.
    if (rowCount() > 1) removeRow(rowCount() - 1);
    else LimpaLinha(1);
}

void StringGrid::MarcaGuardadas() {
    for (int r = 1; r <= rowCount(); ++r) {
        // A row without a key is not marked.
        if (plat::Trim(Cells(ColunaChave, r)).empty()) continue;
        for (int c = 0; c < columnCount(); ++c) {
            // Writing back the same text looks idle, but it creates the item of a cell never
            // written, so there is one to mark.
            SetCells(c, r, Cells(c, r));
            MarcaGuardada(Item(c, r));
        }
    }
}

bool StringGrid::Guardada(int col, int row) const { return plat::qt::Guardada(Item(col, row)); }

bool StringGrid::LinhaGuardada(int row) const {
    for (int c = 0; c < columnCount(); ++c)
        if (VeioGuardada(Item(c, row))) return true;
    return false;
}

void StringGrid::RemoveUltimaVazia() {
    if (rowCount() <= 1) return;
    // A row that still shows something past its empty key (a stored row whose code the clerk
    // emptied) stays on view for the screen's check to name: it never goes without a word.
    for (int c = ColunaChave; c < columnCount(); ++c)
        if (!plat::Trim(Cells(c, rowCount())).empty()) return;
    removeRow(rowCount() - 1);
}

bool StringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Refuses every way of opening an editor on these columns; SetCells can still write to them.
    if (index.isValid() && SomenteLeitura.count(index.column())) return false;
    return QTableWidget::edit(index, trigger, event);
}

void StringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Enter in a cell: the text is committed, then the grid's own Enter runs.
    const bool enter = hint == QAbstractItemDelegate::SubmitModelCache;
    // The base class gets NoHint after Enter, so that choosing the next cell is left to TeclaEnter
    // alone.
    QTableWidget::closeEditor(editor, enter ? QAbstractItemDelegate::NoHint : hint);
    if (enter) TeclaEnter();
}

void StringGrid::TeclaEnter() {
    const int col = Col(), row = Row();
    // Only the first column of an entirely blank last row lets Enter out of the grid;
    // focusOutEvent then has that row removed.
    if (SaiPelaLinhaVazia && col == 0 && row == rowCount()) {
        bool vazia = true;
        for (int c = 0; c < columnCount(); ++c)
            if (!plat::Trim(Cells(c, row)).empty()) vazia = false;
        if (vazia) {
            focusNextChild();
            return;
        }
    }
    // A refusal keeps the cursor on the cell.
    if (ValidaCelula && !ValidaCelula(col, row)) return;
    int prox = col + 1;
    while (prox < columnCount() && Saltadas.count(prox)) ++prox;
    if (prox < columnCount()) {
        SetCurrent(prox, Row());
        return;
    }
    // Past the last column, a row with a blank key does not lead to a new one: the cursor stays.
    if (plat::Trim(Cells(ColunaChave, Row())).empty()) return;
    // The row must exist before the move, since SetCurrent would pull a number past the end back
    // to the last row.
    if (Row() >= rowCount()) AdicionaLinha();
    SetCurrent(0, Row() + 1);
}

void StringGrid::TeclaInsert() {
    // Insert works at the end of the grid, not at the current row, and reuses a last row whose key
    // is blank.
    if (!plat::Trim(Cells(ColunaChave, rowCount())).empty()) AdicionaLinha();
    SetCurrent(0, rowCount());
}

void StringGrid::TeclaDelete() {
    const int row = Row();
    bool vazia = true;
    for (int c = 0; c < columnCount(); ++c)
        if (!plat::Trim(Cells(c, row)).empty()) vazia = false;
    // The blank last row is the place for new entries: there is nothing to delete or to ask about.
    if (row == rowCount() && vazia) return;
    if (ConfirmaExclusao && !ConfirmaExclusao(row)) return;
    ExcluiLinha(row);
    // After deleting row 5 of 5 the cursor goes to row 4; elsewhere it stays on the number, now
    // held by the next row.
    SetCurrent(Col(), std::min(row, rowCount()));
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (state() != EditingState) {
                TeclaEnter();
                return;
            }
            break;
        case Qt::Key_Insert: TeclaInsert(); return;
        case Qt::Key_Delete:
            // Ctrl+Delete ends here: it deletes no row and does not reach the base class.
            if (event->modifiers() & Qt::ControlModifier) return;
            TeclaDelete();
            return;
        default: break;
    }
    QTableWidget::keyPressEvent(event);
}

void StringGrid::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    // Focus coming back from the cell editor finds dentro_ still set, so AoEntrar runs only on a
    // real entry.
    const bool vindoDeFora = !dentro_;
    dentro_ = true;
    if (vindoDeFora && AoEntrar) AoEntrar();
}

void StringGrid::focusOutEvent(QFocusEvent* event) {
    QTableWidget::focusOutEvent(event);
    // The cell editor is part of the grid.
    QWidget* novo = QApplication::focusWidget();
    // The application already names the new focus widget here. When there is none, the grid counts
    // as left.
    if (novo && (novo == this || isAncestorOf(novo))) return;
    dentro_ = false;
    RemoveUltimaVazia();
}

} // namespace plat::qt
