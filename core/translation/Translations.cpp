/*
 * Keeps a translation table as two sorted name lists, keys and languages, both compared ignoring
 * case, plus a grid FTexts with one column per language and one text per key in each column. It
 * reads and writes the table as tab-separated text. AddLanguage and AddItem insert at the
 * binary-search position, so both lists stay sorted and the grid stays aligned with them;
 * deletions remove the matching column or row. LoadFromText parses into a fresh table and assigns
 * it only when the whole text parsed, so a thrown error leaves the current table unchanged.
 */
#include "core/translation/Translations.h"

#include <algorithm>

#include "core/platform/TextCodec.h"

namespace nocteva {

namespace {

// Binary search ignoring case; Index is the match or the insert position.
bool FindSorted(const std::vector<std::string>& list, std::string_view name, int& index)
{
    // With an empty list hi starts at -1, the loop is skipped and index is 0. Example: list
    // {"De","En"} and "fr": mid 0 gives De<fr, lo=1; mid 1 gives En<fr, lo=2; the result is false
    // with index 2, the end of the list.
    int lo = 0, hi = static_cast<int>(list.size()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareTextAscii(list[static_cast<std::size_t>(mid)], name);
        if (c < 0) {
            lo = mid + 1;
        } else if (c > 0) {
            hi = mid - 1;
        } else {
            index = mid;
            return true;
        }
    }
    index = lo;
    return false;
}

bool Contains(const std::vector<std::string>& names, std::string_view name)
{
    return std::any_of(names.begin(), names.end(),
        [&](const std::string& n) { return SameTextAscii(n, name); });
}

void CheckIndex(int index, int count)
{
    // Text, SetText and the deletions check their indices first, so a bad index raises EListError
    // before any vector is touched.
    if (index < 0 || index >= count)
        throw EListError::IndexOutOfBounds(index);
}

// Empty fields are kept: "a\t\tb" gives three parts, a separator at the end gives an empty last
// part, and an empty string gives one empty part.
std::vector<std::string_view> SplitAt(std::string_view s, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = s.find(separator, start);
        if (p == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, p - start));
        start = p + 1;
    }
}

ETranslationError LineError(int line, const std::string& what)
{
    return ETranslationError("Translation table, line " + std::to_string(line) + ": " + what);
}

} // namespace

const std::string& TTranslations::Text(int language, int item) const
{
    CheckIndex(language, LanguageCount());
    CheckIndex(item, ItemCount());
    return FTexts[static_cast<std::size_t>(language)][static_cast<std::size_t>(item)];
}

void TTranslations::SetText(int language, int item, std::string text)
{
    CheckIndex(language, LanguageCount());
    CheckIndex(item, ItemCount());
    FTexts[static_cast<std::size_t>(language)][static_cast<std::size_t>(item)] = std::move(text);
}

bool TTranslations::FindLanguage(std::string_view name, int& index) const
{
    return FindSorted(FLanguages, name, index);
}

bool TTranslations::FindItem(std::string_view key, int& index) const
{
    return FindSorted(FItems, key, index);
}

std::string TTranslations::GetText(std::string_view language, std::string_view key) const
{
    int l = 0, i = 0;
    // A missing language or key gives an empty text, the same as a stored empty text.
    if (!FindLanguage(language, l) || !FindItem(key, i))
        return {};
    return FTexts[static_cast<std::size_t>(l)][static_cast<std::size_t>(i)];
}

bool TTranslations::IsTextOf(std::string_view key, std::string_view text) const
{
    int i = 0;
    if (!FindItem(key, i))
        return false;
    // True when the key's text in any language matches, as SameTextUtf8 judges.
    for (const auto& column : FTexts)
        if (SameTextUtf8(column[static_cast<std::size_t>(i)], text))
            return true;
    return false;
}

int TTranslations::AddLanguage(std::string_view name)
{
    int index = 0;
    // A name already present, in any case, returns -1 and is not added twice.
    if (FindLanguage(name, index))
        return -1;
    FLanguages.insert(FLanguages.begin() + index, std::string(name));
    // The new language column gets one empty text per existing key, so every column has ItemCount
    // texts.
    FTexts.insert(FTexts.begin() + index, std::vector<std::string>(FItems.size()));
    return index;
}

int TTranslations::AddItem(std::string_view key)
{
    int index = 0;
    if (FindItem(key, index))
        return -1;
    FItems.insert(FItems.begin() + index, std::string(key));
    for (auto& column : FTexts)
        column.insert(column.begin() + index, std::string());
    return index;
}

void TTranslations::DeleteLanguage(int index)
{
    CheckIndex(index, LanguageCount());
    FLanguages.erase(FLanguages.begin() + index);
    FTexts.erase(FTexts.begin() + index);
}

void TTranslations::DeleteItem(int index)
{
    CheckIndex(index, ItemCount());
    FItems.erase(FItems.begin() + index);
    for (auto& column : FTexts)
        column.erase(column.begin() + index);
}

void TTranslations::SetLanguages(const std::vector<std::string>& names)
{
    // Deleting from the end keeps the lower indices valid. Languages already present keep their
    // texts, since AddLanguage skips names it finds; a name repeated in names is added once.
    for (int i = LanguageCount() - 1; i >= 0; --i)
        if (!Contains(names, FLanguages[static_cast<std::size_t>(i)]))
            DeleteLanguage(i);
    for (const auto& name : names)
        AddLanguage(name);
}

