/*
 * Holds typed rows in memory and offers a cursor, editing, ordering, filtering, searching and
 * master-detail links over them. The rows container owns the records, while view holds pointers to
 * those that pass the master link and the filter, in the active order; cur is an index into view.
 * Edits go to a separate buffer that Post moves into a record, and navigation posts a pending edit
 * first. Fields read and write through ReadCell and WriteCell, which choose between the probed
 * row, the buffer and the current record. Changes are announced to listeners, which is also how a
 * detail set follows its master.
 */
#include "platform/data/rowset.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/format/format.h"
#include "platform/text/text.h"
#include "platform/data/rowset_impl.h"

namespace plat {

using detail::Cell;
using detail::Row;

namespace {

// ReadCell returns a reference, so the cell it hands out when there is no row has to outlive the
// call.
const Cell kNullCell{};

// Accepts both separators, trims the names and drops empty ones: "A; B,,C" gives A, B and C. The
// order is kept, since callers pair the names with values by position.
std::vector<std::string> SplitFields(std::string_view list) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : list) {
        if (c == ';' || c == ',') {
            cur = Trim(cur);
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    cur = Trim(cur);
    if (!cur.empty()) out.push_back(cur);
    return out;
}

bool InList(const std::vector<std::string>& list, const std::string& name) {
    for (const auto& s : list)
        if (SameText(s, name)) return true;
    return false;
}

std::int64_t ToScaled(double v) {
    double x = v * 10000.0;
    return static_cast<std::int64_t>(x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5));
}

} // namespace

const char* FieldTypeName(FieldType t) {
    switch (t) {
    case FieldType::String: return "String";
    case FieldType::Integer: return "Integer";
    case FieldType::LargeInt: return "LargeInt";
    case FieldType::Float: return "Float";
    case FieldType::Currency: return "Currency";
    case FieldType::DateTime: return "DateTime";
    case FieldType::Boolean: return "Boolean";
    case FieldType::Blob: return "Blob";
    case FieldType::AutoInc: return "AutoInc";
    }
    return "?";
}

// ---------------------------------------------------------------- cell conversions

namespace detail {

// The field type decides which member of the cell is meaningful: s for text and blobs, d for
// floats and dates, i for everything else. SetCell and CompareCells must follow the same mapping.
Variant CellValue(const FieldDef& f, const Cell& c) {
    if (c.null) return Variant();
    switch (f.type) {
    case FieldType::String:
    case FieldType::Blob: return Variant(c.s);
    case FieldType::Integer:
    case FieldType::AutoInc: return Variant(static_cast<int>(c.i));
    case FieldType::LargeInt: return Variant(static_cast<long long>(c.i));
    case FieldType::Float: return Variant(c.d);
    // Undoes the scaling done by ToScaled, so a stored 125000 reads as 12.5.
    case FieldType::Currency: return Variant(static_cast<double>(c.i) / 10000.0);
    case FieldType::DateTime: return Variant(TDateTime(c.d));
    case FieldType::Boolean: return Variant(c.i != 0);
    }
    return Variant();
}

// A null gives the same empty text as an empty string; callers that must tell them apart need the
// null flag.
std::string CellText(const FieldDef& f, const Cell& c) {
    if (c.null) return std::string();
    switch (f.type) {
    case FieldType::String:
    case FieldType::Blob: return c.s;
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt: return IntToStr(static_cast<long long>(c.i));
    case FieldType::Float: return FloatToStr(c.d);
    case FieldType::Currency: return FloatToStr(static_cast<double>(c.i) / 10000.0);
    case FieldType::DateTime: return DateTimeToStr(TDateTime(c.d));
    case FieldType::Boolean: return c.i ? "True" : "False";
    }
    return std::string();
}

// Converts a value to the field's own representation. The null flag is cleared last and each
// member is assigned only after its conversion succeeds, so a conversion that throws leaves the
// cell as it was.
void SetCell(const FieldDef& f, Cell& c, const Variant& v) {
    if (v.IsNull()) {
        c.null = true;
        c.i = 0;
        c.s.clear();
        return;
    }
    switch (f.type) {
    case FieldType::String:
    case FieldType::Blob: {
        std::string s = v.AsString();
        // Size counts bytes and limits String fields only; a size of 0 means no limit. With size
        // 3, "ABCDE" is stored as "ABC".
        if (f.type == FieldType::String && f.size > 0 && s.size() > static_cast<size_t>(f.size))
            s.resize(static_cast<size_t>(f.size));
        c.s = std::move(s);
        break;
    }
    case FieldType::Integer:
    case FieldType::AutoInc: c.i = v.AsInteger(); break;
    case FieldType::LargeInt: c.i = v.AsInt64(); break;
    case FieldType::Float: c.d = v.AsDouble(); break;
    case FieldType::Currency: c.i = ToScaled(v.AsDouble()); break;
    case FieldType::DateTime: c.d = v.AsDateTime().value; break;
    case FieldType::Boolean:
        // Text is matched after trimming and upper-casing, so " s " is true and "n" is false. Text
        // outside the two lists raises instead of defaulting to false.
        if (v.Type() == VarType::String) {
            std::string t = UpperCase(Trim(v.AsString()));
            if (t == "TRUE" || t == "T" || t == "1" || t == "S") c.i = 1;
            else if (t == "FALSE" || t == "F" || t == "0" || t == "N") c.i = 0;
            else throw EConvertError("'" + v.AsString() + "' is not a valid boolean value");
        } else {
            c.i = v.AsBoolean() ? 1 : 0;
        }
        break;
    }
    c.null = false;
}

// Returns a negative, zero or positive number. Nulls are equal to each other and come before every
// value, which keeps the ordering consistent for sorting and binary search.
int CompareCells(const FieldDef& f, const Cell& a, const Cell& b, bool caseInsensitive) {
    if (a.null || b.null) return a.null == b.null ? 0 : (a.null ? -1 : 1);
    switch (f.type) {
    case FieldType::String:
    case FieldType::Blob:
        if (caseInsensitive) return AnsiCompareText(a.s, b.s);
        // The case-sensitive comparison is by bytes, not by the rules AnsiCompareText applies.
        return a.s < b.s ? -1 : (a.s == b.s ? 0 : 1);
    case FieldType::Float:
    case FieldType::DateTime: return a.d < b.d ? -1 : (a.d == b.d ? 0 : 1);
    // Currency lands here too and is compared as scaled integers, so no floating-point rounding is
    // involved.
    default: return a.i < b.i ? -1 : (a.i == b.i ? 0 : 1);
    }
}

} // namespace detail

