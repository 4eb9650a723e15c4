#pragma once
// A row-set grid some of whose columns take typed values: the typed text goes to the screen, which
// checks it and writes the row itself (a refused value may put the old one back or another).
#include <functional>
#include <set>
#include <string>

#include "platform/qt/rowsetview.h"

namespace plat::qt {

class RowSetModelEditavel : public RowSetModel {
public:
    // `edita`: the row (0-based over the visible rows), the column and the typed text.
    using Edicao = std::function<void(int linha, int coluna, const std::string& texto)>;
    RowSetModelEditavel(RowSet& rows, std::vector<GridColumn> columns, std::set<int> editaveis, Edicao edita,
                        QObject* parent = nullptr);

    // Editing can be switched off (a read-only mode) without rebuilding the grid.
    void SetEditavel(bool editavel) { editavel_ = editavel; }

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The editor starts from the plain value ("0,5", not "0,50" of the display mask).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    std::set<int> editaveis_;
    Edicao edita_;
    bool editavel_ = true;
};

} // namespace plat::qt
