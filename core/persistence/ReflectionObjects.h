#pragma once
// Reflective objects: every saved or copied object of the model derives from
// TReflectivePersistent and describes its state as published properties
// (name, kind, getter, setter). Persistence, copying and the editor's generic
// property frames walk these properties by name. A process-wide registry
// maps class names (case ignored) to their descriptions and constructors.

#include "core/platform/Exceptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace nocteva {

class TPropertyBag;
class TReflectivePersistent;
class TStream;

// Kind codes; stored in the byte format, so the numbers are fixed.
enum class TPropertyKind : std::uint8_t {
    tkUnknown = 0,
    tkInteger = 1,
    tkChar = 2,
    tkEnumeration = 3,
    tkFloat = 4,
    tkString = 5,
    tkSet = 6,
    tkClass = 7,
    tkMethod = 8,
    tkWChar = 9,
    tkLString = 10,
    tkWString = 11,
    tkVariant = 12,
    tkArray = 13,
    tkRecord = 14,
    tkInterface = 15,
    tkInt64 = 16,
    tkDynArray = 17,
};

// A property value seen from outside its type: empty, a number or a text.
class TVariant {
public:
    TVariant() = default;
    TVariant(std::int64_t v) : FValue(v) {}
    TVariant(std::int32_t v) : FValue(static_cast<std::int64_t>(v)) {}
    TVariant(double v) : FValue(v) {}
    TVariant(std::string v) : FValue(std::move(v)) {}
    TVariant(const char* v) : FValue(std::string(v)) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(FValue); }
    bool IsInteger() const { return std::holds_alternative<std::int64_t>(FValue); }
    bool IsFloat() const { return std::holds_alternative<double>(FValue); }
    bool IsString() const { return std::holds_alternative<std::string>(FValue); }

    // Conversions; a text that holds no number fails with EConvertError.
    std::int64_t AsInt64() const;
    double AsDouble() const;
    std::string AsString() const;

    bool operator==(const TVariant& other) const { return FValue == other.FValue; }

private:
    std::variant<std::monostate, std::int64_t, double, std::string> FValue;
};

// One published property: its name and kind code, and how to reach it.
// Getters and setters work on raw values: integers, enumeration ordinals and
// set bit masks as int64, floats as double, texts as UTF-8. The conversions
// to and from names happen in TReflectivePersistent.
struct TPropertyInfo {
    std::string Name;
    TPropertyKind Kind = TPropertyKind::tkUnknown;
    // Enumeration value names or set element names, by ordinal.
    std::vector<std::string> ElementNames;
    // For an object property of a class outside the reflective hierarchy.
    std::string ForeignClassName;

    std::function<TVariant(const TReflectivePersistent&)> Get;
    std::function<void(TReflectivePersistent&, const TVariant&)> Set;
    std::function<TReflectivePersistent*(const TReflectivePersistent&)> GetObject;
    // Copies the given object (or clears on none); the caller keeps ownership.
    std::function<void(TReflectivePersistent&, const TReflectivePersistent*)> SetObject;
};

// The raw value of an enumeration (its ordinal) or a set (its bit mask) as
// its stored text names it, the conversion reading makes; EConvertError
// ("Invalid property element: %s") when the text names no element.
std::int64_t ElementTextValue(const TPropertyInfo& p, const std::string& text);

// All published properties of a class, inherited ones included, sorted by
// name without regard to case; the position is the property's index.
using TPropertyInfoList = std::vector<const TPropertyInfo*>;

// The description of a reflective class: its name, parent, virtual
// constructor and published properties.
class TReflectiveClass {
public:
    using TFactory = std::unique_ptr<TReflectivePersistent> (*)();

    TReflectiveClass(std::string name, const TReflectiveClass* parent, TFactory factory,
                     std::vector<TPropertyInfo> properties);
    TReflectiveClass(const TReflectiveClass&) = delete;
    TReflectiveClass& operator=(const TReflectiveClass&) = delete;

