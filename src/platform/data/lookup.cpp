#include "platform/data/lookup.h"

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
    Variant v = listSource->Lookup(keyField, {key}, listField);
    return v.IsNull() ? std::string() : v.AsString();
}

Variant LookupBinding::KeyOf(const std::string& text) const {
    if (!listSource) return Variant();
    return listSource->Lookup(listField, {Variant(text)}, keyField);
}

} // namespace plat
