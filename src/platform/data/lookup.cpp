/*
 * Lists the key and text pairs of a bound row set, translates one into the other, and sets a
 * one-field text filter. Searches see only the rows the list source currently shows.
 */
#include "platform/data/lookup.h"

#include "platform/text/text.h"

namespace plat {

std::vector<std::pair<Variant, std::string>> LookupBinding::Items() const {
    std::vector<std::pair<Variant, std::string>> out;
    if (!listSource) return out;
    int k = listSource->FieldIndex(keyField), t = listSource->FieldIndex(listField);
    if (k < 0 || t < 0) throw EDataSetError("Lookup: field '" + (k < 0 ? keyField : listField) + "' not found");
    for (int i = 0; i < listSource->RecordCount(); ++i) out.emplace_back(listSource->ValueAt(i, k), listSource->TextAt(i, t));
    return out;
}

std::string LookupBinding::TextOf(const Variant& key) const {
    if (!listSource || key.IsNull()) return std::string();
    // Lookup leaves the list source's cursor where it is, so a grid on the same set does not move.
    Variant v = listSource->Lookup(keyField, {key}, listField);
    return v.IsNull() ? std::string() : v.AsString();
}

Variant LookupBinding::KeyOf(const std::string& text) const {
    if (!listSource) return Variant();
    return listSource->Lookup(listField, {Variant(text)}, keyField);
}

void ApplyTextFilter(RowSet& rows, const std::string& field, const std::string& pattern) {
    if (pattern.empty()) {
        rows.SetFiltered(false);
        return;
    }
    bool prefix = pattern.back() == '*';
    std::string wanted = AnsiUpperCase(prefix ? pattern.substr(0, pattern.size() - 1) : pattern);
    // Captures copies because the row set keeps the predicate and runs it on later rebuilds. "ab*"
    // leaves wanted as "AB" with prefix set.
    rows.SetFilter([field, wanted, prefix](RowSet& r) {
        std::string v = AnsiUpperCase(r.FieldByName(field).AsString());
        return prefix ? v.rfind(wanted, 0) == 0 : v == wanted;
    });
    rows.SetFiltered(true);
}

} // namespace plat
