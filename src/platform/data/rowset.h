#pragma once
// The in-memory dataset behind grids, lookups, listings and printouts: named typed fields, a
// current row with the dataset verbs, index orders, filters, aggregates, bookmarks and a detail
// set that follows its master. No Qt and no database here: `LoadFromQuery` is the one call that
// reads a `plat::db::Query` (link mv_platform_data, which brings mv_platform_db).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/variant/variant.h"

namespace plat::db {
class Query;
}

namespace plat {

// Raised for misuse of a dataset: unknown field, wrong state, read-only, empty set.
class EDataSetError : public Exception {
public:
    using Exception::Exception;
};

enum class FieldType { String, Integer, LargeInt, Float, Currency, DateTime, Boolean, Blob, AutoInc };

struct FieldDef {
    std::string name;
    FieldType type = FieldType::String;
    int size = 0;  // String: the most characters kept (0: no limit)
};

enum class DataSetState { Browse, Edit, Insert };

// Options of one index order: fields separated by ";", and which of them sort descending or
// without regard to case (also ";"-separated, each a subset of `fields`).
struct IndexDef {
    std::string name;
    std::string fields;
    std::string descFields;
    std::string caseInsFields;
};

enum LocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };

class RowSet;

// One field of the current row (or of the row being edited or appended).
class RowField {
public:
    const std::string& FieldName() const;
    FieldType DataType() const;
    int Size() const;
    int Index() const { return index_; }

    bool IsNull() const;
    std::string AsString() const;
    int AsInteger() const;
    std::int64_t AsLargeInt() const;
    std::int64_t AsInt64() const { return AsLargeInt(); }
    double AsFloat() const;
    double AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    Variant AsVariant() const;
    Variant Value() const { return AsVariant(); }

    // Setters need Edit or Insert state. A text longer than a String field's size is cut;
    // an empty text makes a non-text field null.
    RowField& AsString(std::string_view v);
    RowField& AsString(const char* v) { return AsString(std::string_view(v ? v : "")); }
    RowField& AsInteger(int v) { return AsLargeInt(v); }
    RowField& AsLargeInt(std::int64_t v);
    RowField& AsInt64(std::int64_t v) { return AsLargeInt(v); }
    RowField& AsFloat(double v);
    RowField& AsCurrency(double v);
    RowField& AsDateTime(TDateTime v);
    RowField& AsBoolean(bool v);
    RowField& Value(const Variant& v);
    void Clear();

private:
    friend class RowSet;
    RowField(RowSet* set, int index) : set_(set), index_(index) {}
    RowSet* set_;
    int index_;
};

class RowSet {
public:
    using Bookmark = std::int64_t;  // 0: none
    using Predicate = std::function<bool(RowSet&)>;

    RowSet();
    ~RowSet();
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;

    // ---- structure
    void AddField(std::string name, FieldType type, int size = 0);
    void SetFields(const std::vector<FieldDef>& defs);
    int FieldCount() const;
    const FieldDef& FieldDefs(int index) const;
    int FieldIndex(std::string_view name) const;  // -1 when absent; case-insensitive
    // A missing field raises "Field 'X' not found".
    RowField FieldByName(std::string_view name);
    RowField Fields(int index);
    bool FindField(std::string_view name) const { return FieldIndex(name) >= 0; }

    // Replaces fields and rows by the query's columns and every row it gives (the query is opened
    // when it is not). With fields already defined and rows empty, only same-named columns are
    // copied (into the declared types and sizes).
    void LoadFromQuery(db::Query& query);
    // Removes every row (fields stay).
    void EmptyDataSet();
    // Removes rows and fields.
    void Clear();

    // ---- navigation over the visible rows (filtered, in the active order)
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    int RecNo() const;  // 1-based; 0 when empty
    void SetRecNo(int recNo);
    void MoveBy(int distance);

    // ---- editing
    DataSetState State() const;
    void Append();
    void Insert() { Append(); }
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const;

    // ---- orders and searches
    void AddIndex(const IndexDef& def);
    // An index added before; "" goes back to the order of insertion.
    void SetIndexName(std::string_view name);
    const std::string& IndexName() const;
    // Ascending on fields "A;B" (the original's IndexFieldNames); "" is the insertion order.
    void SetIndexFieldNames(std::string_view fields);
    // Exact key on the active order's leading fields; moves there when found.
    bool FindKey(std::initializer_list<Variant> key) { return FindKey(std::vector<Variant>(key)); }
    bool FindKey(const std::vector<Variant>& key);
    // Moves to the first row at or after the key in the active order (the last row when none).
    void FindNearest(std::initializer_list<Variant> key) { FindNearest(std::vector<Variant>(key)); }
    void FindNearest(const std::vector<Variant>& key);
    // Fields "A;B" and one value each; partial: a text value matches the start of the field.
    bool Locate(std::string_view fields, const std::vector<Variant>& values, unsigned options = 0);
    bool Locate(std::string_view field, const Variant& value, unsigned options = 0) {
        return Locate(field, std::vector<Variant>{value}, options);
    }
    Variant Lookup(std::string_view keyFields, const std::vector<Variant>& values,
                   std::string_view resultField);

    // The predicate sees the set positioned on the candidate row.
    void SetFilter(Predicate predicate);
    void SetFiltered(bool filtered);
    bool Filtered() const;

    // Over the visible rows; Sum of no rows is 0, Min/Max of no rows or of nulls only are null.
    double Sum(std::string_view field);
    Variant Min(std::string_view field);
    Variant Max(std::string_view field);
    int Count(std::string_view field);  // rows whose field is not null

    // ---- bookmarks
    Bookmark GetBookmark() const;
    bool BookmarkValid(Bookmark b) const;
    void GotoBookmark(Bookmark b);  // raises "Record not found" for a row gone or hidden

    // ---- master-detail: this set shows only rows whose detail fields equal the master's
    // current values ("A;B" each) and fills them in on Append. Null master detaches.
    void SetMaster(RowSet* master, std::string_view detailFields, std::string_view masterFields);

    // ---- reading any visible row without moving (views, reports)
    Variant ValueAt(int row, int field) const;      // row 0-based over the visible rows
    std::string TextAt(int row, int field) const;   // as AsString

    // ---- observers (views): called after a change unless controls are disabled
    enum class Change { Reset, Row, Current };
    using Listener = std::function<void(Change, int row)>;
    int Subscribe(Listener listener);
    void Unsubscribe(int id);
    void DisableControls();
    void EnableControls();  // the last one resets every view

    struct Impl;

private:
    friend class RowField;
    std::unique_ptr<Impl> d_;
    void CheckBrowseMode();
};

const char* FieldTypeName(FieldType t);

} // namespace plat
