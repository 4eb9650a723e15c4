/*
 * Implements the parts of run-time type information that do not depend on a property's C++ type.
 * Each ClassInfo merges its parent's property list with its own and indexes it by upper-cased
 * name; the helpers then read, write, copy and follow paths through that list. The parent's
 * ClassInfo must be complete before the child's is built and must outlive it, because the child
 * keeps pointers to the parent's properties.
 */
#include "platform/rtti/rtti.h"

#include <cstring>
#include <unordered_map>

namespace plat {

namespace {

// Longest name FindProperty can upper-case in a stack buffer; longer ones take a heap string.
constexpr std::size_t kShortName = 64;

// Changes only a to z. Accented letters pass through unchanged, so they must match exactly in name
// comparisons.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCopy(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = UpperAscii(c);
    return r;
}

bool SameAsciiName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// PropInfo

TObject* PropInfo::GetObject(const TObject&) const { RaiseWrongKind("GetObject"); }
// The base versions of these accessors raise; property classes that hold an object or a list
// override the ones that apply.
void PropInfo::SetObject(TObject&, std::unique_ptr<TObject>) const { RaiseWrongKind("SetObject"); }
TObjectListBase* PropInfo::GetList(const TObject&) const { RaiseWrongKind("GetList"); }

void PropInfo::RaiseNotWritable() const {
    throw Exception("Propriedade " + name_ + " é somente leitura");
}

void PropInfo::RaiseWrongKind(const char* what) const {
    throw Exception("Propriedade " + name_ + ": " + what + " não se aplica ao seu tipo");
}

std::string PropInfo::GetEnumName(int ordinal) const {
    if (ordinal < 0 || ordinal >= static_cast<int>(enumNames_.size())) return {};
    return enumNames_[static_cast<std::size_t>(ordinal)];
}

int PropInfo::GetEnumValue(std::string_view name) const {
    for (std::size_t i = 0; i < enumNames_.size(); ++i)
        if (SameAsciiName(enumNames_[i], name)) return static_cast<int>(i);
    return -1;
}

// With names {"tpA", "tpB"}, ordinal 1 gives "tpB" and ordinal 5 gives an empty text. An
// enumeration without names stays a number.
Variant PropInfo::GetValueNamed(const TObject& obj) const {
    Variant v = GetValue(obj);
    if (kind_ == PropKind::Enum && !enumNames_.empty()) return Variant(GetEnumName(v.AsInteger()));
    return v;
}

std::string PropInfo::GetValueText(const TObject& obj) const { return GetValueNamed(obj).AsString(); }

// ---------------------------------------------------------------------------------------------
// ClassInfo

struct ClassInfo::Index {
    std::vector<std::string> upperNames;   // owns the text the map's keys point into
    std::unordered_map<std::string_view, const PropInfo*> byUpperName;
};

ClassInfo::~ClassInfo() = default;

ClassInfo::ClassInfo(std::string name, const ClassInfo* parent, Factory factory,
                     std::vector<std::unique_ptr<PropInfo>> ownProps)
    : name_(std::move(name)), parent_(parent), factory_(factory), own_(std::move(ownProps)),
      index_(std::make_unique<Index>()) {
    // Starts from the parent's merged list, so inherited properties keep their places and are
    // shared, not duplicated.
    if (parent_) all_ = parent_->all_;
    for (auto& p : own_) p->owner_ = this;

    // Own names replace inherited ones of the same name in their place.
    for (auto& p : own_) {
        // A parent with A and B and a class publishing B and C give A, the class's B, then C.
        // Owner() therefore names the class that published the property in use.
        bool replaced = false;
        for (auto& existing : all_) {
            if (SameAsciiName(existing->Name(), p->Name())) {
                existing = p.get();
                replaced = true;
                break;
            }
        }
        if (!replaced) all_.push_back(p.get());
    }

    // The keys point into upperNames, which must not grow afterwards.
    index_->upperNames.reserve(all_.size());
    // Growth would move the strings, and a short string may keep its characters inside the object
    // itself, leaving the map's views dangling.
    for (const PropInfo* p : all_) index_->upperNames.push_back(UpperCopy(p->Name()));
    index_->byUpperName.reserve(all_.size());
    // The merge above has already made the names unique apart from ASCII case, so no entry is
    // dropped here.
    for (std::size_t i = 0; i < all_.size(); ++i)
        index_->byUpperName.emplace(std::string_view(index_->upperNames[i]), all_[i]);
}

// The index holds upper-cased keys, so the name asked for must be upper-cased the same way. The
// temporary view is needed only during the lookup.
const PropInfo* ClassInfo::FindProperty(std::string_view name) const {
    const auto& byName = index_->byUpperName;
    if (byName.empty()) return nullptr;
    if (name.size() <= kShortName) {
        char buf[kShortName];
        for (std::size_t i = 0; i < name.size(); ++i) buf[i] = UpperAscii(name[i]);
        auto it = byName.find(std::string_view(buf, name.size()));
        return it == byName.end() ? nullptr : it->second;
    }
    std::string upper = UpperCopy(name);
    auto it = byName.find(std::string_view(upper));
    return it == byName.end() ? nullptr : it->second;
}

// A missing factory and a factory that answers nullptr, as for an abstract class, both give an
// empty pointer.
std::unique_ptr<TObject> ClassInfo::NewInstance() const {
    return std::unique_ptr<TObject>(factory_ ? factory_() : nullptr);
}

// The constructor does run; the published properties are cleared afterwards. For accessor
// properties this calls the setter with zero, including its side effects, while read-only ones and
// unpublished members keep what the constructor gave them.
std::unique_ptr<TObject> ClassInfo::NewBlankInstance() const {
    std::unique_ptr<TObject> obj = NewInstance();
    if (!obj) return obj;
    for (const PropInfo* p : all_) p->Clear(*obj);
    return obj;
}

// Compares addresses, not names, which relies on each class having a single static ClassInfo.
bool ClassInfo::InheritsFrom(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (c == &other) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Root classes

const ClassInfo& TObject::StaticClassInfo() {
    static const plat::ClassInfo info("TObject", nullptr, &detail::NewObject<TObject>, {});
    return info;
}

const ClassInfo& TPersistent::StaticClassInfo() {
    static const plat::ClassInfo info("TPersistent", &TObject::StaticClassInfo(),
                                      &detail::NewObject<TPersistent>, {});
    return info;
}

void TObjectListBase::RaiseIndex(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// ---------------------------------------------------------------------------------------------
// Helpers

void AssignProperty(TObject* obj, std::string_view name, const Variant& value) noexcept {
    // The function is noexcept, so an exception escaping from a conversion or a setter would end
    // the program.
    try {
        if (!obj) return;
        const PropInfo* p = obj->ClassInfo()->FindProperty(name);
        if (!p || !p->IsWritable()) return;
        // Objects and lists cannot be written from a variant; their SetValue would raise.
        if (p->Kind() == PropKind::Object || p->Kind() == PropKind::List) return;
        p->SetValue(*obj, value);
    } catch (...) {
        // The original swallowed every failure of a property assignment.
    }
}

// Copies recursively through owned objects and list items, so the objects must form a tree: a
// cycle would never end. Unpublished members are not copied.
std::unique_ptr<TObject> CopyObject(const TObject& src) {
    const plat::ClassInfo* cls = src.ClassInfo();
    // Starting blank matters for lists: items put in by the constructor would otherwise remain
    // ahead of the copied ones.
    std::unique_ptr<TObject> dst = cls->NewBlankInstance();
    if (!dst) throw Exception("Não é possível criar um objeto da classe " + cls->Name());
    for (const PropInfo* p : cls->Properties()) {
        switch (p->Kind()) {
        case PropKind::Object:
            // With no source object the member stays empty, as the blank instance left it.
            if (TObject* sub = p->GetObject(src)) p->SetObject(*dst, CopyObject(*sub));
            break;
        case PropKind::List: {
            TObjectListBase* from = p->GetList(src);
            TObjectListBase* to = p->GetList(*dst);
            for (int i = 0; i < from->Count(); ++i) {
                TObject* item = from->Item(i);
                // Empty entries are added too, so the copied items keep their positions.
                to->AddObject(item ? CopyObject(*item) : nullptr);
            }
            break;
        }
        default:
            // Read-only properties are skipped. Enumerations travel as ordinals, so their names
            // play no part in the copy.
            if (p->IsReadable() && p->IsWritable()) p->SetValue(*dst, p->GetValue(src));
            break;
        }
    }
    return dst;
}

// For "Cliente.Cidade.Nome" the dots are at 7 and 14, so the parts start at 0, 8 and 15. The first
// two move current to the held object; the last is read as a value. An empty path looks up an
// empty name.
Variant GetPropertyPath(const TObject& obj, std::string_view path) {
    const TObject* current = &obj;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = path.find('.', start);
        std::string_view part = path.substr(start, dot == std::string_view::npos ? std::string_view::npos
                                                                                  : dot - start);
        const PropInfo* p = current->ClassInfo()->FindProperty(part);
        if (dot == std::string_view::npos) {
            if (!p) throw Exception("Propriedade " + std::string(part) + " não encontrada");
            // A last part that is itself an object or a list raises here, since it has no variant
            // value.
            return p->GetValueNamed(*current);
        }
        if (!p || p->Kind() != PropKind::Object)
            throw Exception("Propriedade " + std::string(part) + " não é um objeto");
        current = p->GetObject(*current);
        // A missing object in the middle of the path has no value to compare.
        if (!current) return Variant();
        start = dot + 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Conversions

namespace detail {

Variant ToVariant(const std::string& v) { return Variant(v); }
Variant ToVariant(bool v) { return Variant(v); }
Variant ToVariant(int v) { return Variant(v); }
Variant ToVariant(std::int64_t v) { return Variant(v); }
Variant ToVariant(double v) { return Variant(v); }
Variant ToVariant(TDateTime v) { return Variant(v); }

std::string VariantToString(const Variant& v) { return v.AsString(); }
bool VariantToBool(const Variant& v) { return v.AsBoolean(); }
int VariantToInt(const Variant& v) { return v.AsInteger(); }
std::int64_t VariantToInt64(const Variant& v) { return v.AsInt64(); }
double VariantToDouble(const Variant& v) { return v.AsDouble(); }
TDateTime VariantToDateTime(const Variant& v) { return v.AsDateTime(); }

// With names {"tpA", "tpB"}, the text "TPB" gives 1 and the number 2 raises. Text that matches no
// name goes on to the integer conversion. Without names there is no range to check, so whatever
// ordinal results is accepted.
int VariantToEnum(const Variant& v, const std::vector<std::string>& names, const std::string& prop) {
    if (v.Type() == VarType::String) {
        std::string text = v.AsString();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (SameAsciiName(names[i], text)) return static_cast<int>(i);
    }
    int ordinal = v.AsInteger();
    if (!names.empty() && (ordinal < 0 || ordinal >= static_cast<int>(names.size())))
        throw EConvertError("Valor " + v.AsString() + " fora da enumeração da propriedade " + prop);
    return ordinal;
}

} // namespace detail

} // namespace plat