    template <class C, class Parent>
    static TReflectiveClass Make(std::string name, std::vector<TPropertyInfo> properties)
    {
        return TReflectiveClass(std::move(name), &Parent::StaticClass(),
                                [] { return std::unique_ptr<TReflectivePersistent>(new C()); },
                                std::move(properties));
    }

    const std::string& ClassName() const { return FName; }
    const TReflectiveClass* Parent() const { return FParent; }
    // The virtual constructor: a complete, valid instance.
    std::unique_ptr<TReflectivePersistent> Create() const { return FFactory(); }
    // The published properties by name, as they are stored.
    const TPropertyInfoList& PropertyInfos() const { return FSorted; }
    // The same in the order they were declared, inherited ones first (a
    // property declared again stays at its first place): the order an
    // author's settings are laid out in.
    const TPropertyInfoList& DeclaredPropertyInfos() const { return FDeclared; }
    bool InheritsFrom(const TReflectiveClass& other) const;

private:
    std::string FName;
    const TReflectiveClass* FParent;
    TFactory FFactory;
    std::vector<TPropertyInfo> FOwn;
    TPropertyInfoList FSorted;
    TPropertyInfoList FDeclared;
};

// A registry entry.
struct TReflectiveClassInfo {
    const TReflectiveClass* ClassRef = nullptr;
    const TPropertyInfoList* PropertyInfos = nullptr;
};

// Adds the class under its name; a name already present stays unchanged.
void RegisterReflectiveClass(const TReflectiveClass& cls);
// Registers the classes of this unit (TReflectivePersistent, TReflectiveObjectList).
void RegisterReflectionObjectsClasses();
const TReflectiveClassInfo* FindReflectiveClassInfo(const std::string& name);
const TReflectiveClass* FindReflectiveClass(const std::string& name);
// Registered class names in registry order (sorted, case ignored).
std::vector<std::string> RegisteredClassNames();

class EReflectivePersistentError : public Exception {
public:
    using Exception::Exception;
};

// Root of a settings-store key path.
enum class TRootKey { CurrentUser, LocalMachine };

// Handler for errors found by a property bag: the bag, the error code and the
// full error text. When it returns, reading or writing goes on.
using TPropertyBagErrorEvent =
    std::function<void(TPropertyBag& sender, std::uint8_t code, const std::string& text)>;

// Declares the class description of a reflective class. Put it first in the
// class body; define StaticClass() in the source file.
#define NOCTEVA_REFLECTIVE_CLASS(Cls)                                                   \
public:                                                                                 \
    static const ::nocteva::TReflectiveClass& StaticClass();                            \
    const ::nocteva::TReflectiveClass& ClassType() const override { return StaticClass(); } \
                                                                                        \
private:

class TReflectivePersistent {
public:
    TReflectivePersistent() = default;
    virtual ~TReflectivePersistent() = default;
    TReflectivePersistent(const TReflectivePersistent&) = delete;
    TReflectivePersistent& operator=(const TReflectivePersistent&) = delete;

    static const TReflectiveClass& StaticClass();
    virtual const TReflectiveClass& ClassType() const { return StaticClass(); }
    const std::string& ClassName() const { return ClassType().ClassName(); }
    bool InheritsFrom(const TReflectiveClass& cls) const { return ClassType().InheritsFrom(cls); }

    // Generic copy between objects of exactly the same class; fails with
    // EConvertError "Cannot assign a SOURCE to a TARGET" otherwise.
    virtual void Assign(const TReflectivePersistent& source);
    void Assign(const TReflectivePersistent* source);
    // State that is not a published property. Overrides call the parent's
    // operation first.
    virtual void AssignInnerProperties(const TReflectivePersistent& source);
    virtual void ReadInnerProperties(TPropertyBag& bag);
    virtual void WriteInnerProperties(TPropertyBag& bag) const;

    // A new object of the same class, assigned from this one.
    std::unique_ptr<TReflectivePersistent> Clone() const;
    template <class T>
    std::unique_ptr<T> CloneAs() const
    {
        return std::unique_ptr<T>(static_cast<T*>(Clone().release()));
    }