void TTranslations::SetItems(const std::vector<std::string>& keys)
{
    for (int i = ItemCount() - 1; i >= 0; --i)
        if (!Contains(keys, FItems[static_cast<std::size_t>(i)]))
            DeleteItem(i);
    for (const auto& key : keys)
        AddItem(key);
}

void TTranslations::Clear()
{
    FItems.clear();
    FLanguages.clear();
    FTexts.clear();
}

void TTranslations::Assign(const TTranslations& source)
{
    if (&source == this)
        return;
    FItems = source.FItems;
    FLanguages = source.FLanguages;
    FTexts = source.FTexts;
}

bool TTranslations::Equals(const TTranslations& other) const
{
    // Positions are compared one by one, which works because both tables keep their lists sorted.
    // Names compare ignoring case, texts compare exactly.
    if (FItems.size() != other.FItems.size() || FLanguages.size() != other.FLanguages.size())
        return false;
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (!SameTextAscii(FItems[i], other.FItems[i]))
            return false;
    for (std::size_t i = 0; i < FLanguages.size(); ++i)
        if (!SameTextAscii(FLanguages[i], other.FLanguages[i]))
            return false;
    return FTexts == other.FTexts;
}

void TTranslations::LoadFromText(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF") // a byte order mark some editors write
        text.remove_prefix(3);

    TTranslations table;
    std::vector<int> columnOfField; // language index of each text field, in file order
    bool haveHeader = false;
    int lineNumber = 0;
    // Skipped lines are counted too, so error messages give the line of the file.
    for (std::string_view line : SplitAt(text, '\n')) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') // files saved with CR LF line ends
            line.remove_suffix(1);
        // Blank lines and lines starting with '#' are skipped before and after the header, so a
        // key starting with '#' can never be read back.
        if (TrimText(line).empty() || line.front() == '#')
            continue;
        const std::vector<std::string_view> fields = SplitAt(line, '\t');

        if (!haveHeader) {
            // fields[0] always exists, since SplitAt returns at least one part.
            if (!SameTextAscii(fields[0], "key") || fields.size() < 2)
                throw LineError(lineNumber,
                    "the header must be \"key\" followed by the language names, separated by tabs");
            for (std::size_t f = 1; f < fields.size(); ++f) {
                const std::string name = TrimText(fields[f]);
                if (name.empty())
                    throw LineError(lineNumber, "empty language name");
                if (table.AddLanguage(name) < 0)
                    throw LineError(lineNumber, "language \"" + name + "\" appears twice");
            }
            // AddLanguage keeps the languages sorted, so the map from field to column is built
            // only after all names are added. Example: header "key\tFr\tDe" adds Fr at 0, then De
            // at 0, which moves Fr to 1, giving columnOfField {1, 0}.
            for (std::size_t f = 1; f < fields.size(); ++f) {
                int index = 0;
                table.FindLanguage(TrimText(fields[f]), index);
                columnOfField.push_back(index);
            }
            haveHeader = true;
            continue;
        }

        const std::string_view key = fields[0];
        // A tab at the end of a line adds an empty field and fails this check.
        if (fields.size() != columnOfField.size() + 1)
            throw LineError(lineNumber, "expected a key and " + std::to_string(columnOfField.size())
                + " texts separated by tabs, found " + std::to_string(fields.size()) + " fields");
        if (key.empty() || TrimText(key) != key)
            throw LineError(lineNumber, "the key \"" + std::string(key)
                + "\" is empty or has blanks at its ends");
        // Keys are stored exactly as written; a key differing from an earlier one only in case
        // counts as a duplicate.
        const int item = table.AddItem(key);
        if (item < 0)
            throw LineError(lineNumber, "the key \"" + std::string(key) + "\" appears twice");
        for (std::size_t f = 1; f < fields.size(); ++f) {
            try {
                table.SetText(columnOfField[f - 1], item, UnescapeTranslationText(fields[f]));
            } catch (const ETranslationError& e) {
                // Escape errors from UnescapeTranslationText are rethrown with the line number.
                throw LineError(lineNumber, e.Message());
            }
        }
    }
    if (!haveHeader)
        throw ETranslationError("Translation table: the header line \"key\" with the language names is missing");
    // Reached only when the whole text parsed; any throw above leaves this table as it was.
    Assign(table);
}

std::string TTranslations::SaveToText() const
{
    // Writes the format LoadFromText reads: the header, then one line per key in sorted key order,
    // with texts in language order.
    std::string out = "key";
    for (const auto& language : FLanguages)
        out += '\t' + language;
    out += '\n';
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        out += FItems[i];
        for (const auto& column : FTexts)
            out += '\t' + EscapeTranslationText(column[i]);
        out += '\n';
    }
    return out;
}

// The backslash is escaped as well, so UnescapeTranslationText restores the text exactly: "a\b" is
// written as "a\\b" and read back as "a\b".
std::string EscapeTranslationText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out;
}

std::string UnescapeTranslationText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Example: "x\" ends right after the backslash and fails here; "\q" fails below as an
        // unknown escape.
        if (++i == text.size())
            throw ETranslationError("a backslash ends the text; write \\\\ for a backslash");
        switch (text[i]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        default:
            throw ETranslationError(std::string("unknown escape \\") + text[i]
                + " (known: \\r \\n \\t \\\\)");
        }
    }
    return out;
}

} // namespace nocteva
