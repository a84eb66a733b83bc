#pragma once
// What the JSON form of a bag takes from the class registry, shared by
// rendering and reading it: the kinds of registered properties and the texts
// reading can convert. Internal to the JSON form.

#include "core/persistence/PropertyBag.h"

#include <cstdint>
#include <string>

namespace nocteva::jsonform {

// Nesting of JSON values; deeper texts are refused before the stack is at
// risk. Blocks MaxBlockDepth deep take three more: an array or "$items"
// around the top level, and below the deepest block's contents a value's
// wrapper ({"$hex": ...}) and its text.
inline constexpr int MaxJsonDepth = MaxBlockDepth + 3;

std::string KindText(int kind);
bool IsNameByte(std::uint8_t c);
// Kinds whose property block holds the type alone (dynamic arrays write
// nothing, unsupported kinds nothing after an error).
bool KindWithoutValue(int kind);
bool KindWithStringValue(int kind);
// Whether objects of the class can be read: it is registered under exactly
// this name.
bool IsRegisteredClass(const std::string& className);
// A registered class's property, or none.
const TPropertyInfo* RegisteredProperty(const std::string& className, const std::string& property);
// Why reading cannot convert a property's stored text (an enumeration value,
// set elements, the number of a character); empty when it can.
std::string PropertyTextError(const TPropertyInfo& info, const std::string& text);
// The registered kind of a class's property, or -1.
int RegisteredKind(const std::string& className, const std::string& property);
// A stored name that begins with "$" takes one more in front.
std::string EscapeName(const std::string& name);

} // namespace nocteva::jsonform