    int PropertyCount() const;
    const TPropertyInfo& PropertyInfo(int index) const;
    bool IndexOfProperty(const std::string& name, int& index) const;

    // Read and write a property of any kind but object reference: enumerations
    // by value name, sets as comma-joined element names, numbers as numbers,
    // texts as texts. Writing converts names (case ignored) and numbers held
    // in texts; failure is EConvertError ("Invalid property element: %s").
    TVariant GetPropertyValue(int index) const;
    void SetPropertyValue(int index, const TVariant& value);
    TReflectivePersistent* GetObjectProperty(int index) const;
    // The setter copies the object; the caller keeps ownership.
    void SetObjectProperty(int index, const TReflectivePersistent* object);

    // Load and save through a stream property bag. Loading returns false and
    // leaves the object untouched when no data remains at the position.
    bool LoadFromFile(const std::string& fileName, const TPropertyBagErrorEvent& onError = {});
    void SaveToFile(const std::string& fileName, const TPropertyBagErrorEvent& onError = {}) const;
    bool LoadFromStream(TStream& stream, const TPropertyBagErrorEvent& onError = {});
    void SaveToStream(TStream& stream, const TPropertyBagErrorEvent& onError = {}) const;
    // Load and save under a key of the settings store (defined with the
    // settings-store bag). Loading a key that does not exist returns false.
    bool LoadFromRegistry(const std::string& keyPath, TRootKey root, const TPropertyBagErrorEvent& onError = {});
    void SaveToRegistry(const std::string& keyPath, TRootKey root, const TPropertyBagErrorEvent& onError = {}) const;
};

// An owning, persisted list of reflective objects. Items may be empty
// entries (an absent object read from data).
class TReflectiveObjectList : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TReflectiveObjectList)
public:
    TReflectiveObjectList() = default;

    int Add(std::unique_ptr<TReflectivePersistent> item);
    void Insert(int index, std::unique_ptr<TReflectivePersistent> item);
    void Delete(int index);
    std::unique_ptr<TReflectivePersistent> Extract(int index);
    void Move(int fromIndex, int toIndex);
    void Exchange(int index1, int index2);
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TReflectivePersistent* Items(int index) const;
    int IndexOf(const TReflectivePersistent* item) const;

    void AssignInnerProperties(const TReflectivePersistent& source) override;
    void ReadInnerProperties(TPropertyBag& bag) override;
    void WriteInnerProperties(TPropertyBag& bag) const override;

    // The block name of item i: "Item" and eight upper-case hex digits.
    static std::string ItemBlockName(int index);

protected:
    // Whether an item read from data may enter the list. Typed lists refuse
    // empty entries and objects of foreign classes, which are dropped.
    virtual bool AcceptsItem(const TReflectivePersistent* item) const;
    void CheckIndex(int index, int limit) const;

private:
    std::vector<std::unique_ptr<TReflectivePersistent>> FItems;
};

// A list of objects of class T alone: typed access, and items of other
// classes or empty entries found in damaged or foreign data are dropped as
// they are read. Each concrete list still declares its own class (with the
// name its data is stored under).
template <class T>
class TObjectListOf : public TReflectiveObjectList {
public:
    int Add(std::unique_ptr<T> item) { return TReflectiveObjectList::Add(std::move(item)); }
    void Insert(int index, std::unique_ptr<T> item) { TReflectiveObjectList::Insert(index, std::move(item)); }
    T* Items(int index) const { return static_cast<T*>(TReflectiveObjectList::Items(index)); }
    std::unique_ptr<T> Extract(int index)
    {
        return std::unique_ptr<T>(static_cast<T*>(TReflectiveObjectList::Extract(index).release()));
    }

protected:
    bool AcceptsItem(const TReflectivePersistent* item) const override
    {
        return item && item->InheritsFrom(T::StaticClass());
    }
};

