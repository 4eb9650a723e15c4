/*
 * Maps record objects to and from SOAP XML by means of field tables built at run time. Each field
 * builder in `detail` returns a `FieldInfo` whose `read` and `write` closures know one member, and
 * `BuildTypeInfo` gathers them into a `TypeInfo`. `ReadRecord` and `WriteRecord` walk those
 * fields, and record-valued fields call them again for nested elements. Text passes through the
 * `WireFrom` and `WireTo` functions, which throw on malformed numbers and dates. Mutex-guarded
 * registries find types and interfaces by name, and a per-thread stack of list items lets errors
 * say which item was being read.
 */
#include "platform/soap/remotable.h"

#include <charconv>
#include <limits>
#include <map>
#include <mutex>

#include "platform/base/exception.h"
#include "platform/text/text.h"

namespace plat::soap {

namespace {

// Holds pointers without owning them, so a registered `TypeInfo` must outlive its lookups. `all`
// keeps registration order, which the sorted map loses.
struct Registry {
    std::mutex lock;
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::vector<const TypeInfo*> all;
};

Registry& TheRegistry() {
    // Built on the first call, so registration also works from static initialisers in other source
    // files, whatever order they run in.
    static Registry r;
    return r;
}

// Callers pass the untrimmed text, so the message quotes exactly what arrived. It never returns,
// so they can go on as if the value were good.
[[noreturn]] void Invalid(const std::string& text, std::string_view what, const char* kind) {
    throw Exception("Valor inválido para " + std::string(what) + " (" + kind + "): '" + text + "'.");
}

} // namespace

// Inherited fields come first, from the root ancestor down, and this is also the order in which
// elements are written. The pointers lead into each type's own `fields`, so they last only while
// those vectors stay unchanged.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    if (parent) out = parent->AllFields();
    for (const auto& f : fields) out.push_back(&f);
    return out;
}

void RegisterType(const TypeInfo& info) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // The first registration of a name wins. A repeat changes neither container, which keeps `all`
    // free of duplicate names.
    if (r.byName.emplace(info.name, &info).second) r.all.push_back(&info);
}

const TypeInfo* FindType(std::string_view name) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const std::vector<const TypeInfo*>& AllTypes() { return TheRegistry().all; }

namespace {
struct TypesByNamespace {
    std::mutex lock;
    std::map<std::pair<std::string, std::string>, const TypeInfo*> byKey;
};
TypesByNamespace& TheTypesByNamespace() {
    static TypesByNamespace r;
    return r;
}
} // namespace

// Registers the type twice: by `name` alone, then by namespace and `schemaName`. The two locks are
// taken one after the other, never nested. A type whose plain name was already taken can still be
// found here through its namespace.
void RegisterType(const TypeInfo& info, std::string_view xmlNamespace) {
    RegisterType(info);
    TypesByNamespace& r = TheTypesByNamespace();
    std::lock_guard<std::mutex> guard(r.lock);
    r.byKey.emplace(std::make_pair(std::string(xmlNamespace), info.schemaName), &info);
}

const TypeInfo* FindType(std::string_view name, std::string_view xmlNamespace) {
    TypesByNamespace& r = TheTypesByNamespace();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byKey.find(std::make_pair(std::string(xmlNamespace), std::string(name)));
    return it == r.byKey.end() ? nullptr : it->second;
}

namespace {
struct Interfaces {
    std::mutex lock;
    std::map<std::string, const InterfaceInfo*, std::less<>> byName;
};
Interfaces& TheInterfaces() {
    static Interfaces r;
    return r;
}
} // namespace

std::string InterfaceInfo::SoapActionOf(std::string_view operation) const {
    // A fixed `soapAction` serves every operation of the interface. Otherwise the action is
    // composed: namespace "urn:x", separator "#" and operation "Get" give "urn:x#Get".
    return soapAction.empty() ? xmlNamespace + actionSeparator + std::string(operation) : soapAction;
}

