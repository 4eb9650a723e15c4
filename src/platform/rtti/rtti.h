#pragma once
// Published properties: the run-time type information the generic data access, the object
// copy and the sort by property rely on.
//
// A record declares its published properties once, one line each:
//
//   // header
//   class TCidades : public plat::TPersistent {
//       MV_CLASS(TCidades, plat::TPersistent)
//   public:
//       std::string Codcidade;
//       double AliqIRRF = 0;
//       TDateTime Version;
//       TTipo Tipo = TTipo::tpA;
//       std::unique_ptr<TEstado> Estado;          // Object
//       plat::TObjectList<TBairro> Bairros;         // List
//       int GetTotal() const; void SetTotal(int);
//   };
//   // source (exactly one MV_PUBLISHED per MV_CLASS, even with no properties)
//   MV_PUBLISHED(TCidades,
//       MV_PROP(Codcidade),
//       MV_PROP(AliqIRRF),
//       MV_PROP_NAMED("VERSAO", Version),
//       MV_PROP_ENUM(Tipo, {"tpA", "tpB"}),
//       MV_PROP(Estado),
//       MV_PROP(Bairros),
//       MV_PROP_RW("Total", &TCidades::GetTotal, &TCidades::SetTotal),
//       MV_PROP_READ("Dobro", &TCidades::GetDobro),
//       MV_PROP_OBJECT_READ("Pais", &TCidades::GetPais, FPais))  // read through the getter
//
// Member types: std::string -> String; int and smaller integers -> Integer; 64-bit integers ->
// Int64; double/float -> Double; TDateTime -> DateTime; bool -> Boolean; enumerations -> Enum
// (ordinals, names from MV_PROP_ENUM); std::unique_ptr<T> or T* of a TObject-derived T -> Object
// (the record owns it: a blank instance or a new object frees the one held; never publish a
// pointer to an object owned elsewhere);
// plat::TObjectList<T> -> List. Accessor pairs may mix a data member and a method
// (the original's "read FX write SetX").
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/variant/variant.h"

namespace plat {

class TObject;
class ClassInfo;
class TObjectListBase;

enum class PropKind { String, Integer, Int64, Double, DateTime, Boolean, Enum, Object, List };

// One published property of a class. Instances live as long as the program.
class PropInfo {
public:
    virtual ~PropInfo() = default;

    const std::string& Name() const { return name_; }
    PropKind Kind() const { return kind_; }
    bool IsReadable() const { return readable_; }
    bool IsWritable() const { return writable_; }
    // Names of an enumeration's values by ordinal (empty for other kinds or unnamed enums).
    const std::vector<std::string>& EnumNames() const { return enumNames_; }
    // The class of an Object property's object, or of a List property's items (nullptr otherwise).
    const plat::ClassInfo* ObjectClass() const { return objectClass_ ? &objectClass_() : nullptr; }
    // The class that declares the property.
    const plat::ClassInfo* Owner() const { return owner_; }

    // The value as a variant: an enumeration as its ordinal; Object and List kinds raise.
    virtual Variant GetValue(const TObject& obj) const = 0;
    // Writes a variant converting it to the property's type (text into numbers with the
    // platform conversions, an enumeration from its ordinal or its name). A null variant
    // writes the type's zero. Raises plat::Exception when not writable or not convertible.
    virtual void SetValue(TObject& obj, const Variant& value) const = 0;

    // Object kind: the object held (nullptr when none); SetObject replaces it and frees the old
    // one (a plain pointer member is owned by its record just as a unique_ptr is).
    virtual TObject* GetObject(const TObject& obj) const;
    virtual void SetObject(TObject& obj, std::unique_ptr<TObject> value) const;
    // List kind: the list member.
    virtual TObjectListBase* GetList(const TObject& obj) const;

    // Resets the property to its zero (scalars), nothing (objects), empty (lists).
    virtual void Clear(TObject& obj) const = 0;

    // An enumeration's value as its name ("" when out of range); other kinds as GetValue's text.
    std::string GetValueText(const TObject& obj) const;
    // The value with an enumeration as its name (what the sort by property compares).
    Variant GetValueNamed(const TObject& obj) const;
    // The name of an enumeration ordinal ("" when out of range); the ordinal of a name (-1 when
    // unknown; compared without regard to case).
    std::string GetEnumName(int ordinal) const;
    int GetEnumValue(std::string_view name) const;

protected:
    PropInfo(std::string name, PropKind kind, bool readable, bool writable)
        : name_(std::move(name)), kind_(kind), readable_(readable), writable_(writable) {}

