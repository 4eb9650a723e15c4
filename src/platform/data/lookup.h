#pragma once
// A lookup: a list source (row set), the key field stored and the field the user sees.
#include <string>
#include <utility>
#include <vector>

#include "platform/data/rowset.h"

namespace plat {

struct LookupBinding {
    RowSet* listSource = nullptr;
    std::string keyField;
    std::string listField;

    // Keys and texts of the visible rows, in the list source's order.
    std::vector<std::pair<Variant, std::string>> Items() const;
    // The text of a key ("" when absent) and the key of a text (null when absent).
    std::string TextOf(const Variant& key) const;
    Variant KeyOf(const std::string& text) const;
};

// The local filter of the older list screens on one field: a pattern ending with "*" keeps the
// rows whose text begins with what precedes it, any other pattern the rows equal to it (both
// ignoring letter case); an empty pattern switches the filter off.
void ApplyTextFilter(RowSet& rows, const std::string& field, const std::string& pattern);

} // namespace plat
