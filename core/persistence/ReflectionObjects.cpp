/*
 * Implements the reflective object model: TVariant conversions, class descriptions that merge
 * inherited and own property tables, a process-wide registry keyed by class name with case
 * ignored, and generic property access that turns enumeration ordinals and set masks into names
 * and back. Each TReflectiveClass builds its declared and sorted pointer lists once, in its
 * constructor. Property indices used by TReflectivePersistent are positions in the sorted list.
 * Assign and Clone copy published properties first and inner state after. The object list persists
 * as an "_Items" block holding Count and then one object per ItemBlockName, read back in the same
 * order it was written.
 */
#include "core/persistence/ReflectionObjects.h"

#include "core/persistence/PropertyBag.h"
#include "core/persistence/StreamPropertyBag.h"
#include "core/platform/Format.h"
#include "core/platform/Streams.h"
#include "core/platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace nocteva {

// ---------------------------------------------------------------- TVariant

std::int64_t TVariant::AsInt64() const
{
    // Texts try an integer parse first and fall back to a float parse, which is truncated: "3.9"
    // gives 3 and "-2.5" gives -2.
    if (const auto* i = std::get_if<std::int64_t>(&FValue))
        return *i;
    // The 9.2e18 bound keeps the value below the int64 limit of about 9.22e18, so the truncating
    // cast stays defined; NaN and infinities fail here as well.
    if (const auto* d = std::get_if<double>(&FValue)) {
        // Conversions to integers truncate toward zero, as everywhere in
        // the editor and the player.
        if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e18)
            throw EConvertError("'" + FloatToStr(*d) + "' is not a valid integer value");
        return static_cast<std::int64_t>(std::trunc(*d));
    }
    if (const auto* s = std::get_if<std::string>(&FValue)) {
        std::int64_t v = 0;
        if (TryStrToInt64(*s, v))
            return v;
        double d = 0;
        if (TryStrToFloat(*s, d) && std::isfinite(d) && std::fabs(d) < 9.2e18)
            return static_cast<std::int64_t>(std::trunc(d));
        throw EConvertError("'" + *s + "' is not a valid integer value");
    }
    // An empty variant converts to 0 instead of failing.
    return 0;
}

double TVariant::AsDouble() const
{
    if (const auto* i = std::get_if<std::int64_t>(&FValue))
        return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&FValue))
        return *d;
    if (const auto* s = std::get_if<std::string>(&FValue)) {
        double d = 0;
        if (TryStrToFloat(*s, d))
            return d;
        throw EConvertError("'" + *s + "' is not a valid floating point value");
    }
    // An empty variant gives 0.0 here and an empty text in AsString.
    return 0.0;
}

std::string TVariant::AsString() const
{
    if (const auto* i = std::get_if<std::int64_t>(&FValue))
        return IntToStr(*i);
    if (const auto* d = std::get_if<double>(&FValue))
        return FloatToStr(*d);
    if (const auto* s = std::get_if<std::string>(&FValue))
        return *s;
    return {};
}

// ---------------------------------------------------------------- classes

TReflectiveClass::TReflectiveClass(std::string name, const TReflectiveClass* parent, TFactory factory,
                                   std::vector<TPropertyInfo> properties)
    : FName(std::move(name)), FParent(parent), FFactory(factory), FOwn(std::move(properties))
{
    // Inherited properties first; a property declared again by a subclass
    // replaces the inherited one of the same name.
    if (FParent)
        FDeclared = FParent->FDeclared;
    // FDeclared holds pointers into this class's FOwn and into the parent's lists, so the parent
    // must outlive this class. A redeclared name keeps the inherited slot: if the parent has
    // {Width, Height} and the child declares "width", the result is {child width, Height}.
    for (const auto& p : FOwn) {
        auto same = std::find_if(FDeclared.begin(), FDeclared.end(),
                                 [&](const TPropertyInfo* q) { return SameTextAscii(q->Name, p.Name); });
        if (same != FDeclared.end())
            *same = &p;
        else
            FDeclared.push_back(&p);
    }
    // PropertyInfos returns this list, so a property index means a position in case-insensitive
    // name order, not in declaration order.
    FSorted = FDeclared;
    std::stable_sort(FSorted.begin(), FSorted.end(), [](const TPropertyInfo* a, const TPropertyInfo* b) {
        return CompareTextAscii(a->Name, b->Name) < 0;
    });
}