using detail::CellText;
using detail::CellValue;
using detail::CompareCells;
using detail::SetCell;

// ---------------------------------------------------------------- Impl helpers

int RowSet::Impl::FieldIndex(std::string_view name) const {
    // Keys are stored in upper case by AddField; both places must fold names the same way or
    // lookups would fail.
    auto it = byName.find(UpperCase(std::string(name)));
    return it == byName.end() ? -1 : it->second;
}

int RowSet::Impl::RequireField(std::string_view name) const {
    int i = FieldIndex(name);
    if (i < 0) throw EDataSetError("Field '" + std::string(name) + "' not found");
    return i;
}

// Results keep the order of the list, because callers match them by position with key values or
// with master fields. One unknown name raises for the whole list.
std::vector<int> RowSet::Impl::RequireFields(std::string_view list) const {
    std::vector<int> out;
    for (const auto& n : SplitFields(list)) out.push_back(RequireField(n));
    return out;
}

// Null when the view is empty or the cursor is outside it, so callers have to test the result
// before use.
Row* RowSet::Impl::CurrentRow() const {
    if (cur < 0 || cur >= static_cast<int>(view.size())) return nullptr;
    return view[static_cast<size_t>(cur)];
}

const Cell& RowSet::Impl::ReadCell(int field) const {
    // The probed row comes first so that a filter sees the row under test even while another row
    // is being edited. Next comes the buffer during an edit or insert, and last the current
    // record.
    const Row* r = probe ? probe : (state != DataSetState::Browse ? &buffer : CurrentRow());
    if (!r) return kNullCell;
    return r->cells[static_cast<size_t>(field)];
}

// Writes reach only the buffer. Records stay untouched until Post, which is why Cancel has nothing
// to restore.
Cell& RowSet::Impl::WriteCell(int field) {
    if (state == DataSetState::Browse) throw EDataSetError("Dataset not in edit or insert mode");
    return buffer.cells[static_cast<size_t>(field)];
}

// The first key part that differs decides. Descending parts flip the sign, which also moves nulls
// after the values; a result of 0 means equal on every key part.
int RowSet::Impl::CompareRows(const Row& a, const Row& b) const {
    for (const auto& k : order) {
        int c = CompareCells(fields[static_cast<size_t>(k.field)], a.cells[static_cast<size_t>(k.field)],
                             b.cells[static_cast<size_t>(k.field)], k.caseInsensitive);
        if (c != 0) return k.descending ? -c : c;
    }
    return 0;
}

// A row belongs to the master when all linked fields match. An empty master reads as null and
// therefore shows no detail rows.
bool RowSet::Impl::PassesMaster(const Row& r) const {
    if (!master) return true;
    for (size_t i = 0; i < detailFields.size(); ++i) {
        const Cell& mine = r.cells[static_cast<size_t>(detailFields[i])];
        Variant theirs = master->Fields(masterFields[i]).AsVariant();
        Cell tmp;
        // The master's value is converted to the detail field's type first, so the two fields may
        // be declared with different types and still compare.
        SetCell(fields[static_cast<size_t>(detailFields[i])], tmp, theirs);
        // A null master value matches nothing, not even a detail field that is null itself.
        if (CompareCells(fields[static_cast<size_t>(detailFields[i])], mine, tmp, false) != 0 || tmp.null)
            return false;
    }
    return true;
}

// The master link is tested before the filter, so the predicate runs only on rows of the current
// master record. With filtering on but no predicate set, every such row passes.
bool RowSet::Impl::Passes(RowSet& self, Row& r) {
    if (!PassesMaster(r)) return false;
    if (filtered && filter) {
        // The previous probe is put back on both exits, the exception included; otherwise later
        // field reads would keep returning the tested row.
        Row* saved = probe;
        probe = &r;
        bool ok = false;
        try {
            ok = filter(self);
        } catch (...) {
            probe = saved;
            throw;
        }
        probe = saved;
        return ok;
    }
    return true;
}

// Makes the inserted row current. With an order it goes after rows with an equal key, without one
// at the end.
void RowSet::Impl::InsertIntoView(Row* r) {
    auto pos = view.end();
    if (!order.empty())
        pos = std::upper_bound(view.begin(), view.end(), r,
                               [this](const Row* a, const Row* b) { return CompareRows(*a, *b) < 0; });
    // Taken before the insert, which may reallocate the view and invalidate pos.
    cur = static_cast<int>(pos - view.begin());
    view.insert(pos, r);
}

