/*
 * Lets chosen columns of a row-set grid be typed into. The view asks flags() whether a cell opens
 * an editor, data() for the starting text, and gives the typed result to setData(), which passes
 * it to the screen's callback. Nothing here writes the row.
 */
#include "platform/qt/gradeeditavel.h"

#include "platform/format/format.h"
#include "platform/qt/qttext.h"

namespace plat::qt {

RowSetModelEditavel::RowSetModelEditavel(RowSet& rows, std::vector<GridColumn> columns, std::set<int> editaveis,
                                         Edicao edita, QObject* parent)
    : RowSetModel(rows, std::move(columns), parent), editaveis_(std::move(editaveis)), edita_(std::move(edita)) {}

Qt::ItemFlags RowSetModelEditavel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags f = RowSetModel::flags(index);
    // Switching editing off leaves the set of editable columns intact, so it can be switched on
    // again.
    return index.isValid() && editavel_ && editaveis_.count(index.column()) ? f | Qt::ItemIsEditable : f;
}

QVariant RowSetModelEditavel::data(const QModelIndex& index, int role) const {
    if (role == Qt::EditRole && index.isValid() && editaveis_.count(index.column())) {
        RowSet& rows = const_cast<RowSetModelEditavel*>(this)->Rows();
        const int campo = rows.FieldIndex(Columns()[static_cast<size_t>(index.column())].field);
        const Variant v = rows.ValueAt(index.row(), campo);
        if (v.IsNull()) return QString();
        const FieldType tipo = rows.FieldDefs(campo).type;
        // At most eight decimals and no trailing zeros: 1.25 keeps both decimals, 3.00 starts as
        // 3.
        if (tipo == FieldType::Float || tipo == FieldType::Currency) return ToQString(FormatFloat("0.########", v.AsDouble()));
        return ToQString(v.AsString());
    }
    return RowSetModel::data(index, role);
}

bool RowSetModelEditavel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !editavel_ || !editaveis_.count(index.column()) || !edita_)
        return false;
    // The callback reports nothing back, so the result is true even for a text the screen refuses.
    edita_(index.row(), index.column(), FromQString(value.toString()));
    return true;
}

} // namespace plat::qt