    [[noreturn]] void RaiseNotWritable() const;
    [[noreturn]] void RaiseWrongKind(const char* what) const;

    std::string name_;
    PropKind kind_;
    bool readable_;
    bool writable_;
    std::vector<std::string> enumNames_;
    // Looked up when first asked for: a class may hold objects of its own class.
    const plat::ClassInfo& (*objectClass_)() = nullptr;
    const plat::ClassInfo* owner_ = nullptr;

    friend class plat::ClassInfo;
};

// The type information of one class: its name, its parent, its published properties.
class ClassInfo {
public:
    using Factory = TObject* (*)();

    ClassInfo(std::string name, const ClassInfo* parent, Factory factory,
              std::vector<std::unique_ptr<PropInfo>> ownProps);
    ~ClassInfo();
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    const std::string& Name() const { return name_; }
    const ClassInfo* Parent() const { return parent_; }
    // Inherited properties first, then the class's own, in declaration order; a property
    // published again under the same name replaces the inherited one in its place.
    const std::vector<const PropInfo*>& Properties() const { return all_; }
    // Case-insensitive; nullptr when absent.
    const PropInfo* FindProperty(std::string_view name) const;
    bool HasPublishedProperties() const { return !all_.empty(); }

    // A new object through its default constructor (nullptr for an abstract class).
    std::unique_ptr<TObject> NewInstance() const;
    // A new object whose published scalars are zero, empty or false, object members empty
    // and lists empty: the original's object "made without running its constructor".
    std::unique_ptr<TObject> NewBlankInstance() const;

    bool InheritsFrom(const ClassInfo& other) const;  // true for the class itself

private:
    std::string name_;
    const ClassInfo* parent_;
    Factory factory_;
    std::vector<std::unique_ptr<PropInfo>> own_;
    std::vector<const PropInfo*> all_;
    struct Index;   // upper-cased names -> properties
    std::unique_ptr<Index> index_;
};

// The root of every class with type information.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;

    static const plat::ClassInfo& StaticClassInfo();
    virtual const plat::ClassInfo* ClassInfo() const { return &StaticClassInfo(); }
    const std::string& ClassName() const { return ClassInfo()->Name(); }
    bool InheritsFrom(const plat::ClassInfo& cls) const { return ClassInfo()->InheritsFrom(cls); }
};

// The original's base of classes with published properties.
class TPersistent : public TObject {
public:
    static const plat::ClassInfo& StaticClassInfo();
    const plat::ClassInfo* ClassInfo() const override { return &StaticClassInfo(); }
    using inherited = TObject;
};

// ---------------------------------------------------------------------------------------------
// Owning lists of objects.

class TObjectListBase {
public:
    virtual ~TObjectListBase() = default;
    virtual int Count() const = 0;
    virtual TObject* Item(int index) const = 0;   // raises EListError out of range
    // Takes the object; raises plat::Exception when it is not of the list's item class.
    virtual int AddObject(std::unique_ptr<TObject> obj) = 0;
    virtual void Clear() = 0;
    virtual const plat::ClassInfo& ItemClass() const = 0;

protected:
    [[noreturn]] static void RaiseIndex(int index);
};

template <class T>
class TObjectList : public TObjectListBase {
public:
    TObjectList() = default;
    TObjectList(TObjectList&&) noexcept = default;
    TObjectList& operator=(TObjectList&&) noexcept = default;
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;