bool TReflectiveClass::InheritsFrom(const TReflectiveClass& other) const
{
    // The walk starts at the class itself, so every class inherits from itself.
    for (const TReflectiveClass* c = this; c; c = c->FParent)
        if (c == &other)
            return true;
    return false;
}

namespace {

struct TRegistryKeyLess {
    bool operator()(const std::string& a, const std::string& b) const { return CompareTextAscii(a, b) < 0; }
};

std::map<std::string, TReflectiveClassInfo, TRegistryKeyLess>& Registry()
{
    // A function-local static exists at its first use, whatever order registering code runs in.
    static std::map<std::string, TReflectiveClassInfo, TRegistryKeyLess> registry;
    return registry;
}

} // namespace

void RegisterReflectiveClass(const TReflectiveClass& cls)
{
    // try_emplace leaves an existing entry untouched, so the first class registered under a name
    // (case ignored) keeps it. The entry points into the class object, so that object must outlive
    // the registry.
    Registry().try_emplace(cls.ClassName(), TReflectiveClassInfo{&cls, &cls.PropertyInfos()});
}

void RegisterReflectionObjectsClasses()
{
    RegisterReflectiveClass(TReflectivePersistent::StaticClass());
    RegisterReflectiveClass(TReflectiveObjectList::StaticClass());
}

const TReflectiveClassInfo* FindReflectiveClassInfo(const std::string& name)
{
    const auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : &it->second;
}

const TReflectiveClass* FindReflectiveClass(const std::string& name)
{
    const TReflectiveClassInfo* info = FindReflectiveClassInfo(name);
    return info ? info->ClassRef : nullptr;
}

std::vector<std::string> RegisteredClassNames()
{
    std::vector<std::string> names;
    // The order is the map's order: names sorted with case ignored.
    for (const auto& [name, info] : Registry())
        names.push_back(info.ClassRef->ClassName());
    return names;
}

// ---------------------------------------------------------------- objects

const TReflectiveClass& TReflectivePersistent::StaticClass()
{
    // The root class has no parent and no published properties.
    static const TReflectiveClass cls("TReflectivePersistent", nullptr,
                                      [] { return std::make_unique<TReflectivePersistent>(); }, {});
    return cls;
}

void TReflectivePersistent::Assign(const TReflectivePersistent* source)
{
    if (!source)
        throw EConvertError("Cannot assign a nil to a " + ClassName());
    Assign(*source);
}

void TReflectivePersistent::Assign(const TReflectivePersistent& source)
{
    // Classes are compared by address, so a subclass and its parent cannot be assigned to each
    // other. Self-assignment is tested only after the class check.
    if (&source.ClassType() != &ClassType())
        throw EConvertError("Cannot assign a " + source.ClassName() + " to a " + ClassName());
    if (&source == this)
        return;
    const int count = PropertyCount();
    for (int i = 0; i < count; ++i) {
        const TPropertyInfo& p = PropertyInfo(i);
        // Unknown, array, record and interface kinds are skipped. tkMethod and tkDynArray fall to
        // the default branch and are copied when both accessors exist.
        switch (p.Kind) {
        case TPropertyKind::tkUnknown:
        case TPropertyKind::tkArray:
        case TPropertyKind::tkRecord:
        case TPropertyKind::tkInterface:
            break;
        case TPropertyKind::tkClass:
            // An object property without a setter belongs to its owner and is
            // not copied this way.
            if (p.SetObject && p.GetObject)
                SetObjectProperty(i, source.GetObjectProperty(i));
            break;
        default:
            // Enumerations and sets travel as names here, and SetPropertyValue converts them back.
            if (p.Get && p.Set)
                SetPropertyValue(i, source.GetPropertyValue(i));
            break;
        }
    }
    // Inner state is copied after all published properties.
    AssignInnerProperties(source);
}

void TReflectivePersistent::AssignInnerProperties(const TReflectivePersistent&) {}
void TReflectivePersistent::ReadInnerProperties(TPropertyBag&) {}
void TReflectivePersistent::WriteInnerProperties(TPropertyBag&) const {}

std::unique_ptr<TReflectivePersistent> TReflectivePersistent::Clone() const
{
    // Assign accepts the copy only if the factory builds an object of exactly this class;
    // otherwise Assign throws EConvertError.
    auto copy = ClassType().Create();
    copy->Assign(*this);
    return copy;
}

int TReflectivePersistent::PropertyCount() const
{
    return static_cast<int>(ClassType().PropertyInfos().size());
}