// Returns a pointer into `operations`, or null when no name matches exactly.
const InterfaceInfo::Operation* InterfaceInfo::FindOperation(std::string_view operation) const {
    for (const auto& o : operations)
        if (o.name == operation) return &o;
    return nullptr;
}

void RegisterInterface(const InterfaceInfo& info) {
    Interfaces& r = TheInterfaces();
    std::lock_guard<std::mutex> guard(r.lock);
    // As with types, the first interface registered under a name stays and later ones are ignored.
    r.byName.emplace(info.name, &info);
}

const InterfaceInfo* FindInterface(std::string_view name) {
    Interfaces& r = TheInterfaces();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

void ReadRecord(TRemotable& rec, const XmlNode& element) {
    const TypeInfo& t = rec.GetTypeInfo();
    // The array style comes from the record's own reported type and also governs inherited fields,
    // whatever the parent's `inlineArrays` says.
    for (const FieldInfo* f : t.AllFields()) f->read(rec, element, t.inlineArrays);
}

void WriteRecord(const TRemotable& rec, XmlNode& element) {
    const TypeInfo& t = rec.GetTypeInfo();
    for (const FieldInfo* f : t.AllFields()) f->write(rec, element, t.inlineArrays);
}

std::string WireFromInt(std::int64_t v) {
    // The longest value, the minimum of a 64-bit integer, takes 20 characters, so the conversion
    // cannot run out of room and its error code needs no check.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

std::string WireFromDouble(double v) {
    // Only NaN differs from itself. The three special values are handled first because `to_chars`
    // would spell them "nan" and "inf", not the XML Schema way.
    if (v != v) return "NaN";
    if (v == std::numeric_limits<double>::infinity()) return "INF";
    if (v == -std::numeric_limits<double>::infinity()) return "-INF";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);  // shortest form that reads back exactly
    return std::string(buf, res.ptr);
}

std::string WireFromBool(bool v) { return v ? "true" : "false"; }

std::string WireFromDateTime(TDateTime local) { return DateTimeToIso8601(local, true); }

std::int64_t WireToInt64(const std::string& text, std::string_view what) {
    std::string t = Trim(text);
    // Blank text counts as zero, not as an error.
    if (t.empty()) return 0;
    const char* b = t.data();
    // `from_chars` accepts a minus sign but not a plus, so "+5" has to be parsed from the "5".
    if (*b == '+') ++b;
    std::int64_t v = 0;
    auto res = std::from_chars(b, t.data() + t.size(), v);
    // Checking the end pointer rejects trailing characters: "12x" parses as 12 but stops before
    // the "x". A number too large for 64 bits fails through the error code.
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) Invalid(text, what, "inteiro");
    return v;
}

double WireToDouble(const std::string& text, std::string_view what) {
    std::string t = Trim(text);
    if (t.empty()) return 0;
    if (t == "INF" || t == "+INF") return std::numeric_limits<double>::infinity();
    if (t == "-INF") return -std::numeric_limits<double>::infinity();
    if (t == "NaN") return std::numeric_limits<double>::quiet_NaN();
    const char* b = t.data();
    if (*b == '+') ++b;
    double v = 0;
    auto res = std::from_chars(b, t.data() + t.size(), v);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) Invalid(text, what, "número");
    return v;
}

bool WireToBool(const std::string& text) {
    std::string t = Trim(text);
    // Any other text, including an empty one or "TRUE", reads as false and raises no error.
    return t == "true" || t == "1";
}

TDateTime WireToDateTime(const std::string& text, std::string_view what) {
    TDateTime result;
    if (!TryIso8601ToDateTime(Trim(text), result)) Invalid(text, what, "data e hora");
    return result;
}