    int Count() const override { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    T* Items(int index) const {
        Check(index);
        return items_[static_cast<std::size_t>(index)].get();
    }
    T* operator[](int index) const { return Items(index); }
    T* First() const { return Items(0); }
    T* Last() const { return Items(Count() - 1); }

    int Add(std::unique_ptr<T> item) {
        items_.push_back(std::move(item));
        return Count() - 1;
    }
    // Adds a new item made with the given constructor arguments and returns it.
    template <class... A>
    T* AddNew(A&&... args) {
        items_.push_back(std::make_unique<T>(std::forward<A>(args)...));
        return items_.back().get();
    }
    void Insert(int index, std::unique_ptr<T> item) {
        if (index < 0 || index > Count()) RaiseIndex(index);
        items_.insert(items_.begin() + index, std::move(item));
    }
    void Delete(int index) {
        Check(index);
        items_.erase(items_.begin() + index);
    }
    void Clear() override { items_.clear(); }
    // Removes the item from the list without destroying it; the caller owns it.
    std::unique_ptr<T> Extract(int index) {
        Check(index);
        std::unique_ptr<T> item = std::move(items_[static_cast<std::size_t>(index)]);
        items_.erase(items_.begin() + index);
        return item;
    }
    // The original's Extract(item): nullptr when the item is not in the list.
    std::unique_ptr<T> Extract(const T* item) {
        int i = IndexOf(item);
        return i < 0 ? nullptr : Extract(i);
    }
    int IndexOf(const T* item) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item) return static_cast<int>(i);
        return -1;
    }
    void Exchange(int a, int b) {
        Check(a);
        Check(b);
        std::swap(items_[static_cast<std::size_t>(a)], items_[static_cast<std::size_t>(b)]);
    }
    // Stable sort; less(a, b) answers whether a goes before b.
    template <class Less>
    void Sort(Less less) {
        std::stable_sort(items_.begin(), items_.end(),
                         [&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
                             return less(static_cast<const T&>(*a), static_cast<const T&>(*b));
                         });
    }

    // Iteration yields T*.
    class const_iterator {
    public:
        using Inner = typename std::vector<std::unique_ptr<T>>::const_iterator;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        explicit const_iterator(Inner it) : it_(it) {}
        T* operator*() const { return it_->get(); }
        const_iterator& operator++() { ++it_; return *this; }
        const_iterator operator++(int) { auto c = *this; ++it_; return c; }
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }
    private:
        Inner it_;
    };
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

    TObject* Item(int index) const override { return Items(index); }
    int AddObject(std::unique_ptr<TObject> obj) override;
    const plat::ClassInfo& ItemClass() const override { return T::StaticClassInfo(); }

private:
    void Check(int index) const {
        if (index < 0 || index >= Count()) RaiseIndex(index);
    }
    std::vector<std::unique_ptr<T>> items_;
};

// ---------------------------------------------------------------------------------------------
// Helpers over published properties.

// Writes the variant into the writable published property of that name; every error
// (no object, no property, not writable, not convertible) is swallowed.
void AssignProperty(TObject* obj, std::string_view name, const Variant& value) noexcept;
inline void AssignProperty(TObject& obj, std::string_view name, const Variant& value) noexcept {
    AssignProperty(&obj, name, value);
}

// A blank instance of the same class with the published properties copied; object properties
// are copied the same way, list items one by one. The caller owns the copy.
std::unique_ptr<TObject> CopyObject(const TObject& obj);
template <class T>
std::unique_ptr<T> CopyObjectAs(const T& obj) {
    return std::unique_ptr<T>(static_cast<T*>(CopyObject(obj).release()));
}

// The value at a dotted path ("Cliente.Cidade.Nome"), enumerations by name. Raises
// "Propriedade X não é um objeto" when a middle part is not an object property and
// "Propriedade X não encontrada" when a part does not exist; a missing middle object gives Null.
Variant GetPropertyPath(const TObject& obj, std::string_view path);

// ---------------------------------------------------------------------------------------------
// Implementation details of the declaration macros.

namespace detail {

template <class T> struct IsUniquePtr : std::false_type {};
template <class T, class D> struct IsUniquePtr<std::unique_ptr<T, D>> : std::true_type {};
template <class T> struct IsObjectList : std::false_type {};
template <class T> struct IsObjectList<TObjectList<T>> : std::true_type {};

template <class V>
constexpr PropKind KindOf() {
    using U = std::remove_cvref_t<V>;
    if constexpr (std::is_same_v<U, std::string>) return PropKind::String;
    else if constexpr (std::is_same_v<U, bool>) return PropKind::Boolean;
    else if constexpr (std::is_same_v<U, TDateTime>) return PropKind::DateTime;
    else if constexpr (std::is_enum_v<U>) return PropKind::Enum;
    else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4) return PropKind::Integer;
    else if constexpr (std::is_integral_v<U>) return PropKind::Int64;
    else if constexpr (std::is_floating_point_v<U>) return PropKind::Double;
    else if constexpr (IsUniquePtr<U>::value || std::is_pointer_v<U>) return PropKind::Object;
    else if constexpr (IsObjectList<U>::value) return PropKind::List;
    else static_assert(sizeof(U) == 0, "type not supported as a published property");
}