// Builders of published-property descriptions, for the StaticClass tables.
namespace published {

namespace detail {
template <class C>
const C& As(const TReflectivePersistent& o) { return static_cast<const C&>(o); }
template <class C>
C& As(TReflectivePersistent& o) { return static_cast<C&>(o); }
std::int32_t CheckedInt32(const TVariant& v);
} // namespace detail

// Integer kinds (32-bit ordinals and colours).
template <class C, class T>
TPropertyInfo Integer(std::string name, T C::*field)
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkInteger, {}, {}, {}, {}, {}, {}};
    p.Get = [field](const TReflectivePersistent& o) { return TVariant(static_cast<std::int64_t>(detail::As<C>(o).*field)); };
    p.Set = [field](TReflectivePersistent& o, const TVariant& v) { detail::As<C>(o).*field = static_cast<T>(detail::CheckedInt32(v)); };
    return p;
}
template <class C, class T, class S>
TPropertyInfo Integer(std::string name, T (C::*getter)() const, void (C::*setter)(S))
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkInteger, {}, {}, {}, {}, {}, {}};
    p.Get = [getter](const TReflectivePersistent& o) { return TVariant(static_cast<std::int64_t>((detail::As<C>(o).*getter)())); };
    p.Set = [setter](TReflectivePersistent& o, const TVariant& v) { (detail::As<C>(o).*setter)(static_cast<S>(detail::CheckedInt32(v))); };
    return p;
}

template <class C>
TPropertyInfo Int64(std::string name, std::int64_t C::*field)
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkInt64, {}, {}, {}, {}, {}, {}};
    p.Get = [field](const TReflectivePersistent& o) { return TVariant(detail::As<C>(o).*field); };
    p.Set = [field](TReflectivePersistent& o, const TVariant& v) { detail::As<C>(o).*field = v.AsInt64(); };
    return p;
}

// Floating kinds; single-precision fields are widened and narrowed.
template <class C, class T>
TPropertyInfo Float(std::string name, T C::*field)
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkFloat, {}, {}, {}, {}, {}, {}};
    p.Get = [field](const TReflectivePersistent& o) { return TVariant(static_cast<double>(detail::As<C>(o).*field)); };
    p.Set = [field](TReflectivePersistent& o, const TVariant& v) { detail::As<C>(o).*field = static_cast<T>(v.AsDouble()); };
    return p;
}
template <class C, class T, class S>
TPropertyInfo Float(std::string name, T (C::*getter)() const, void (C::*setter)(S))
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkFloat, {}, {}, {}, {}, {}, {}};
    p.Get = [getter](const TReflectivePersistent& o) { return TVariant(static_cast<double>((detail::As<C>(o).*getter)())); };
    p.Set = [setter](TReflectivePersistent& o, const TVariant& v) { (detail::As<C>(o).*setter)(static_cast<S>(v.AsDouble())); };
    return p;
}

// Long strings.
template <class C>
TPropertyInfo String(std::string name, std::string C::*field)
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkLString, {}, {}, {}, {}, {}, {}};
    p.Get = [field](const TReflectivePersistent& o) { return TVariant(detail::As<C>(o).*field); };
    p.Set = [field](TReflectivePersistent& o, const TVariant& v) { detail::As<C>(o).*field = v.AsString(); };
    return p;
}
template <class C, class G, class S>
TPropertyInfo String(std::string name, G (C::*getter)() const, void (C::*setter)(S))
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkLString, {}, {}, {}, {}, {}, {}};
    p.Get = [getter](const TReflectivePersistent& o) { return TVariant(std::string((detail::As<C>(o).*getter)())); };
    p.Set = [setter](TReflectivePersistent& o, const TVariant& v) { (detail::As<C>(o).*setter)(v.AsString()); };
    return p;
}