const TPropertyInfo& TReflectivePersistent::PropertyInfo(int index) const
{
    const auto& infos = ClassType().PropertyInfos();
    if (index < 0 || index >= static_cast<int>(infos.size()))
        throw EListError::IndexOutOfBounds(index);
    return *infos[static_cast<std::size_t>(index)];
}

bool TReflectivePersistent::IndexOfProperty(const std::string& name, int& index) const
{
    const auto& infos = ClassType().PropertyInfos();
    // Sorted case-insensitively: binary search.
    auto it = std::lower_bound(infos.begin(), infos.end(), name, [](const TPropertyInfo* p, const std::string& n) {
        return CompareTextAscii(p->Name, n) < 0;
    });
    if (it != infos.end() && SameTextAscii((*it)->Name, name)) {
        index = static_cast<int>(it - infos.begin());
        return true;
    }
    return false;
}

namespace {

[[noreturn]] void InvalidElement(const std::string& name)
{
    throw EConvertError("Invalid property element: " + name);
}

// Trims the name and matches it with case ignored; a name with no match throws, so the function
// never returns without a value.
std::int64_t ElementOrdinal(const TPropertyInfo& p, const std::string& name)
{
    const std::string n = TrimText(name);
    for (std::size_t i = 0; i < p.ElementNames.size(); ++i)
        if (SameTextAscii(p.ElementNames[i], n))
            return static_cast<std::int64_t>(i);
    InvalidElement(n);
}

} // namespace

std::int64_t ElementTextValue(const TPropertyInfo& p, const std::string& text)
{
    // A numeric text is taken as the ordinal itself: "2" gives 2. Either way the result is
    // range-checked against the element names.
    if (p.Kind == TPropertyKind::tkEnumeration) {
        std::int64_t number = 0;
        const std::int64_t ord = TryStrToInt64(text, number) ? number : ElementOrdinal(p, text);
        if (ord < 0 || ord >= static_cast<std::int64_t>(p.ElementNames.size()))
            InvalidElement(text);
        return ord;
    }
    // For sets, brackets are optional and empty elements are skipped, so "" and "[]" give 0. With
    // names {a,b,c}, "[a, c]" gives 1|4 = 5.
    std::uint32_t mask = 0;
    std::string list = TrimText(text);
    if (!list.empty() && list.front() == '[' && list.back() == ']')
        list = list.substr(1, list.size() - 2);
    std::size_t start = 0;
    // The test uses <= so the segment after the last comma is still read; start then passes size
    // and the loop ends.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string element = TrimText(list.substr(start, comma - start));
        if (!element.empty()) {
            const std::int64_t ord = ElementOrdinal(p, element);
            // Ordinals of 32 or more cannot fit the 32-bit mask and are rejected.
            if (ord >= 32)
                InvalidElement(element);
            mask |= std::uint32_t{1} << ord;
        }
        start = comma + 1;
    }
    return mask;
}

TVariant TReflectivePersistent::GetPropertyValue(int index) const
{
    const TPropertyInfo& p = PropertyInfo(index);
    // A property without a getter reads as an empty variant.
    if (!p.Get)
        return {};
    const TVariant raw = p.Get(*this);
    switch (p.Kind) {
    case TPropertyKind::tkEnumeration: {
        const std::int64_t ord = raw.AsInt64();
        if (ord >= 0 && ord < static_cast<std::int64_t>(p.ElementNames.size()))
            return TVariant(p.ElementNames[static_cast<std::size_t>(ord)]);
        // An ordinal out of range becomes its decimal text; writing that text back fails the range
        // check in SetPropertyValue.
        return TVariant(IntToStr(ord));
    }
    case TPropertyKind::tkSet: {
        // Only bits below 32 and below the element count appear in the text: mask 5 with {a,b,c}
        // gives "a,c", without brackets.
        const auto mask = static_cast<std::uint64_t>(raw.AsInt64());
        std::string text;
        for (std::size_t i = 0; i < p.ElementNames.size() && i < 32; ++i) {
            if (mask & (std::uint64_t{1} << i)) {
                if (!text.empty())
                    text += ',';
                text += p.ElementNames[i];
            }
        }
        return TVariant(text);
    }
    default:
        return raw;
    }
}