// Conversions between a variant and a scalar property value (defined in rtti.cpp).
Variant ToVariant(const std::string& v);
Variant ToVariant(bool v);
Variant ToVariant(int v);
Variant ToVariant(std::int64_t v);
Variant ToVariant(double v);
Variant ToVariant(TDateTime v);
std::string VariantToString(const Variant& v);
bool VariantToBool(const Variant& v);
int VariantToInt(const Variant& v);
std::int64_t VariantToInt64(const Variant& v);
double VariantToDouble(const Variant& v);
TDateTime VariantToDateTime(const Variant& v);
int VariantToEnum(const Variant& v, const std::vector<std::string>& names, const std::string& prop);

template <class V>
Variant ScalarToVariant(const V& v) {
    using U = std::remove_cvref_t<V>;
    if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, bool> ||
                  std::is_same_v<U, TDateTime>)
        return ToVariant(v);
    else if constexpr (std::is_enum_v<U>) return ToVariant(static_cast<int>(v));
    else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4) return ToVariant(static_cast<int>(v));
    else if constexpr (std::is_integral_v<U>) return ToVariant(static_cast<std::int64_t>(v));
    else return ToVariant(static_cast<double>(v));
}

template <class V>
V VariantToScalar(const Variant& v, const PropInfo& p) {
    using U = std::remove_cvref_t<V>;
    if constexpr (std::is_same_v<U, std::string>) return VariantToString(v);
    else if constexpr (std::is_same_v<U, bool>) return VariantToBool(v);
    else if constexpr (std::is_same_v<U, TDateTime>) return VariantToDateTime(v);
    else if constexpr (std::is_enum_v<U>) return static_cast<U>(VariantToEnum(v, p.EnumNames(), p.Name()));
    else if constexpr (std::is_integral_v<U> && sizeof(U) <= 4) return static_cast<U>(VariantToInt(v));
    else if constexpr (std::is_integral_v<U>) return static_cast<U>(VariantToInt64(v));
    else return static_cast<U>(VariantToDouble(v));
}

template <class U>
U ZeroOf() {
    if constexpr (std::is_same_v<U, TDateTime>) return TDateTime(0.0);
    else return U{};
}

template <class P> struct PointeeOf { using type = void; };
template <class T, class D> struct PointeeOf<std::unique_ptr<T, D>> { using type = T; };
template <class T> struct PointeeOf<T*> { using type = T; };
template <class T> struct ItemOf { using type = void; };
template <class T> struct ItemOf<TObjectList<T>> { using type = T; };

// Shared setup of a property object (PropInfo's members are protected).
class PropBase : public PropInfo {
protected:
    PropBase(std::string name, PropKind kind, bool readable, bool writable,
             std::vector<std::string> enumNames, const plat::ClassInfo& (*objectClass)())
        : PropInfo(std::move(name), kind, readable, writable) {
        enumNames_ = std::move(enumNames);
        objectClass_ = objectClass;
    }
};

template <class M>
constexpr auto ObjectClassOf() -> const plat::ClassInfo& (*)() {
    using U = std::remove_cvref_t<M>;
    if constexpr (IsUniquePtr<U>::value || std::is_pointer_v<U>)
        return &PointeeOf<U>::type::StaticClassInfo;
    else if constexpr (IsObjectList<U>::value)
        return &ItemOf<U>::type::StaticClassInfo;
    else
        return nullptr;
}

// A property backed by a data member.
template <class C, class M>
class MemberProp final : public PropBase {
public:
    MemberProp(std::string name, M C::*member, std::vector<std::string> enumNames)
        : PropBase(std::move(name), KindOf<M>(), true, KindOf<M>() != PropKind::List,
                   std::move(enumNames), ObjectClassOf<M>()),
          member_(member) {}

