#pragma once
// Inside of RowSet, shared by its source files only.
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/data/rowset.h"

namespace plat::detail {

// One value; the field's type says which member holds it (Currency: i in ten-thousandths).
struct Cell {
    bool null = true;
    union {
        std::int64_t i = 0;
        double d;
    };
    std::string s;
};

struct Row {
    std::int64_t id = 0;
    std::vector<Cell> cells;
};

Variant CellValue(const FieldDef& f, const Cell& c);
std::string CellText(const FieldDef& f, const Cell& c);
void SetCell(const FieldDef& f, Cell& c, const Variant& v);
int CompareCells(const FieldDef& f, const Cell& a, const Cell& b, bool caseInsensitive);

} // namespace plat::detail

namespace plat {

struct RowSet::Impl {
    struct KeyPart {
        int field;
        bool descending;
        bool caseInsensitive;
    };

    std::vector<FieldDef> fields;
    std::unordered_map<std::string, int> byName;  // upper-case name
    std::vector<std::unique_ptr<detail::Row>> rows;  // insertion order
    std::vector<detail::Row*> view;                  // visible rows in the active order
    int cur = -1;
    bool eof = true;
    bool bof = true;
    DataSetState state = DataSetState::Browse;
    detail::Row buffer;
    detail::Row* probe = nullptr;  // the row a filter predicate is looking at
    std::int64_t nextId = 0;
    std::int64_t autoInc = 0;
    bool readOnly = false;

    std::vector<IndexDef> indexes;
    std::vector<KeyPart> order;
    std::string indexName;
    bool lastKeyMatch = false;

    Predicate filter;
    bool filtered = false;

    RowSet* master = nullptr;
    int masterListener = 0;
    std::vector<int> detailFields;
    std::vector<int> masterFields;

    std::map<int, Listener> listeners;
    int nextListener = 0;
    int disabled = 0;

    int FieldIndex(std::string_view name) const;
    int RequireField(std::string_view name) const;
    std::vector<int> RequireFields(std::string_view list) const;
    detail::Row* CurrentRow() const;
    const detail::Cell& ReadCell(int field) const;
    detail::Cell& WriteCell(int field);
    int CompareRows(const detail::Row& a, const detail::Row& b) const;
    bool PassesMaster(const detail::Row& r) const;
    bool Passes(RowSet& self, detail::Row& r);
    void InsertIntoView(detail::Row* r);
    void RebuildView(RowSet& self, detail::Row* keep);
    void Notify(Change change, int row);
};

} // namespace plat