// Recomputes the view from all records and tries to stay on keep; a null keep, or a row that no
// longer passes, leaves the cursor on the first row.
void RowSet::Impl::RebuildView(RowSet& self, Row* keep) {
    view.clear();
    view.reserve(rows.size());
    for (auto& r : rows)
        if (Passes(self, *r)) view.push_back(r.get());
    // The stable sort leaves rows with equal keys in the order they were added.
    if (!order.empty())
        std::stable_sort(view.begin(), view.end(),
                         [this](const Row* a, const Row* b) { return CompareRows(*a, *b) < 0; });
    cur = view.empty() ? -1 : 0;
    if (keep) {
        auto it = std::find(view.begin(), view.end(), keep);
        if (it != view.end()) cur = static_cast<int>(it - view.begin());
    }
    // Matches the state after First: at the beginning, and at the end as well only when there are
    // no rows.
    eof = view.empty();
    bof = true;
}

void RowSet::Impl::Notify(Change change, int row) {
    // Notifications are dropped rather than queued while controls are disabled; EnableControls
    // makes up for them with a single Reset.
    if (disabled > 0 || listeners.empty()) return;
    auto copy = listeners;  // a listener may unsubscribe
    for (auto& [id, l] : copy) l(change, row);
}


// ---------------------------------------------------------------- RowField

const std::string& RowField::FieldName() const { return set_->d_->fields[static_cast<size_t>(index_)].name; }
FieldType RowField::DataType() const { return set_->d_->fields[static_cast<size_t>(index_)].type; }
int RowField::Size() const { return set_->d_->fields[static_cast<size_t>(index_)].size; }
bool RowField::IsNull() const { return set_->d_->ReadCell(index_).null; }

std::string RowField::AsString() const {
    return CellText(set_->d_->fields[static_cast<size_t>(index_)], set_->d_->ReadCell(index_));
}

int RowField::AsInteger() const { return static_cast<int>(AsLargeInt()); }

std::int64_t RowField::AsLargeInt() const {
    const FieldDef& f = set_->d_->fields[static_cast<size_t>(index_)];
    const Cell& c = set_->d_->ReadCell(index_);
    // Null reads as 0 here, so IsNull is the way to tell a missing value from a stored zero.
    if (c.null) return 0;
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
    case FieldType::Boolean: return c.i;
    // Floats, currency, dates and text take the conversion rules of Variant.
    default: return CellValue(f, c).AsInt64();
    }
}

double RowField::AsFloat() const {
    const FieldDef& f = set_->d_->fields[static_cast<size_t>(index_)];
    const Cell& c = set_->d_->ReadCell(index_);
    if (c.null) return 0;
    switch (f.type) {
    case FieldType::Float:
    case FieldType::DateTime: return c.d;
    case FieldType::Currency: return static_cast<double>(c.i) / 10000.0;
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::LargeInt: return static_cast<double>(c.i);
    default: return CellValue(f, c).AsDouble();
    }
}

double RowField::AsCurrency() const {
    // Rounds to four decimals whatever the field type: a Float field holding 1.23456 gives 1.2346.
    return static_cast<double>(ToScaled(AsFloat())) / 10000.0;
}

TDateTime RowField::AsDateTime() const {
    const FieldDef& f = set_->d_->fields[static_cast<size_t>(index_)];
    const Cell& c = set_->d_->ReadCell(index_);
    if (c.null) return TDateTime(0.0);
    if (f.type == FieldType::DateTime) return TDateTime(c.d);
    return CellValue(f, c).AsDateTime();
}

bool RowField::AsBoolean() const {
    const FieldDef& f = set_->d_->fields[static_cast<size_t>(index_)];
    const Cell& c = set_->d_->ReadCell(index_);
    if (c.null) return false;
    if (f.type == FieldType::Boolean) return c.i != 0;
    return CellValue(f, c).AsBoolean();
}

Variant RowField::AsVariant() const {
    return CellValue(set_->d_->fields[static_cast<size_t>(index_)], set_->d_->ReadCell(index_));
}

RowField& RowField::AsString(std::string_view v) {
    const FieldDef& f = set_->d_->fields[static_cast<size_t>(index_)];
    // Obtained before the text is parsed, so writing outside edit or insert mode raises that error
    // first, whatever the text holds.
    Cell& c = set_->d_->WriteCell(index_);
    // Empty text means null for numbers, dates and booleans, but stays an empty string in text and
    // blob fields.
    if (v.empty() && f.type != FieldType::String && f.type != FieldType::Blob) {
        SetCell(f, c, Variant());
    } else if (f.type == FieldType::DateTime) {
        SetCell(f, c, Variant(StrToDateTime(std::string(v))));
    } else if (f.type == FieldType::Float || f.type == FieldType::Currency) {
        SetCell(f, c, Variant(StrToFloat(std::string(v))));
    } else if (f.type == FieldType::Integer || f.type == FieldType::AutoInc || f.type == FieldType::LargeInt) {
        SetCell(f, c, Variant(static_cast<long long>(StrToInt64(std::string(v)))));
    } else {
        // Booleans also take this path and have their text interpreted by SetCell.
        SetCell(f, c, Variant(v));
    }
    return *this;
}