    Variant GetValue(const TObject& obj) const override {
        if constexpr (KindOf<M>() == PropKind::Object || KindOf<M>() == PropKind::List)
            RaiseWrongKind("GetValue");
        else
            return ScalarToVariant(static_cast<const C&>(obj).*member_);
    }
    void SetValue(TObject& obj, const Variant& value) const override {
        if constexpr (KindOf<M>() == PropKind::Object || KindOf<M>() == PropKind::List)
            RaiseWrongKind("SetValue");
        else
            static_cast<C&>(obj).*member_ = VariantToScalar<M>(value, *this);
    }
    TObject* GetObject(const TObject& obj) const override {
        if constexpr (KindOf<M>() == PropKind::Object) {
            const M& m = static_cast<const C&>(obj).*member_;
            if constexpr (IsUniquePtr<M>::value) return m.get();
            else return m;
        } else {
            RaiseWrongKind("GetObject");
        }
    }
    void SetObject(TObject& obj, std::unique_ptr<TObject> value) const override {
        if constexpr (KindOf<M>() == PropKind::Object) {
            using T = typename PointeeOf<M>::type;
            if (value && !value->InheritsFrom(T::StaticClassInfo()))
                RaiseWrongKind("SetObject");
            M& m = static_cast<C&>(obj).*member_;
            if constexpr (IsUniquePtr<M>::value) {
                m.reset(static_cast<T*>(value.release()));
            } else {
                T* old = m;
                m = static_cast<T*>(value.release());
                delete old;
            }
        } else {
            RaiseWrongKind("SetObject");
        }
    }
    TObjectListBase* GetList(const TObject& obj) const override {
        if constexpr (KindOf<M>() == PropKind::List)
            return const_cast<M*>(&(static_cast<const C&>(obj).*member_));
        else
            RaiseWrongKind("GetList");
    }
    void Clear(TObject& obj) const override {
        M& m = static_cast<C&>(obj).*member_;
        if constexpr (KindOf<M>() == PropKind::List) m.Clear();
        else if constexpr (IsUniquePtr<M>::value) m.reset();
        else if constexpr (std::is_pointer_v<M>) { delete m; m = nullptr; }
        else m = ZeroOf<M>();
    }

private:
    M C::*member_;
};

// A property read and written through methods (or a data member for one side).
// G: a const method returning the value, or a data member pointer. S: a method taking the
// value, a data member pointer, or std::nullptr_t for a read-only property.
template <class C, class G, class S>
class AccessorProp final : public PropBase {
    template <class X> struct ValueOfGetter;
    template <class R> struct ValueOfGetter<R (C::*)() const> { using type = std::remove_cvref_t<R>; };
    template <class R> struct ValueOfGetter<R (C::*)() const noexcept> { using type = std::remove_cvref_t<R>; };
    template <class R, class B> struct ValueOfGetter<R B::*> { using type = std::remove_cvref_t<R>; };

public:
    using V = typename ValueOfGetter<G>::type;
    static_assert(KindOf<V>() != PropKind::Object && KindOf<V>() != PropKind::List,
                  "accessor properties hold scalar values");

    AccessorProp(std::string name, G getter, S setter, std::vector<std::string> enumNames)
        : PropBase(std::move(name), KindOf<V>(), true, !std::is_same_v<S, std::nullptr_t>,
                   std::move(enumNames), nullptr),
          getter_(getter), setter_(setter) {}

    Variant GetValue(const TObject& obj) const override {
        const C& c = static_cast<const C&>(obj);
        if constexpr (std::is_member_function_pointer_v<G>) return ScalarToVariant((c.*getter_)());
        else return ScalarToVariant(c.*getter_);
    }
    void SetValue(TObject& obj, const Variant& value) const override { Write(obj, VariantToScalar<V>(value, *this)); }
    void Clear(TObject& obj) const override {
        if constexpr (!std::is_same_v<S, std::nullptr_t>) Write(obj, ZeroOf<V>());
        else (void)obj;
    }

private:
    void Write(TObject& obj, V v) const {
        if constexpr (std::is_same_v<S, std::nullptr_t>) {
            (void)obj; (void)v;
            RaiseNotWritable();
        } else {
            C& c = static_cast<C&>(obj);
            if constexpr (std::is_member_function_pointer_v<S>) (c.*setter_)(std::move(v));
            else c.*setter_ = std::move(v);
        }
    }
    G getter_;
    S setter_;
};

// An Object property read through the class's getter, for a record whose getter never answers
// nothing (it creates a missing object, keeps it and returns it): copies and property paths then
// see what the record's own callers see. Writes and clears go to the member.
template <class C, class M, class T>
class ObjectReaderProp final : public PropBase {
public:
    ObjectReaderProp(std::string name, M C::*member, T* (C::*reader)())
        : PropBase(name, PropKind::Object, true, true, {}, ObjectClassOf<M>()),
          member_(std::move(name), member, {}), reader_(reader) {}

