/*
 * Helpers that rendering and reading the JSON form of a bag share. Some sort property kinds by
 * number into those with no value and those with a string value. Others test name bytes and look
 * classes and properties up in the class registry, and one checks whether a property's stored text
 * converts. Everything depends only on its arguments and the registry.
 */
#include "core/persistence/JsonBagForm.h"

#include "core/platform/TextCodec.h"

namespace nocteva::jsonform {

std::string KindText(int kind)
{
    return "kind " + std::to_string(kind);
}

bool IsNameByte(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool KindWithoutValue(int kind)
{
    // Kinds 0, 13, 14, 15 and every kind from 17 up hold no value: kind 20 gives true, kind 16
    // false.
    return kind == 0 || kind == 13 || kind == 14 || kind == 15 || kind >= 17;
}

bool KindWithStringValue(int kind)
{
    // The remaining kinds hold a string value except 1, 4, 7 and 16: kind 2 gives true, kinds 1
    // and 13 false.
    return !KindWithoutValue(kind) && kind != 1 && kind != 4 && kind != 7 && kind != 16;
}

bool IsRegisteredClass(const std::string& className)
{
    const TReflectiveClassInfo* info = FindReflectiveClassInfo(className);
    // A found entry counts only when its class's own name equals className byte for byte; an entry
    // whose class bears any other name gives false.
    return info && info->ClassRef->ClassName() == className;
}

const TPropertyInfo* RegisteredProperty(const std::string& className, const std::string& property)
{
    if (!IsRegisteredClass(className))
        return nullptr;
    // Property names compare ignoring ASCII case, and the first match in the class's list wins.
    for (const TPropertyInfo* p : *FindReflectiveClassInfo(className)->PropertyInfos)
        if (SameTextAscii(p->Name, property))
            return p;
    return nullptr;
}

std::string PropertyTextError(const TPropertyInfo& info, const std::string& text)
{
    try {
        // The conversions run only to see whether they throw and their results are dropped; texts
        // of kinds other than these four are never refused here.
        if (info.Kind == TPropertyKind::tkEnumeration || info.Kind == TPropertyKind::tkSet)
            ElementTextValue(info, text);
        else if (info.Kind == TPropertyKind::tkChar || info.Kind == TPropertyKind::tkWChar)
            TVariant(text).AsInt64();
    } catch (const EConvertError& e) {
        // Only conversion errors become the returned reason; any other exception leaves this
        // function.
        return e.what();
    }
    return {};
}

int RegisteredKind(const std::string& className, const std::string& property)
{
    const TPropertyInfo* p = RegisteredProperty(className, property);
    return p ? static_cast<int>(p->Kind) : -1;
}

std::string EscapeName(const std::string& name)
{
    // "$x" becomes "$$x", which keeps stored names apart from the form's own "$" keys such as
    // "$hex"; an empty name or one without a leading "$" passes unchanged.
    return !name.empty() && name[0] == '$' ? "$" + name : name;
}
} // namespace nocteva::jsonform