// Enumerations, stored by ordinal; names index the ordinals.
template <class C, class E>
TPropertyInfo Enumeration(std::string name, E C::*field, std::vector<std::string> names)
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkEnumeration, std::move(names), {}, {}, {}, {}, {}};
    p.Get = [field](const TReflectivePersistent& o) { return TVariant(static_cast<std::int64_t>(detail::As<C>(o).*field)); };
    p.Set = [field](TReflectivePersistent& o, const TVariant& v) { detail::As<C>(o).*field = static_cast<E>(v.AsInt64()); };
    return p;
}
template <class C, class E, class S>
TPropertyInfo Enumeration(std::string name, E (C::*getter)() const, void (C::*setter)(S),
                          std::vector<std::string> names)
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkEnumeration, std::move(names), {}, {}, {}, {}, {}};
    p.Get = [getter](const TReflectivePersistent& o) { return TVariant(static_cast<std::int64_t>((detail::As<C>(o).*getter)())); };
    p.Set = [setter](TReflectivePersistent& o, const TVariant& v) { (detail::As<C>(o).*setter)(static_cast<E>(v.AsInt64())); };
    return p;
}
template <class C>
TPropertyInfo Boolean(std::string name, bool C::*field)
{
    return Enumeration(std::move(name), field, {"False", "True"});
}
template <class C, class S>
TPropertyInfo Boolean(std::string name, bool (C::*getter)() const, void (C::*setter)(S))
{
    return Enumeration(std::move(name), getter, setter, {"False", "True"});
}

// Sets, stored as bit masks; bit i is element i.
template <class C>
TPropertyInfo Set(std::string name, std::uint32_t C::*field, std::vector<std::string> names)
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkSet, std::move(names), {}, {}, {}, {}, {}};
    p.Get = [field](const TReflectivePersistent& o) { return TVariant(static_cast<std::int64_t>(detail::As<C>(o).*field)); };
    p.Set = [field](TReflectivePersistent& o, const TVariant& v) { detail::As<C>(o).*field = static_cast<std::uint32_t>(v.AsInt64()); };
    return p;
}

// Object references. The getter gives the owned object (or none); the
// setter receives a copy source of the declared class T (or none); objects
// of other classes are ignored.
template <class C, class T, class G, class S>
TPropertyInfo Object(std::string name, G (C::*getter)() const, void (C::*setter)(S))
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkClass, {}, {}, {}, {}, {}, {}};
    p.GetObject = [getter](const TReflectivePersistent& o) -> TReflectivePersistent* {
        return (detail::As<C>(o).*getter)();
    };
    if (setter) {
        p.SetObject = [setter](TReflectivePersistent& o, const TReflectivePersistent* v) {
            if (v == nullptr || v->InheritsFrom(T::StaticClass()))
                (detail::As<C>(o).*setter)(static_cast<const T*>(v));
        };
    }
    return p;
}
template <class C, class T, class S>
TPropertyInfo Object(std::string name, TReflectivePersistent* (*getter)(const C&), void (C::*setter)(S))
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkClass, {}, {}, {}, {}, {}, {}};
    p.GetObject = [getter](const TReflectivePersistent& o) { return getter(detail::As<C>(o)); };
    p.SetObject = [setter](TReflectivePersistent& o, const TReflectivePersistent* v) {
        if (v == nullptr || v->InheritsFrom(T::StaticClass()))
            (detail::As<C>(o).*setter)(static_cast<const T*>(v));
    };
    return p;
}
template <class C, class T>
TPropertyInfo ReadOnlyObject(std::string name, TReflectivePersistent* (*getter)(const C&))
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkClass, {}, {}, {}, {}, {}, {}};
    p.GetObject = [getter](const TReflectivePersistent& o) { return getter(detail::As<C>(o)); };
    return p;
}
template <class C, class T, class G>
TPropertyInfo ReadOnlyObject(std::string name, G (C::*getter)() const)
{
    TPropertyInfo p{std::move(name), TPropertyKind::tkClass, {}, {}, {}, {}, {}, {}};
    p.GetObject = [getter](const TReflectivePersistent& o) -> TReflectivePersistent* {
        return (detail::As<C>(o).*getter)();
    };
    return p;
}

// A property of a kind the persistence cannot carry (records, methods,
// foreign objects); listed, so that its name and kind travel, but not read
// or written.
TPropertyInfo Unsupported(std::string name, TPropertyKind kind, std::string foreignClassName = {});

} // namespace published

} // namespace nocteva