void TReflectivePersistent::SetPropertyValue(int index, const TVariant& value)
{
    const TPropertyInfo& p = PropertyInfo(index);
    if (!p.Set)
        return;
    switch (p.Kind) {
    case TPropertyKind::tkEnumeration: {
        // Texts go through name lookup and numbers are used as ordinals. A number out of range
        // reports its own decimal text as the invalid element.
        const std::int64_t ord = value.IsString() ? ElementTextValue(p, value.AsString()) : value.AsInt64();
        if (ord < 0 || ord >= static_cast<std::int64_t>(p.ElementNames.size()))
            InvalidElement(value.AsString());
        p.Set(*this, TVariant(ord));
        break;
    }
    case TPropertyKind::tkSet: {
        // The numeric input is cut to 32 bits, so higher bits are dropped silently.
        const auto mask = static_cast<std::uint32_t>(value.IsString() ? ElementTextValue(p, value.AsString())
                                                                     : value.AsInt64());
        p.Set(*this, TVariant(static_cast<std::int64_t>(mask)));
        break;
    }
    case TPropertyKind::tkInteger:
    case TPropertyKind::tkChar:
    case TPropertyKind::tkWChar:
    case TPropertyKind::tkInt64:
        // Range checks beyond int64, such as CheckedInt32, are left to the setter the builder
        // made.
        p.Set(*this, TVariant(value.AsInt64()));
        break;
    case TPropertyKind::tkFloat:
        p.Set(*this, TVariant(value.AsDouble()));
        break;
    case TPropertyKind::tkString:
    case TPropertyKind::tkLString:
    case TPropertyKind::tkWString:
    // Variant properties are stored as text.
    case TPropertyKind::tkVariant:
        p.Set(*this, TVariant(value.AsString()));
        break;
    default:
        // Other kinds, method and dynamic array among them, pass the value through unconverted.
        p.Set(*this, value);
        break;
    }
}

TReflectivePersistent* TReflectivePersistent::GetObjectProperty(int index) const
{
    const TPropertyInfo& p = PropertyInfo(index);
    return p.GetObject ? p.GetObject(*this) : nullptr;
}

void TReflectivePersistent::SetObjectProperty(int index, const TReflectivePersistent* object)
{
    const TPropertyInfo& p = PropertyInfo(index);
    if (p.SetObject)
        p.SetObject(*this, object);
}

bool TReflectivePersistent::LoadFromFile(const std::string& fileName, const TPropertyBagErrorEvent& onError)
{
    // The file is opened read-only and shared only with other readers; the stream closes when this
    // call returns.
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    return LoadFromStream(stream, onError);
}

void TReflectivePersistent::SaveToFile(const std::string& fileName, const TPropertyBagErrorEvent& onError) const
{
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream, onError);
}

bool TReflectivePersistent::LoadFromStream(TStream& stream, const TPropertyBagErrorEvent& onError)
{
    TStreamPropertyBag bag(stream);
    return bag.ReadObject(*this, onError);
}

void TReflectivePersistent::SaveToStream(TStream& stream, const TPropertyBagErrorEvent& onError) const
{
    TStreamPropertyBag bag(stream);
    bag.WriteObject(this, onError);
}

// ---------------------------------------------------------------- lists

const TReflectiveClass& TReflectiveObjectList::StaticClass()
{
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TReflectiveObjectList, TReflectivePersistent>("TReflectiveObjectList", {});
    return cls;
}

void TReflectiveObjectList::CheckIndex(int index, int limit) const
{
    // Callers set the limit: Insert passes Count()+1 so that appending at index Count is allowed.
    if (index < 0 || index >= limit)
        throw EListError::IndexOutOfBounds(index);
}

int TReflectiveObjectList::Add(std::unique_ptr<TReflectivePersistent> item)
{
    FItems.push_back(std::move(item));
    return Count() - 1;
}

void TReflectiveObjectList::Insert(int index, std::unique_ptr<TReflectivePersistent> item)
{
    CheckIndex(index, Count() + 1);
    FItems.insert(FItems.begin() + index, std::move(item));
}

void TReflectiveObjectList::Delete(int index)
{
    CheckIndex(index, Count());
    // The item is moved out before the erase, so it is destroyed after the vector is consistent
    // again.
    auto item = std::move(FItems[static_cast<std::size_t>(index)]);
    FItems.erase(FItems.begin() + index);
}

std::unique_ptr<TReflectivePersistent> TReflectiveObjectList::Extract(int index)
{
    CheckIndex(index, Count());
    auto item = std::move(FItems[static_cast<std::size_t>(index)]);
    FItems.erase(FItems.begin() + index);
    return item;
}

