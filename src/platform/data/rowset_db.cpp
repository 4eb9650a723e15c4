// Filling a row set from a query: the only part of the row set that knows the database.
#include <ibase.h>

#include "platform/data/rowset.h"
#include "platform/data/rowset_impl.h"
#include "platform/db/db.h"

namespace plat {

using detail::Cell;
using detail::Row;

namespace {

// Maps a query column to a field definition. Exact numerics split on scale: a SQL_LONG with scale
// 0 becomes Integer, with scale -2 Currency, and with scale -6 ends as Float. Types without a case
// become Blob.
FieldDef DefOf(db::Field& f) {
    FieldDef d;
    d.name = f.Name();
    switch (f.SqlType()) {
    case SQL_TEXT:
    case SQL_VARYING: d.type = FieldType::String; d.size = static_cast<int>(f.Size()); break;
    case SQL_SHORT:
    case SQL_LONG: d.type = f.Scale() == 0 ? FieldType::Integer : FieldType::Currency; break;
    case SQL_INT64: d.type = f.Scale() == 0 ? FieldType::LargeInt : FieldType::Currency; break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: d.type = FieldType::Float; break;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME: d.type = FieldType::DateTime; break;
    case SQL_BOOLEAN: d.type = FieldType::Boolean; break;
    default: d.type = FieldType::Blob; break;
    }
    // More than four decimals would not fit the fixed-point currency.
    if (d.type == FieldType::Currency && f.Scale() < -4) d.type = FieldType::Float;
    return d;
}

} // namespace

// Settles which columns feed which fields, copies the rows straight into storage, then rebuilds
// the view. The query is left at its end, not closed.
void RowSet::LoadFromQuery(db::Query& query) {
    // A query that is already open is read from its current row on; it is not rewound.
    if (!query.Active()) query.Open();
    Impl& d = *d_;
    if (d.state != DataSetState::Browse) Cancel();
    // Parallel lists: source[k] feeds field target[k]. The pointers are kept while the query
    // advances, so each Field must stay in place and show the current row.
    std::vector<int> target;   // our field of each query column, -1: not copied
    std::vector<db::Field*> source;
    // Declared fields survive only while the set has no rows; loading again over existing rows
    // takes the query's structure instead.
    if (d.fields.empty() || !d.rows.empty()) {
        Clear();
        for (int i = 0; i < query.FieldCount(); ++i) {
            FieldDef def = DefOf(query.Fields(i));
            if (FieldIndex(def.name) >= 0) continue;  // a repeated name keeps the first column
            AddField(def.name, def.type, def.size);
            target.push_back(FieldCount() - 1);
            source.push_back(&query.Fields(i));
        }
    } else {
        for (int i = 0; i < query.FieldCount(); ++i) {
            int f = FieldIndex(query.Fields(i).Name());
            if (f < 0) continue;
            target.push_back(f);
            source.push_back(&query.Fields(i));
        }
    }
    d.rows.clear();
    const size_t nf = d.fields.size();
    for (; !query.Eof(); query.Next()) {
        auto row = std::make_unique<Row>();
        row->id = ++d.nextId;
        row->cells.resize(nf);
        for (size_t k = 0; k < target.size(); ++k) {
            db::Field& src = *source[k];
            // Skipping leaves the cell's null flag as constructed; only a copied value clears it
            // below.
            if (src.IsNull()) continue;
            const FieldDef& def = d.fields[static_cast<size_t>(target[k])];
            Cell& c = row->cells[static_cast<size_t>(target[k])];
            // The field's type picks the conversion, not the column's, so a declared type wins.
            switch (def.type) {
            case FieldType::String:
                c.s = src.AsString();
                if (def.size > 0 && c.s.size() > static_cast<size_t>(def.size)) c.s.resize(static_cast<size_t>(def.size));
                break;
            case FieldType::Blob: c.s = src.AsBytes(); break;
            case FieldType::Integer:
            case FieldType::AutoInc:
            case FieldType::LargeInt: c.i = src.AsInt64(); break;
            case FieldType::Float: c.d = src.AsFloat(); break;
            case FieldType::DateTime: c.d = src.AsDateTime().value; break;
            case FieldType::Boolean: c.i = src.AsBoolean() ? 1 : 0; break;
            case FieldType::Currency: detail::SetCell(def, c, Variant(src.AsFloat())); break;
            }
            c.null = false;
            // Keeps the highest key seen: from 0, keys 3, 9, 5 leave 9. DefOf gives no AutoInc, so
            // this needs a declared field.
            if (def.type == FieldType::AutoInc && c.i > d.autoInc) d.autoInc = c.i;
        }
        d.rows.push_back(std::move(row));
    }
    // Rows were added behind the view's back, so it is rebuilt before listeners are told the
    // current row.
    d.RebuildView(*this, nullptr);
    d.Notify(Change::Reset, d.cur);
}

} // namespace plat
