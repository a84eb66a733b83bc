#pragma once
// The message routines: every text that code shows or puts together at run
// time comes from the dictionary by message key, in the program's language.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/Dialogs.h"
#include "core/platform/Format.h"

namespace nocteva {

// The key's text; "Error no translation for item <key> found" when the key is
// missing or its text is empty or blank. Keys match ignoring case only.
std::string TranslateText(std::string_view key);

// TranslateText of each key, in order.
std::vector<std::string> TranslateTexts(std::initializer_list<std::string_view> keys);
std::vector<std::string> TranslateTexts(const std::vector<std::string>& keys);

// The key's text with its "%s" / "%d" placeholders filled by Format.
std::string FormatText(std::string_view key, const std::vector<TFormatArg>& args);

// A message box with the key's text; the caption is the caption key's text,
// or the application title when the caption key is empty or blank. Flags are
// mb... buttons and icon; returns the button pressed (id...).
int MessageBoxText(std::string_view captionKey, std::string_view textKey, unsigned flags);

// A one-line input box with the caption rule above and the prompt key's
// text; true when the user confirmed, with Value edited.
bool InputQueryText(std::string_view captionKey, std::string_view promptKey, std::string& value);

} // namespace nocteva