RowField& RowField::AsLargeInt(std::int64_t v) {
    SetCell(set_->d_->fields[static_cast<size_t>(index_)], set_->d_->WriteCell(index_), Variant(static_cast<long long>(v)));
    return *this;
}
RowField& RowField::AsFloat(double v) {
    SetCell(set_->d_->fields[static_cast<size_t>(index_)], set_->d_->WriteCell(index_), Variant(v));
    return *this;
}
// Rounding to four decimals happens in SetCell and only for Currency fields; a Float field keeps
// the value as given.
RowField& RowField::AsCurrency(double v) { return AsFloat(v); }
RowField& RowField::AsDateTime(TDateTime v) {
    SetCell(set_->d_->fields[static_cast<size_t>(index_)], set_->d_->WriteCell(index_), Variant(v));
    return *this;
}
RowField& RowField::AsBoolean(bool v) {
    SetCell(set_->d_->fields[static_cast<size_t>(index_)], set_->d_->WriteCell(index_), Variant(v));
    return *this;
}
// Takes any Variant, null included, and leaves the conversion to SetCell.
RowField& RowField::Value(const Variant& v) {
    SetCell(set_->d_->fields[static_cast<size_t>(index_)], set_->d_->WriteCell(index_), v);
    return *this;
}
void RowField::Clear() { Value(Variant()); }

// ---------------------------------------------------------------- RowSet

RowSet::RowSet() : d_(std::make_unique<Impl>()) {}

RowSet::~RowSet() {
    // The listener registered with the master captures this set, so it must be removed before the
    // set goes away. The master has to be still alive at this point, so a detail must be destroyed
    // or unlinked before its master.
    if (d_->master) d_->master->Unsubscribe(d_->masterListener);
}

void RowSet::AddField(std::string name, FieldType type, int size) {
    // Each record holds one cell per field, created with the fields known at that moment; a later
    // field would have no cell in existing records.
    if (!d_->rows.empty()) throw EDataSetError("Cannot add a field to a dataset with rows");
    if (d_->FieldIndex(name) >= 0) throw EDataSetError("Duplicate field name '" + name + "'");
    // The index is the size before the push, and the name is used here before it is moved into the
    // definition.
    d_->byName[UpperCase(name)] = static_cast<int>(d_->fields.size());
    d_->fields.push_back(FieldDef{std::move(name), type, size});
    // Keeps the buffer as wide as the field list, since cells are indexed without a range check.
    d_->buffer.cells.resize(d_->fields.size());
}

void RowSet::SetFields(const std::vector<FieldDef>& defs) {
    // Also removes the rows, which AddField would otherwise refuse to work with.
    Clear();
    for (const auto& f : defs) AddField(f.name, f.type, f.size);
}

int RowSet::FieldCount() const { return static_cast<int>(d_->fields.size()); }
// An index out of range throws the standard library's exception here, whereas Fields raises
// EListError.
const FieldDef& RowSet::FieldDefs(int index) const { return d_->fields.at(static_cast<size_t>(index)); }
int RowSet::FieldIndex(std::string_view name) const { return d_->FieldIndex(name); }
// The result holds the set and a field index, not a row, so it follows the cursor and can be kept
// across a loop.
RowField RowSet::FieldByName(std::string_view name) { return RowField(this, d_->RequireField(name)); }