namespace detail {

namespace {

// `no` is compared by address and not owned, so the node must stay in place while its entry is on
// the stack.
struct Item {
    const XmlNode* no;
    std::string lista;
    std::size_t posicao;
};
// The items of lists being read on this thread, outermost first.
thread_local std::vector<Item> itensLidos;

} // namespace

// Pushes on construction and pops on destruction, so nested lists unwind in the right order and an
// exception in the middle of an item still leaves the stack balanced.
ItemDaLista::ItemDaLista(const XmlNode& item, std::string lista, std::size_t posicao) {
    itensLidos.push_back(Item{&item, std::move(lista), posicao});
}

ItemDaLista::~ItemDaLista() { itensLidos.pop_back(); }

// Returns the single child with this name, or null when it is missing or nil, so field readers
// treat both cases alike. The search goes on after a match in order to find a repeat, and a repeat
// throws even if one of the two is nil.
const XmlNode* Present(const XmlNode& parent, const std::string& name) {
    const XmlNode* n = nullptr;
    for (const auto& c : parent.children) {
        if (c.name != name) continue;
        // A field the peer gives twice is no answer: taking either value would leave the other
        // untold. Inside an item of a list, the item is named: its element is every item's.
        if (n) {
            std::string onde = "de " + parent.name.substr(0, 100);
            if (!itensLidos.empty()) {
                const Item& item = itensLidos.back();
                const std::string qual = "do item " + std::to_string(item.posicao) + " de " + item.lista.substr(0, 100);
                // If the parent is itself the item, only the item is named, as in "do item 2 de
                // Itens". For a record nested inside it, both appear: "de Endereco do item 2 de
                // Itens".
                onde = item.no == &parent ? qual : onde + " " + qual;
            }
            throw Exception("Resposta do serviço com o elemento " + name + " " + onde + " informado duas vezes.");
        }
        n = &c;
    }
    return n && !n->nil ? n : nullptr;
}

// Inline lists are repeated children of the parent, so the duplicate check in `Present` must not
// apply to them. Otherwise one holder element contains the items, whose names are not checked, and
// a second holder throws. Nil items are dropped in both forms.
std::vector<const XmlNode*> Items(const XmlNode& parent, const std::string& name, bool inlineArrays) {
    std::vector<const XmlNode*> out;
    if (inlineArrays) {
        for (const XmlNode* n : parent.ChildrenNamed(name))
            if (!n->nil) out.push_back(n);
        return out;
    }
    if (const XmlNode* holder = Present(parent, name))
        for (const auto& c : holder->children)
            if (!c.nil) out.push_back(&c);
    return out;
}

// Without inline arrays every call adds a new holder, so writers call it once per list and only
// after ruling out an empty one.
XmlNode& ArrayHolder(XmlNode& parent, const std::string& name, bool inlineArrays) {
    if (inlineArrays) return parent;
    return parent.Add(name);
}

namespace {

FieldInfo Named(std::string_view member, WireKind kind) {
    FieldInfo f;
    f.name = WireName(member);
    f.kind = kind;
    return f;
}

template <class T> FieldInfo IntegerField(std::string_view member, MemberOf<T> ptr, WireKind kind) {
    FieldInfo f = Named(member, kind);
    // The closure keeps its own copy of the name, since `f` is returned and may be moved or
    // copied. An absent element leaves the member as it was.
    f.read = [ptr, name = f.name](TRemotable& r, const XmlNode& e, bool) {
        if (auto* n = Present(e, name)) r.*ptr = static_cast<T>(WireToInt64(n->text, name));
    };
    f.write = [ptr, name = f.name](const TRemotable& r, XmlNode& e, bool) { e.Add(name, WireFromInt(r.*ptr)); };
    return f;
}

} // namespace

FieldInfo ScalarField(std::string_view member, MemberOf<Str> ptr) {
    FieldInfo f = Named(member, WireKind::String);
    f.read = [ptr, name = f.name](TRemotable& r, const XmlNode& e, bool) {
        if (auto* n = Present(e, name)) r.*ptr = n->text;
    };
    f.write = [ptr, name = f.name](const TRemotable& r, XmlNode& e, bool) { e.Add(name, r.*ptr); };
    return f;
}

FieldInfo ScalarField(std::string_view member, MemberOf<Bool> ptr) {
    FieldInfo f = Named(member, WireKind::Boolean);
    f.read = [ptr, name = f.name](TRemotable& r, const XmlNode& e, bool) {
        if (auto* n = Present(e, name)) r.*ptr = WireToBool(n->text);
    };
    f.write = [ptr, name = f.name](const TRemotable& r, XmlNode& e, bool) { e.Add(name, WireFromBool(r.*ptr)); };
    return f;
}

FieldInfo ScalarField(std::string_view member, MemberOf<Int> ptr) { return IntegerField(member, ptr, WireKind::Int); }

FieldInfo ScalarField(std::string_view member, MemberOf<Long> ptr) { return IntegerField(member, ptr, WireKind::Long); }

FieldInfo ScalarField(std::string_view member, MemberOf<Dbl> ptr) {
    FieldInfo f = Named(member, WireKind::Double);
    f.read = [ptr, name = f.name](TRemotable& r, const XmlNode& e, bool) {
        if (auto* n = Present(e, name)) r.*ptr = WireToDouble(n->text, name);
    };
    f.write = [ptr, name = f.name](const TRemotable& r, XmlNode& e, bool) { e.Add(name, WireFromDouble(r.*ptr)); };
    return f;
}

FieldInfo ScalarField(std::string_view member, MemberOf<Decimal> ptr) {
    FieldInfo f = Named(member, WireKind::Decimal);
    f.read = [ptr, name = f.name](TRemotable& r, const XmlNode& e, bool) {
        // The text is kept verbatim with no numeric conversion, so "1.10" does not become "1.1"
        // and no digits are lost.
        if (auto* n = Present(e, name)) (r.*ptr).text = n->text;
    };
    f.write = [ptr, name = f.name](const TRemotable& r, XmlNode& e, bool) {
        const Decimal& d = r.*ptr;
        if (!d.text.empty()) e.Add(name, d.text);
    };
    return f;
}

FieldInfo ScalarField(std::string_view member, MemberOf<DateTimeOpt> ptr) {
    FieldInfo f = Named(member, WireKind::DateTime);
    f.read = [ptr, name = f.name](TRemotable& r, const XmlNode& e, bool) {
        if (auto* n = Present(e, name)) r.*ptr = WireToDateTime(n->text, name);
    };
    f.write = [ptr, name = f.name](const TRemotable& r, XmlNode& e, bool) {
        const DateTimeOpt& v = r.*ptr;
        // An unset date produces no element at all, unlike numbers and booleans, which are always
        // written.
        if (v) e.Add(name, WireFromDateTime(*v));
    };
    return f;
}

FieldInfo ScalarField(std::string_view member, MemberOf<StrArr> ptr) {
    FieldInfo f = Named(member, WireKind::StringArray);
    f.read = [ptr, name = f.name](TRemotable& r, const XmlNode& e, bool inl) {
        StrArr& v = r.*ptr;
        // Items are appended without clearing, so reading into a record that already holds values
        // extends the list.
        for (const XmlNode* n : Items(e, name, inl)) v.push_back(n->text);
    };
    f.write = [ptr, name = f.name](const TRemotable& r, XmlNode& e, bool inl) {
        const StrArr& v = r.*ptr;
        if (v.empty()) return;
        XmlNode& holder = ArrayHolder(e, name, inl);
        // With field "tags" and values "a" and "b", the inline form adds two "tags" elements to
        // the record, while the other form adds one "tags" holding two "item" elements.
        for (const auto& item : v) (inl ? e : holder).Add(inl ? name : "item", item);
    };
    return f;
}

// The position in `values` is the number exchanged with `access`, so their order must match what
// its `get` and `set` expect. With values "A" and "B", reading "B" sets index 1. The address of
// `access` is kept, so it must outlive the field.
FieldInfo EnumField(std::string_view member, MemberBytes ptr, const EnumAccess& access,
                    std::vector<std::string> values) {
    FieldInfo f = Named(member, WireKind::Enum);
    f.enumValues = std::move(values);
    f.read = [ptr, a = &access, name = f.name, values = f.enumValues](TRemotable& r, const XmlNode& e, bool) {
        if (auto* n = Present(e, name))
            for (std::size_t i = 0; i < values.size(); ++i)
                if (values[i] == n->text) a->set(r, ptr, i);
    };
    f.write = [ptr, a = &access, name = f.name, values = f.enumValues](const TRemotable& r, XmlNode& e, bool) {
        const std::size_t i = a->get(r, ptr);
        // An index beyond the table has no wire name, so the element is left out.
        if (i < values.size()) e.Add(name, values[i]);
    };
    return f;
}

FieldInfo RecordField(std::string_view member, MemberBytes ptr, const RecordAccess& access) {
    FieldInfo f = Named(member, WireKind::Record);
    f.elementType = access.type;
    f.read = [ptr, a = &access, name = f.name](TRemotable& r, const XmlNode& e, bool) {
        if (auto* n = Present(e, name)) {
            std::unique_ptr<TRemotable> v = a->create();
            // The new record is filled before it is handed over, so if reading throws, the member
            // still has its previous value.
            ReadRecord(*v, *n);
            a->set(r, ptr, std::move(v));
        }
    };
    f.write = [ptr, a = &access, name = f.name](const TRemotable& r, XmlNode& e, bool) {
        // A null record writes no element, which reads back as absent.
        if (const TRemotable* v = a->get(r, ptr)) WriteRecord(*v, e.Add(name));
    };
    return f;
}

FieldInfo RecordArrayField(std::string_view member, MemberBytes ptr, const RecordArrayAccess& access) {
    FieldInfo f = Named(member, WireKind::RecordArray);
    f.elementType = access.type;
    f.read = [ptr, a = &access, name = f.name](TRemotable& r, const XmlNode& e, bool inl) {
        std::size_t posicao = 0;
        for (const XmlNode* n : Items(e, name, inl)) {
            // Must come before `ReadRecord` and live until the end of the iteration, so that
            // errors deep inside can name this item. Positions start at 1 and count only the items
            // `Items` returned: after a nil second item, the third element is reported as item 2.
            ItemDaLista item(*n, name, ++posicao);
            std::unique_ptr<TRemotable> v = a->create();
            ReadRecord(*v, *n);
            a->append(r, ptr, v);
        }
    };
    f.write = [ptr, a = &access, name = f.name](const TRemotable& r, XmlNode& e, bool inl) {
        const std::size_t count = a->size(r, ptr);
        if (count == 0) return;
        XmlNode& holder = ArrayHolder(e, name, inl);
        for (std::size_t i = 0; i < count; ++i) {
            XmlNode& el = inl ? e.Add(name) : holder.Add("item");
            // A null entry still gets its empty element, so the number and positions of the items
            // are preserved.
            if (const TRemotable* item = a->at(r, ptr, i)) WriteRecord(*item, el);
        }
    };
    return f;
}

TypeInfo BuildTypeInfo(const char* name, const TypeInfo* parent, bool inlineArrays, std::vector<FieldInfo> fields,
                       std::unique_ptr<TRemotable> (*create)()) {
    TypeInfo t;
    t.name = name;
    // Both names start out equal. `schemaName` is the one used in the namespace lookup, so
    // changing it before registration affects that lookup and not the one by plain name.
    t.schemaName = name;
    t.parent = parent;
    t.inlineArrays = inlineArrays;
    // Holds only the type's own fields. Inherited ones are reached through `parent`, which must
    // therefore outlive this object.
    t.fields = std::move(fields);
    t.create = create;
    return t;
}

} // namespace detail
} // namespace plat::soap
