#pragma once
// An editable grid of texts in the manner of the older screens' string grids: one fixed title row
// and at least one data row, cells addressed as (column, row) with data rows from 1. Typed
// characters can be upper-cased and "." turned into ","; some columns can refuse editing. Enter,
// Insert and Delete move, append and remove rows as the screen's hooks decide, and leaving the grid
// drops a trailing row without a first cell.
#include <QTableWidget>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace plat::qt {

class StringGrid : public QTableWidget {
public:
    StringGrid(const std::vector<std::string>& titulos, QWidget* parent = nullptr);

    // Rows as the original counts them: the title row plus the data rows.
    int RowCount() const { return rowCount() + 1; }
    int ColCount() const { return columnCount(); }
    // Row 0 is the title row.
    std::string Cells(int col, int row) const;
    void SetCells(int col, int row, const std::string& texto);
    int Col() const;
    int Row() const;  // 1 for the first data row
    void SetCurrent(int col, int row);

    // One empty data row.
    void Limpa();
    void AdicionaLinha();
    // Moves every following row up one (whole rows) and removes the last row when more than one
    // data row remains; a single row is emptied instead.
    void ExcluiLinha(int row);
    // Empties one data row.
    void LimpaLinha(int row);
    // The last data row holds nothing from its key cell on and another row remains: it goes.
    void RemoveUltimaVazia();

    // Rows read from storage: every cell of a filled row, as it is now, is marked as what is stored.
    // A check of the screen accepts a cell that still holds it, untouched, and never empties such a
    // row: what was stored is kept until the clerk changes it. The marks move with their rows
    // (Delete) and go with an emptied row or a cleared grid.
    void MarcaGuardadas();
    // The cell holds what storage gave it, unchanged since.
    bool Guardada(int col, int row) const;
    // The row came from storage, whatever the clerk changed in it since.
    bool LinhaGuardada(int row) const;

    // Typed characters upper-cased; "." read as ",".
    bool Maiusculas = true;
    bool PontoVirgula = false;
    std::set<int> SomenteLeitura;  // columns whose cells cannot be edited
    std::set<int> Saltadas;        // columns Enter skips
    // The cell that makes a row count as filled (a grid whose first column is a mark uses the next).
    int ColunaChave = 0;
    // Enter on the first cell of an empty last row leaves the grid for the next control (a grid of
    // optional rows on a form that Enter walks to its Ok); otherwise Enter stays in the grid.
    bool SaiPelaLinhaVazia = false;

    // Checks a cell (true: it passes; Enter goes on only then).
    std::function<bool(int col, int row)> ValidaCelula;
    // Asked before Delete removes a row (true: remove).
    std::function<bool(int row)> ConfirmaExclusao;
    // Where the focus lands when the grid is entered; nothing: stays.
    std::function<void()> AoEntrar;

    // The character as typed into a cell.
    static std::string NormalizaCaractere(const std::string& c, bool maiusculas, bool pontoVirgula);

    // The grid's own keys (also reachable from tests without an open editor).
    void TeclaEnter();
    void TeclaInsert();
    void TeclaDelete();

    // Refuses the read-only columns.
    using QTableWidget::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool dentro_ = false;
    QTableWidgetItem* Item(int col, int row) const;
};

} // namespace plat::qt
