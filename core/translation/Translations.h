#pragma once
// A translation table: sorted keys, sorted languages and a text for every
// language and key. Keys and language names are matched ignoring case.
//
// Tables live beside their windows as "*.translations" text files (UTF-8):
//
//   # comment lines and blank lines are ignored
//   key<TAB>Deutsch<TAB>English
//   ROOT.cmdOk.Caption<TAB>OK<TAB>OK
//   ROOT.lblInfo.Caption<TAB>Zeile 1\r\nZeile 2<TAB>Line 1\r\nLine 2
//
// The first line that is neither blank nor a comment is the header: "key"
// followed by the language names. Every further line holds a key and one text
// per language, all separated by tabs. Inside texts "\r", "\n", "\t" and "\\"
// stand for carriage return, line feed, tab and backslash; every other
// character, blanks at either end included, belongs to the text.

#include <string>
#include <string_view>
#include <vector>

#include "core/platform/Exceptions.h"

namespace nocteva {

// A malformed translation table text; the message names the line.
class ETranslationError : public Exception {
public:
    using Exception::Exception;
};

class TTranslations {
public:
    // Sorted ignoring case, without duplicates.
    const std::vector<std::string>& Items() const { return FItems; }
    const std::vector<std::string>& Languages() const { return FLanguages; }
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    int LanguageCount() const { return static_cast<int>(FLanguages.size()); }

    // Texts[language][item]; indices refer to the sorted lists. Out of range
    // indices raise EListError.
    const std::string& Text(int language, int item) const;
    void SetText(int language, int item, std::string text);

    // Binary search ignoring case. On failure Index is where the name would
    // be inserted.
    bool FindLanguage(std::string_view name, int& index) const;
    bool FindItem(std::string_view key, int& index) const;

    // The text, or empty when the language or the key is missing.
    std::string GetText(std::string_view language, std::string_view key) const;
    // Whether Text equals (ignoring case) the key's text in any language.
    bool IsTextOf(std::string_view key, std::string_view text) const;

    // Insert at the sorted position with empty texts; return the new index,
    // or -1 when the name is already present.
    int AddLanguage(std::string_view name);
    int AddItem(std::string_view key);
    void DeleteLanguage(int index);
    void DeleteItem(int index);

    // Keep the names that are in the list (with their texts), delete the
    // others, add the missing ones.
    void SetLanguages(const std::vector<std::string>& names);
    void SetItems(const std::vector<std::string>& keys);

    void Clear();
    void Assign(const TTranslations& source);
    // Same languages, same keys, all texts equal (texts case-sensitively).
    bool Equals(const TTranslations& other) const;

    // Replaces the whole table with the table text; on a malformed text the
    // table is left unchanged and ETranslationError names the line.
    void LoadFromText(std::string_view text);
    std::string SaveToText() const;

private:
    std::vector<std::string> FItems;
    std::vector<std::string> FLanguages;
    std::vector<std::vector<std::string>> FTexts; // [language][item]
};

// The escapes of the table text format.
std::string EscapeTranslationText(std::string_view text);
// Throws ETranslationError (without a line number) on an unknown escape.
std::string UnescapeTranslationText(std::string_view text);

} // namespace nocteva