    Variant GetValue(const TObject&) const override { RaiseWrongKind("GetValue"); }
    void SetValue(TObject&, const Variant&) const override { RaiseWrongKind("SetValue"); }
    // The getter may create the object: a lazily filled member, not a change of the record's value.
    TObject* GetObject(const TObject& obj) const override {
        return (const_cast<C&>(static_cast<const C&>(obj)).*reader_)();
    }
    void SetObject(TObject& obj, std::unique_ptr<TObject> value) const override {
        member_.SetObject(obj, std::move(value));
    }
    void Clear(TObject& obj) const override { member_.Clear(obj); }

private:
    MemberProp<C, M> member_;
    T* (C::*reader_)();
};

template <class C, class M, class T>
std::unique_ptr<PropInfo> MakeObjectReaderProp(const char* name, T* (C::*reader)(), M C::*member) {
    static_assert(KindOf<M>() == PropKind::Object, "an object member");
    return std::make_unique<ObjectReaderProp<C, M, T>>(name, member, reader);
}

template <class C, class M>
std::unique_ptr<PropInfo> MakeMemberProp(const char* name, M C::*member,
                                         std::vector<std::string> enumNames = {}) {
    return std::make_unique<MemberProp<C, M>>(name, member, std::move(enumNames));
}

template <class C, class G, class S>
std::unique_ptr<PropInfo> MakeAccessorProp(const char* name, G getter, S setter,
                                           std::vector<std::string> enumNames = {}) {
    return std::make_unique<AccessorProp<C, G, S>>(name, getter, setter, std::move(enumNames));
}

template <class T>
TObject* NewObject() {
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) return nullptr;
    else return new T();
}

template <class T, class... P>
std::vector<std::unique_ptr<PropInfo>> PropList(P&&... props) {
    std::vector<std::unique_ptr<PropInfo>> v;
    v.reserve(sizeof...(P));
    (v.push_back(std::move(props)), ...);
    return v;
}

} // namespace detail

template <class T>
int TObjectList<T>::AddObject(std::unique_ptr<TObject> obj) {
    if (obj && !obj->InheritsFrom(T::StaticClassInfo()))
        throw Exception("Objeto da classe " + obj->ClassName() + " não cabe numa lista de " +
                        T::StaticClassInfo().Name());
    items_.push_back(std::unique_ptr<T>(static_cast<T*>(obj.release())));
    return Count() - 1;
}

} // namespace plat

// In the class body (anywhere; it leaves the access at private).
#define MV_CLASS(Cls, Base)                                                              \
public:                                                                                  \
    using inherited = Base;                                                              \
    static const ::plat::ClassInfo& StaticClassInfo();                                   \
    const ::plat::ClassInfo* ClassInfo() const override { return &StaticClassInfo(); }  \
private:

// In one source file: the class's published properties, one MV_PROP... per property.
#define MV_PUBLISHED(Cls, ...)                                                           \
    const ::plat::ClassInfo& Cls::StaticClassInfo() {                                    \
        using MvSelf_ [[maybe_unused]] = Cls;                                            \
        static const ::plat::ClassInfo info(#Cls, &Cls::inherited::StaticClassInfo(),    \
            &::plat::detail::NewObject<Cls>,                                             \
            ::plat::detail::PropList<Cls>(__VA_ARGS__));                                 \
        return info;                                                                     \
    }

#define MV_PROP(member) ::plat::detail::MakeMemberProp<MvSelf_>(#member, &MvSelf_::member)
#define MV_PROP_NAMED(name, member) ::plat::detail::MakeMemberProp<MvSelf_>(name, &MvSelf_::member)
#define MV_PROP_ENUM(member, ...) \
    ::plat::detail::MakeMemberProp<MvSelf_>(#member, &MvSelf_::member, std::vector<std::string> __VA_ARGS__)
#define MV_PROP_NAMED_ENUM(name, member, ...) \
    ::plat::detail::MakeMemberProp<MvSelf_>(name, &MvSelf_::member, std::vector<std::string> __VA_ARGS__)
#define MV_PROP_RW(name, getter, setter) ::plat::detail::MakeAccessorProp<MvSelf_>(name, getter, setter)
#define MV_PROP_RW_ENUM(name, getter, setter, ...) \
    ::plat::detail::MakeAccessorProp<MvSelf_>(name, getter, setter, std::vector<std::string> __VA_ARGS__)
#define MV_PROP_READ(name, getter) ::plat::detail::MakeAccessorProp<MvSelf_>(name, getter, nullptr)
// An object property read through a getter that never answers nothing, written to its member.
#define MV_PROP_OBJECT_READ(name, reader, member) \
    ::plat::detail::MakeObjectReaderProp<MvSelf_>(name, reader, &MvSelf_::member)
