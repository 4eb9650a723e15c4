#pragma once
// Qt views over a row set: a table model with captions, widths, display masks and alignment;
// a grid helper that keeps a QTableView's current row and the row set's in step and sorts by a
// clicked title; a combo box on a lookup binding. Screen code only.
#include <QAbstractTableModel>
#include <QComboBox>

#include <functional>
#include <string>
#include <vector>

#include "platform/data/lookup.h"
#include "platform/data/rowset.h"

class QTableView;

namespace plat::qt {

struct GridColumn {
    std::string field;
    std::string caption{};  // empty: the field name
    int width = 0;        // pixels; 0 leaves Qt's
    std::string mask{};     // numbers: FormatFloat mask; dates: FormatDateTime pattern
    Qt::Alignment alignment = {};  // empty: numbers right, the rest left
    bool hidden = false;
};

class RowSetModel : public QAbstractTableModel {
public:
    // No columns: one per field.
    RowSetModel(RowSet& rows, std::vector<GridColumn> columns = {}, QObject* parent = nullptr);
    ~RowSetModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    RowSet& Rows() { return rows_; }
    const std::vector<GridColumn>& Columns() const { return columns_; }
    // The text a cell shows (Windows-1252).
    std::string CellText(int row, int column) const;
    // Called with the row set's new current row (0-based) when it moves.
    std::function<void(int)> onCurrentChanged;
    // The cell-paint hook: asked first for every role of a cell (row 0-based over the visible
    // rows); an invalid answer leaves the cell as the model shows it (colours: BackgroundRole,
    // ForegroundRole; pictures: DecorationRole).
    std::function<QVariant(int row, int column, int role)> cellHook;
    // Captions can change after the grid is built (free-field and price titles).
    void SetCaption(int column, const std::string& caption);

private:
    RowSet& rows_;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldIndex_;
    int listener_ = 0;
};

// The width a column needs for its title, in the bold of a chosen row's header.
int LarguraDoTitulo(const QTableView& view, const QString& titulo);
// The width a column needs for a cell's text.
int LarguraDoTexto(const QTableView& view, const QString& texto);
// Grows every column on view to its widest text (the title too, when the header is shown); a
// designed width that already holds it stays. For grids of short texts a clerk must read whole
// (dates, codes, names of a few letters).
void ColunasCabemOTexto(QTableView& view);

// Wires a QTableView to a model: widths, hidden columns, whole-row selection, the current row in
// step both ways, and (when `sortable`) a click on a title orders the row set by that column
// (index named after the field), a second click on the same title descending (the field's name
// with "_INV").
class GridHelper {
public:
    GridHelper(QTableView& view, RowSetModel& model, bool sortable = false);
    ~GridHelper();
    GridHelper(const GridHelper&) = delete;
    GridHelper& operator=(const GridHelper&) = delete;

    void SortBy(int column, bool descending);

private:
    QTableView& view_;
    RowSetModel& model_;
    bool syncing_ = false;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
    void SyncViewToRows();
};

// A combo box listing a lookup binding's texts and answering the chosen key.
class LookupCombo : public QComboBox {
public:
    explicit LookupCombo(QWidget* parent = nullptr);
    ~LookupCombo() override;
    void SetBinding(const LookupBinding& binding);
    void Refill();
    Variant KeyValue() const;
    // A null key, -1 or "" shows nothing.
    void SetKeyValue(const Variant& key);

private:
    LookupBinding binding_;
    std::vector<Variant> keys_;
    int listener_ = 0;
};

// Turns the mouse wheel into Up and Down keys for the item view under the focus (one row per
// notch), or swallows it, for the application while the object lives. Filters stack: each one
// removes only itself when it goes, so the one in force before comes back.
class WheelFilter : public QObject {
public:
    enum class Mode { ToKeys, Swallow };
    explicit WheelFilter(Mode mode = Mode::ToKeys, QObject* parent = nullptr);
    ~WheelFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Mode mode_;
};

} // namespace plat::qt
