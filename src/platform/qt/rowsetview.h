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
    std::string caption;  // empty: the field name
    int width = 0;        // pixels; 0 leaves Qt's
    std::string mask;     // numbers: FormatFloat mask; dates: FormatDateTime pattern
    Qt::Alignment alignment = {};  // empty: numbers right, the rest left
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

private:
    RowSet& rows_;
    std::vector<GridColumn> columns_;
    std::vector<int> fieldIndex_;
    int listener_ = 0;
};

// Wires a QTableView to a model: widths, whole-row selection, the current row in step both
// ways, and (when `sortable`) a click on a title orders the row set by that column, again
// descending.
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
    void SetKeyValue(const Variant& key);

private:
    LookupBinding binding_;
    std::vector<Variant> keys_;
    int listener_ = 0;
};

} // namespace plat::qt
