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

} // namespace plat