RowField RowSet::Fields(int index) {
    if (index < 0 || index >= FieldCount()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return RowField(this, index);
}

// Drops the rows and a pending edit but keeps fields, order, filter and master link. Automatic
// numbering starts over, while record ids keep counting, so a bookmark from before cannot match a
// new row.
void RowSet::EmptyDataSet() {
    d_->state = DataSetState::Browse;
    d_->rows.clear();
    d_->view.clear();
    d_->cur = -1;
    d_->eof = d_->bof = true;
    d_->autoInc = 0;
    d_->Notify(Change::Reset, -1);
}

void RowSet::Clear() {
    // Runs first, so listeners are told of the empty set while its fields still exist.
    EmptyDataSet();
    d_->fields.clear();
    d_->byName.clear();
    d_->buffer.cells.clear();
    // The order refers to fields by index and would point at the wrong ones once new fields are
    // added. Index definitions hold names and are kept.
    d_->order.clear();
    d_->indexName.clear();
}

// ---- navigation

// Moving or reordering posts a pending edit, as the original's datasets did.
void RowSet::CheckBrowseMode() {
    if (d_->state != DataSetState::Browse) Post();
}

void RowSet::First() {
    CheckBrowseMode();
    d_->cur = d_->view.empty() ? -1 : 0;
    d_->bof = true;
    d_->eof = d_->view.empty();
    d_->Notify(Change::Current, d_->cur);
}

void RowSet::Last() {
    CheckBrowseMode();
    // Gives -1 for an empty view, the same mark for no current row that First uses.
    d_->cur = static_cast<int>(d_->view.size()) - 1;
    d_->eof = true;
    d_->bof = d_->view.empty();
    d_->Notify(Change::Current, d_->cur);
}

void RowSet::Next() {
    if (d_->state != DataSetState::Browse) Post();
    // On the last row the cursor stays and only eof is set. With three rows, two calls move and
    // the third ends a loop that tests Eof.
    if (d_->cur + 1 < static_cast<int>(d_->view.size())) {
        ++d_->cur;
        d_->bof = false;
        d_->Notify(Change::Current, d_->cur);
    } else {
        d_->eof = true;
    }
}

void RowSet::Prior() {
    if (d_->state != DataSetState::Browse) Post();
    // Mirror of Next: on the first row the cursor stays and bof is set.
    if (d_->cur > 0) {
        --d_->cur;
        d_->eof = false;
        d_->Notify(Change::Current, d_->cur);
    } else {
        d_->bof = true;
    }
}

bool RowSet::Eof() const { return d_->eof; }
bool RowSet::Bof() const { return d_->bof; }
int RowSet::RecordCount() const { return static_cast<int>(d_->view.size()); }
// Counts from 1; 0 means there is no current row.
int RowSet::RecNo() const { return d_->cur + 1; }

void RowSet::SetRecNo(int recNo) {
    CheckBrowseMode();
    if (d_->view.empty()) return;
    // Numbers outside the range go to the nearest end: with 5 rows, 9 becomes row 5 and 0 becomes
    // row 1.
    int target = std::clamp(recNo, 1, RecordCount()) - 1;
    // Cleared before the early return, so positioning on the row that is already current still
    // leaves the end states.
    d_->eof = false;
    d_->bof = false;
    if (target == d_->cur) return;
    d_->cur = target;
    d_->Notify(Change::Current, d_->cur);
}

void RowSet::MoveBy(int distance) {
    if (d_->view.empty()) return;
    long target = static_cast<long>(d_->cur) + distance;
    if (target >= static_cast<long>(d_->view.size())) {
        SetRecNo(RecordCount());
        // Must follow SetRecNo, which clears the flag. From row 4 of 5, moving by 4 stops on row 5
        // with eof set.
        d_->eof = true;
    } else if (target < 0) {
        SetRecNo(1);
        d_->bof = true;
    } else {
        SetRecNo(static_cast<int>(target) + 1);
    }
}

// ---- editing

DataSetState RowSet::State() const { return d_->state; }
void RowSet::SetReadOnly(bool readOnly) { d_->readOnly = readOnly; }
bool RowSet::ReadOnly() const { return d_->readOnly; }

void RowSet::Append() {
    if (d_->readOnly) throw EDataSetError("Cannot modify a read-only dataset");
    if (d_->state != DataSetState::Browse) Post();
    // The new row lives only in the buffer until Post, so the record count and the cursor do not
    // change yet.
    d_->buffer.cells.assign(d_->fields.size(), Cell{});
    d_->buffer.id = 0;
    d_->state = DataSetState::Insert;
    // Takes over the master's key values so that the row passes the master link when posted,
    // unless they are changed before that.
    if (d_->master) {
        for (size_t i = 0; i < d_->detailFields.size(); ++i)
            SetCell(d_->fields[static_cast<size_t>(d_->detailFields[i])],
                    d_->buffer.cells[static_cast<size_t>(d_->detailFields[i])],
                    d_->master->Fields(d_->masterFields[i]).AsVariant());
    }
}

void RowSet::Edit() {
    if (d_->readOnly) throw EDataSetError("Cannot modify a read-only dataset");
    // Already editing or inserting: the buffer and the changes in it are kept.
    if (d_->state != DataSetState::Browse) return;
    Row* r = d_->CurrentRow();
    if (!r) throw EDataSetError("Cannot perform this operation on an empty dataset");
    // Works on a copy; the record keeps its old values for searches and random access until Post.
    d_->buffer = *r;
    d_->state = DataSetState::Edit;
}

// Stores the buffer as a new record or over the current one, then places that record in the view
// again, since the change may affect its order or whether it is shown. Does nothing when no edit
// is pending.
void RowSet::Post() {
    if (d_->state == DataSetState::Browse) return;
    Impl& d = *d_;
    for (size_t i = 0; i < d.fields.size(); ++i) {
        if (d.fields[i].type != FieldType::AutoInc) continue;
        Cell& c = d.buffer.cells[i];
        // A null gets the next number, and a larger number given by the caller raises the counter:
        // after 9 is posted, the next row gets 10. The counter is shared by all AutoInc fields of
        // the set.
        if (c.null) {
            c.i = ++d.autoInc;
            c.null = false;
        } else if (c.i > d.autoInc) {
            d.autoInc = c.i;
        }
    }
    Row* target;
    long lugar = -1;  // where an edited row stood in the view
    if (d.state == DataSetState::Insert) {
        // Records are allocated one by one so that their addresses, which the view holds, survive
        // growth of the container.
        auto row = std::make_unique<Row>(std::move(d.buffer));
        // Ids are never reused, so a bookmark to a deleted record cannot land on a newer one.
        row->id = ++d.nextId;
        target = row.get();
        d.rows.push_back(std::move(row));
    } else {
        target = d.CurrentRow();
        std::int64_t id = target->id;
        *target = std::move(d.buffer);
        target->id = id;
        auto it = std::find(d.view.begin(), d.view.end(), target);
        if (it != d.view.end()) {
            lugar = it - d.view.begin();
            // Taken out even if it may return to the same place, because inserting by key needs a
            // view that is sorted without it.
            d.view.erase(it);
        }
    }
    d.buffer = Row{};
    d.buffer.cells.resize(d.fields.size());
    // Back to Browse before the filter and the listeners run, so that a listener that navigates
    // does not post again.
    d.state = DataSetState::Browse;
    int oldCur = d.cur;
    if (d.Passes(*this, *target)) {
        // Without an order an edited row keeps its place; with one it goes where the order puts it.
        if (d.order.empty() && lugar >= 0) {
            d.view.insert(d.view.begin() + lugar, target);
            d.cur = static_cast<int>(lugar);
        } else {
            d.InsertIntoView(target);
        }
    } else {
        // The posted row is hidden, so the cursor stays near its old place. With index 3 and three
        // rows left it goes to 2, and with none left to -1.
        d.cur = std::min(std::max(oldCur, 0), static_cast<int>(d.view.size()) - 1);
    }
    d.eof = d.bof = false;
    d.Notify(Change::Reset, d.cur);
}

// Discarding the buffer is enough, as the record itself was never changed. The cursor stays where
// it was.
void RowSet::Cancel() {
    d_->state = DataSetState::Browse;
    d_->buffer = Row{};
    d_->buffer.cells.resize(d_->fields.size());
}

void RowSet::Delete() {
    if (d_->readOnly) throw EDataSetError("Cannot modify a read-only dataset");
    // A row not yet posted has no record, so dropping the buffer is the whole deletion.
    if (d_->state == DataSetState::Insert) {
        Cancel();
        return;
    }
    Cancel();
    Row* r = d_->CurrentRow();
    if (!r) throw EDataSetError("Cannot perform this operation on an empty dataset");
    // The view entry goes first, because erasing the owner below frees the record it points to.
    d_->view.erase(d_->view.begin() + d_->cur);
    auto it = std::find_if(d_->rows.begin(), d_->rows.end(), [r](const auto& p) { return p.get() == r; });
    d_->rows.erase(it);
    // The cursor keeps its index, so the following row becomes current. Deleting the last row
    // steps back to the one before, or to -1 when none is left.
    if (d_->cur >= static_cast<int>(d_->view.size())) d_->cur = static_cast<int>(d_->view.size()) - 1;
    d_->eof = d_->view.empty();
    d_->Notify(Change::Reset, d_->cur);
}

// ---- orders and searches

void RowSet::AddIndex(const IndexDef& def) {
    // Reusing a name replaces the definition, but an order already active stays as it is until
    // SetIndexName is called again.
    for (auto& i : d_->indexes)
        if (SameText(i.name, def.name)) {
            i = def;
            return;
        }
    d_->RequireFields(def.fields);
    d_->indexes.push_back(def);
}

void RowSet::SetIndexName(std::string_view name) {
    CheckBrowseMode();
    // The order is built aside and installed only when every name has been resolved, so an unknown
    // index or field leaves the active order in place. An empty name returns to the order in which
    // rows were added.
    std::vector<Impl::KeyPart> order;
    std::string found;
    if (!name.empty()) {
        const IndexDef* def = nullptr;
        for (auto& i : d_->indexes)
            if (SameText(i.name, name)) def = &i;
        if (!def) throw EDataSetError("Index '" + std::string(name) + "' not found");
        // Fields "NAME;CODE" with "CODE" in the descending list sort by name upwards and, within a
        // name, by code downwards.
        auto desc = SplitFields(def->descFields);
        auto ci = SplitFields(def->caseInsFields);
        for (const auto& f : SplitFields(def->fields))
            order.push_back({d_->RequireField(f), InList(desc, f), InList(ci, f)});
        found = def->name;
    }
    d_->order = std::move(order);
    d_->indexName = found;
    // The current row is passed along so that reordering changes its number but not which record
    // is selected.
    d_->RebuildView(*this, d_->CurrentRow());
    d_->Notify(Change::Reset, d_->cur);
}

const std::string& RowSet::IndexName() const { return d_->indexName; }

void RowSet::SetIndexFieldNames(std::string_view fields) {
    CheckBrowseMode();
    std::vector<Impl::KeyPart> order;
    for (int f : d_->RequireFields(fields)) order.push_back({f, false, false});
    d_->order = std::move(order);
    // This order belongs to no named index. Its parts are all ascending and case-sensitive, and an
    // empty list removes the order.
    d_->indexName.clear();
    d_->RebuildView(*this, d_->CurrentRow());
    d_->Notify(Change::Reset, d_->cur);
}

namespace {
// Where `key` falls in the view on the active order's leading fields: first row not less.
size_t LowerBoundKey(RowSet::Impl& d, const std::vector<Variant>& key) {
    // Fewer values than order fields are allowed and compare on the leading fields only.
    if (key.size() > d.order.size()) throw EDataSetError("Too many key values");
    std::vector<Cell> cells(key.size());
    for (size_t i = 0; i < key.size(); ++i) SetCell(d.fields[static_cast<size_t>(d.order[i].field)], cells[i], key[i]);
    auto cmp = [&](const Row* r) {
        for (size_t i = 0; i < key.size(); ++i) {
            const auto& k = d.order[i];
            int c = CompareCells(d.fields[static_cast<size_t>(k.field)], r->cells[static_cast<size_t>(k.field)], cells[i],
                                 k.caseInsensitive);
            if (c != 0) return k.descending ? -c : c;
        }
        return 0;
    };
    // The binary search relies on the view being sorted by the same rules as cmp, including the
    // sign flip for descending parts; CompareRows and cmp must change together.
    auto it = std::partition_point(d.view.begin(), d.view.end(), [&](const Row* r) { return cmp(r) < 0; });
    size_t pos = static_cast<size_t>(it - d.view.begin());
    // A second result kept in the shared state, to be read right after the call. In 10, 20, 20, 30
    // the key 20 gives position 1 with a match, while 25 gives position 3 without one.
    d.lastKeyMatch = pos < d.view.size() && cmp(d.view[pos]) == 0;
    return pos;
}
} // namespace

bool RowSet::FindKey(const std::vector<Variant>& key) {
    CheckBrowseMode();
    if (d_->order.empty()) throw EDataSetError("No index currently active");
    size_t pos = LowerBoundKey(*d_, key);
    // The cursor stays where it is when the key is absent.
    if (!d_->lastKeyMatch) return false;
    SetRecNo(static_cast<int>(pos) + 1);
    return true;
}

void RowSet::FindNearest(const std::vector<Variant>& key) {
    CheckBrowseMode();
    if (d_->order.empty()) throw EDataSetError("No index currently active");
    size_t pos = LowerBoundKey(*d_, key);
    if (d_->view.empty()) return;
    // A key beyond the last row selects that last row, since the position found is then one past
    // the end.
    SetRecNo(static_cast<int>(std::min(pos, d_->view.size() - 1)) + 1);
}

namespace {
bool MatchRow(const RowSet::Impl& d, const Row& r, const std::vector<int>& idx, const std::vector<Cell>& cells,
              const std::vector<Variant>& values, unsigned options) {
    for (size_t i = 0; i < idx.size(); ++i) {
        const FieldDef& f = d.fields[static_cast<size_t>(idx[i])];
        const Cell& c = r.cells[static_cast<size_t>(idx[i])];
        // A null search value matches only null cells, and a null cell never matches a value.
        if (values[i].IsNull()) {
            if (!c.null) return false;
            continue;
        }
        if (c.null) return false;
        if (f.type == FieldType::String || f.type == FieldType::Blob) {
            // Text is compared with the value as given, not with the converted cell, which may
            // have been cut to the field size. A value longer than the field therefore does not
            // match its shortened form.
            std::string want = values[i].AsString();
            std::string have = c.s;
            if (options & loCaseInsensitive) {
                want = AnsiUpperCase(want);
                have = AnsiUpperCase(have);
            }
            if (options & loPartialKey) {
                // Compares only as many bytes as the wanted text has, so "AB" finds "ABC" but
                // "ABC" does not find "AB".
                if (have.compare(0, want.size(), want) != 0) return false;
            } else if (have != want) {
                return false;
            }
        } else if (CompareCells(f, c, cells[i], false) != 0) {
            return false;
        }
    }
    return true;
}
} // namespace

bool RowSet::Locate(std::string_view fields, const std::vector<Variant>& values, unsigned options) {
    if (d_->state != DataSetState::Browse) Post();
    auto idx = d_->RequireFields(fields);
    if (idx.size() != values.size()) throw EDataSetError("Locate: the number of fields and values differ");
    // Values are converted once, before the scan, so that a value of the wrong type raises even if
    // the view is empty.
    std::vector<Cell> cells(idx.size());
    for (size_t i = 0; i < idx.size(); ++i)
        if (!values[i].IsNull()) SetCell(d_->fields[static_cast<size_t>(idx[i])], cells[i], values[i]);
    // Scans from the first row, not from the cursor, so repeating the call finds the same row
    // again. Without a match the cursor does not move.
    for (size_t r = 0; r < d_->view.size(); ++r)
        if (MatchRow(*d_, *d_->view[r], idx, cells, values, options)) {
            SetRecNo(static_cast<int>(r) + 1);
            return true;
        }
    return false;
}

// Unlike Locate it neither moves the cursor nor posts a pending edit, so values still in the
// buffer are not seen. A null result means either no match or a match whose result field is null.
Variant RowSet::Lookup(std::string_view keyFields, const std::vector<Variant>& values, std::string_view resultField) {
    auto idx = d_->RequireFields(keyFields);
    int result = d_->RequireField(resultField);
    if (idx.size() != values.size()) throw EDataSetError("Lookup: the number of fields and values differ");
    std::vector<Cell> cells(idx.size());
    for (size_t i = 0; i < idx.size(); ++i)
        if (!values[i].IsNull()) SetCell(d_->fields[static_cast<size_t>(idx[i])], cells[i], values[i]);
    for (Row* r : d_->view)
        if (MatchRow(*d_, *r, idx, cells, values, 0))
            return CellValue(d_->fields[static_cast<size_t>(result)], r->cells[static_cast<size_t>(result)]);
    return Variant();
}

// Takes effect at once only when filtering is on. The predicate runs while the view is being
// rebuilt, so it should only read fields of the set it receives and not navigate.
void RowSet::SetFilter(Predicate predicate) {
    d_->filter = std::move(predicate);
    if (d_->filtered) {
        d_->RebuildView(*this, d_->CurrentRow());
        d_->Notify(Change::Reset, d_->cur);
    }
}

void RowSet::SetFiltered(bool filtered) {
    CheckBrowseMode();
    if (d_->filtered == filtered) return;
    d_->filtered = filtered;
    // Passes no row to keep, so switching the filter on or off always goes to the first visible
    // row.
    d_->RebuildView(*this, nullptr);
    d_->Notify(Change::Reset, d_->cur);
}

bool RowSet::Filtered() const { return d_->filtered; }

double RowSet::Sum(std::string_view field) {
    int f = d_->RequireField(field);
    const FieldDef& def = d_->fields[static_cast<size_t>(f)];
    if (def.type == FieldType::Currency) {
        // Adds the scaled integers, which avoids floating-point drift: 0.10 and 0.20 are 1000 and
        // 2000, and the sum is exactly 3000 before the division.
        std::int64_t s = 0;
        for (Row* r : d_->view)
            if (!r->cells[static_cast<size_t>(f)].null) s += r->cells[static_cast<size_t>(f)].i;
        return static_cast<double>(s) / 10000.0;
    }
    double s = 0;
    for (Row* r : d_->view) {
        const Cell& c = r->cells[static_cast<size_t>(f)];
        // Nulls are skipped; text that is not a number counts as 0.
        if (c.null) continue;
        if (def.type == FieldType::Float) s += c.d;
        else if (def.type == FieldType::String || def.type == FieldType::Blob) s += StrToFloatDef(c.s, 0);
        else s += static_cast<double>(c.i);
    }
    return s;
}

namespace {
Variant Extreme(RowSet::Impl& d, int f, int sign) {
    const FieldDef& def = d.fields[static_cast<size_t>(f)];
    const Cell* best = nullptr;
    for (Row* r : d.view) {
        const Cell& c = r->cells[static_cast<size_t>(f)];
        if (c.null) continue;
        // The sign of -1 or 1 turns one comparison into a search for the smallest or the largest.
        // Being strict, it keeps the first of equal values. If all cells are null the result is
        // null.
        if (!best || CompareCells(def, c, *best, false) * sign > 0) best = &c;
    }
    return best ? CellValue(def, *best) : Variant();
}
} // namespace

Variant RowSet::Min(std::string_view field) { return Extreme(*d_, d_->RequireField(field), -1); }
Variant RowSet::Max(std::string_view field) { return Extreme(*d_, d_->RequireField(field), 1); }

// Counts visible rows with a value in the field, as COUNT on a column does in SQL; RecordCount
// gives all visible rows.
int RowSet::Count(std::string_view field) {
    int f = d_->RequireField(field);
    int n = 0;
    for (Row* r : d_->view)
        if (!r->cells[static_cast<size_t>(f)].null) ++n;
    return n;
}

// ---- bookmarks

RowSet::Bookmark RowSet::GetBookmark() const {
    Row* r = d_->CurrentRow();
    // The bookmark is the record's id, so it survives sorting and inserts; 0 stands for no current
    // row.
    return r ? r->id : 0;
}

bool RowSet::BookmarkValid(Bookmark b) const {
    if (b == 0) return false;
    // Only visible rows are searched: a bookmark to a row hidden by the filter or the master is
    // not valid until it shows again.
    for (Row* r : d_->view)
        if (r->id == b) return true;
    return false;
}

void RowSet::GotoBookmark(Bookmark b) {
    // Raises for a row that is deleted or hidden, so BookmarkValid should be asked first when the
    // filter may have changed.
    for (size_t i = 0; i < d_->view.size(); ++i)
        if (d_->view[i]->id == b) {
            SetRecNo(static_cast<int>(i) + 1);
            return;
        }
    throw EDataSetError("Record not found");
}

// ---- master-detail

void RowSet::SetMaster(RowSet* master, std::string_view detailFields, std::string_view masterFields) {
    // The old listener is removed first; otherwise the former master would keep rebuilding this
    // set.
    if (d_->master) d_->master->Unsubscribe(d_->masterListener);
    d_->master = nullptr;
    d_->detailFields.clear();
    d_->masterFields.clear();
    if (master) {
        d_->detailFields = d_->RequireFields(detailFields);
        for (int f : master->d_->RequireFields(masterFields)) d_->masterFields.push_back(f);
        if (d_->detailFields.size() != d_->masterFields.size())
            throw EDataSetError("Master and detail fields differ in number");
        // Assigned only after both field lists are resolved and equal in length, because
        // PassesMaster and Append index them in parallel.
        d_->master = master;
        d_->masterListener = master->Subscribe([this](Change c, int) {
            if (c == Change::Row) return;
            // An edit still open when the master moves is discarded, not posted: it was begun
            // under the previous master record.
            if (d_->state != DataSetState::Browse) Cancel();
            d_->RebuildView(*this, nullptr);
            // Passes the change on to this set's own listeners, so a chain of details refreshes
            // level by level.
            d_->Notify(Change::Reset, d_->cur);
        });
    }
    // Also needed when the link is removed, to bring back the rows the former master had hidden.
    d_->RebuildView(*this, nullptr);
    d_->Notify(Change::Reset, d_->cur);
}

// ---- random access

Variant RowSet::ValueAt(int row, int field) const {
    // Row and field count from 0, and a position outside the view gives null instead of raising.
    // The stored record is read, so an edit in progress is not visible here.
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount()) return Variant();
    return CellValue(d_->fields[static_cast<size_t>(field)], d_->view[static_cast<size_t>(row)]->cells[static_cast<size_t>(field)]);
}

std::string RowSet::TextAt(int row, int field) const {
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount()) return std::string();
    return CellText(d_->fields[static_cast<size_t>(field)], d_->view[static_cast<size_t>(row)]->cells[static_cast<size_t>(field)]);
}

// ---- observers

int RowSet::Subscribe(Listener listener) {
    // The id is the handle for Unsubscribe; ids are not reused, so an old one cannot remove a
    // newer listener.
    int id = ++d_->nextListener;
    d_->listeners[id] = std::move(listener);
    return id;
}

void RowSet::Unsubscribe(int id) { d_->listeners.erase(id); }
void RowSet::DisableControls() { ++d_->disabled; }

void RowSet::EnableControls() {
    // Calls nest, and only the one that brings the count back to 0 sends the Reset. An extra call
    // without a matching DisableControls has no effect.
    if (d_->disabled > 0 && --d_->disabled == 0) d_->Notify(Change::Reset, d_->cur);
}

} // namespace plat