// The target is checked before extraction, so a bad target fails without removing anything.
// Extract checks the source. Move(0,2) on three items puts the first item last.
void TReflectiveObjectList::Move(int fromIndex, int toIndex)
{
    if (fromIndex == toIndex)
        return;
    CheckIndex(toIndex, Count());
    auto item = Extract(fromIndex);
    Insert(toIndex, std::move(item));
}

void TReflectiveObjectList::Exchange(int index1, int index2)
{
    CheckIndex(index1, Count());
    CheckIndex(index2, Count());
    std::swap(FItems[static_cast<std::size_t>(index1)], FItems[static_cast<std::size_t>(index2)]);
}

void TReflectiveObjectList::Clear()
{
    // Items go one by one from the end, so an item's destructor never sees
    // the list half torn down.
    while (!FItems.empty()) {
        auto item = std::move(FItems.back());
        FItems.pop_back();
    }
}

TReflectivePersistent* TReflectiveObjectList::Items(int index) const
{
    CheckIndex(index, Count());
    return FItems[static_cast<std::size_t>(index)].get();
}

int TReflectiveObjectList::IndexOf(const TReflectivePersistent* item) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

bool TReflectiveObjectList::AcceptsItem(const TReflectivePersistent*) const
{
    return true;
}

// Digits are written from position 11 down to 4: index 26 gives "Item0000001A". A negative index
// wraps through uint32, so -1 gives "ItemFFFFFFFF".
std::string TReflectiveObjectList::ItemBlockName(int index)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string name = "Item00000000";
    auto v = static_cast<std::uint32_t>(index);
    for (int k = 11; k >= 4; --k) {
        name[static_cast<std::size_t>(k)] = digits[v & 0xF];
        v >>= 4;
    }
    return name;
}

void TReflectiveObjectList::AssignInnerProperties(const TReflectivePersistent& source)
{
    TReflectivePersistent::AssignInnerProperties(source);
    // The cast relies on Assign having checked that both objects have the same class. Empty
    // entries are copied as empty entries.
    const auto& list = static_cast<const TReflectiveObjectList&>(source);
    Clear();
    for (const auto& item : list.FItems)
        Add(item ? item->Clone() : nullptr);
}

void TReflectiveObjectList::ReadInnerProperties(TPropertyBag& bag)
{
    TReflectivePersistent::ReadInnerProperties(bag);
    bag.BeginBlockRead("_Items");
    TBlockReadGuard guard(bag);
    std::int32_t count = 0;
    bag.ReadIntegerValue("Count", count);
    // The list is emptied only after the block is opened and Count is read.
    Clear();
    // Each item takes at least a block header of data, so a damaged count
    // cannot make this loop outrun the data: the bag stops at the block end.
    for (std::int32_t i = 0; i < count; ++i) {
        std::unique_ptr<TReflectivePersistent> item;
        // The bag may hand back no object. AcceptsItem decides whether that empty entry or a
        // foreign object enters the list; the base class accepts everything.
        bag.ReadObjectValue(ItemBlockName(i), item);
        if (AcceptsItem(item.get()))
            Add(std::move(item));
    }
    guard.Close();
}

void TReflectiveObjectList::WriteInnerProperties(TPropertyBag& bag) const
{
    TReflectivePersistent::WriteInnerProperties(bag);
    bag.BeginBlockWrite("_Items");
    // Count comes first, then the items in index order under the same names the reader asks for.
    bag.WriteIntegerValue("Count", Count());
    for (int i = 0; i < Count(); ++i)
        bag.WriteObjectValue(ItemBlockName(i), FItems[static_cast<std::size_t>(i)].get());
    bag.EndBlockWrite();
}

// ---------------------------------------------------------------- builders

namespace published {

std::int32_t detail::CheckedInt32(const TVariant& v)
{
    const std::int64_t n = v.AsInt64();
    // Values in 32 bits, signed or unsigned (colours), are accepted.
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::uint32_t>::max())
        throw EConvertError("'" + IntToStr(n) + "' is not a valid integer value");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
}

TPropertyInfo Unsupported(std::string name, TPropertyKind kind, std::string foreignClassName)
{
    // With no accessors, Assign skips the property, GetPropertyValue returns an empty variant, and
    // SetPropertyValue does nothing.
    TPropertyInfo p{std::move(name), kind, {}, std::move(foreignClassName), {}, {}, {}, {}};
    return p;
}

} // namespace published

} // namespace nocteva
