#include "core/model/XScreenSaverConfig.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace nocteva {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool IsControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

// One logical line: its physical lines joined, each continuation's
// backslash and line end left out. Offset maps every character of Text to
// its byte in the file, so that edits found in the text land in the file.
struct TRecord {
    std::string Text;
    std::vector<std::size_t> Offset;
    int Line = 0;               // the first physical line, from 1
    bool Continues = false;     // its last physical line ended in a backslash
    bool Setting = false;       // neither blank nor a comment
    std::string Key;
    std::size_t ValueStart = 0; // in Text, behind the colon
};

// The file position right behind the character at I of the record's text.
std::size_t After(const TRecord& record, std::size_t i)
{
    return record.Offset[i] + 1;
}

std::vector<TRecord> ParseRecords(const std::string& text)
{
    if (text.find('\0') != std::string::npos)
        throw EXScreenSaverConfigError("it holds a zero byte: it is not a text file");
    std::vector<TRecord> records;
    std::size_t pos = 0;
    int line = 1;
    while (pos < text.size()) {
        TRecord record;
        record.Line = line;
        for (;;) {
            const std::size_t newline = text.find('\n', pos);
            const std::size_t lineEnd = newline == std::string::npos ? text.size() : newline + 1;
            std::size_t contentEnd = newline == std::string::npos ? text.size() : newline;
            if (contentEnd > pos && text[contentEnd - 1] == '\r')
                --contentEnd;
            const bool continues = contentEnd > pos && text[contentEnd - 1] == '\\';
            if (continues)
                --contentEnd;
            for (std::size_t i = pos; i < contentEnd; ++i) {
                record.Text += text[i];
                record.Offset.push_back(i);
            }
            pos = lineEnd;
            ++line;
            record.Continues = continues;
            if (!continues || pos >= text.size())
                break;
        }
        const std::size_t first = record.Text.find_first_not_of(" \t\r\f\v");
        if (first != std::string::npos && !std::strchr("#!;", record.Text[first])) {
            const std::size_t colon = record.Text.find(':');
            if (colon == std::string::npos)
                throw EXScreenSaverConfigError("line " + std::to_string(record.Line) +
                                               " is neither a setting (\"name: value\") nor a comment");
            std::size_t keyEnd = colon;
            while (keyEnd > first && IsSpace(record.Text[keyEnd - 1]))
                --keyEnd;
            record.Setting = true;
            record.Key = record.Text.substr(first, keyEnd - first);
            record.ValueStart = colon + 1;
        }
        records.push_back(std::move(record));
    }
    return records;
}

// The last record of a setting (the one the daemon ends up with).
const TRecord* FindSetting(const std::vector<TRecord>& records, const std::string& key)
{
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->Setting && it->Key == key)
            return &*it;
    return nullptr;
}

// The value's characters without the blanks around them: [Begin, End) of
// the record's text (empty when Begin == End).
struct TRange {
    std::size_t Begin = 0, End = 0;
};
TRange Trimmed(const std::string& text, std::size_t begin, std::size_t end)
{
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return {begin, end};
}

// The command's first word as sh reads it: quotes and backslashes resolved.
std::string FirstWord(const std::string& command)
{
    std::string word;
    std::size_t i = 0;
    const std::size_t n = command.size();
    while (i < n && !IsSpace(command[i])) {
        const char c = command[i];
        if (c == '\'') {
            const std::size_t close = command.find('\'', i + 1);
            const std::size_t end = close == std::string::npos ? n : close;
            word += command.substr(i + 1, end - i - 1);
            i = end == n ? n : end + 1;
        } else if (c == '"') {
            for (++i; i < n && command[i] != '"'; ++i) {
                if (command[i] == '\\' && i + 1 < n && std::strchr("$`\"\\", command[i + 1]))
                    ++i;
                word += command[i];
            }
            if (i < n)
                ++i;
        } else if (c == '\\' && i + 1 < n) {
            word += command[i + 1];
            i += 2;
        } else {
            word += c;
            ++i;
        }
    }
    return word;
}

// An entry read the way the daemon reads it.
TXScreenSaverProgram ParseProgram(const std::string& entry)
{
    TXScreenSaverProgram program;
    std::size_t p = 0;
    const std::size_t n = entry.size();
    const auto skipSpaces = [&] {
        while (p < n && IsSpace(entry[p]))
            ++p;
    };
    if (p < n && entry[p] == '-') {
        program.Enabled = false;
        ++p;
        skipSpaces();
    }
    std::size_t q = p;
    while (q < n && entry[q] != ':' && entry[q] != '"' && !IsSpace(entry[q]))
        ++q;
    if (q < n && entry[q] == ':') {
        program.Visual = entry.substr(p, q - p);
        p = q + 1;
        skipSpaces();
    }
    if (p < n && entry[p] == '"') {
        const std::size_t close = entry.find('"', p + 1);
        const std::size_t end = close == std::string::npos ? n : close;
        program.Name = entry.substr(p + 1, end - p - 1);
        p = end == n ? n : end + 1;
        skipSpaces();
    }
    program.Command = entry.substr(p);
    program.Program = FirstWord(program.Command);
    return program;
}

// One entry of a programs list, positions in its record's text.
struct TEntry {
    std::size_t RawBegin = 0;     // behind the previous separator
    TRange Content;               // without the blanks around it
    std::size_t SeparatorEnd = 0; // behind its "\n"; 0 for the last one, which has none
    bool Empty() const { return Content.Begin == Content.End; }
    TXScreenSaverProgram Program;
};

std::vector<TEntry> SplitEntries(const TRecord& record)
{
    std::vector<TEntry> entries;
    const std::string& text = record.Text;
    std::size_t begin = record.ValueStart;
    const auto add = [&](std::size_t end, std::size_t separatorEnd) {
        TEntry entry;
        entry.RawBegin = begin;
        entry.Content = Trimmed(text, begin, end);
        entry.SeparatorEnd = separatorEnd;
        if (!entry.Empty())
            entry.Program = ParseProgram(text.substr(entry.Content.Begin, entry.Content.End - entry.Content.Begin));
        entries.push_back(std::move(entry));
    };
    std::size_t i = begin;
    while (i < text.size()) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            if (text[i + 1] == 'n') {
                add(i, i + 2);
                begin = i + 2;
            }
            i += 2;
        } else {
            ++i;
        }
    }
    add(text.size(), 0);
    return entries;
}

struct TEdit {
    std::size_t Begin, End;
    std::string Replacement;
};

std::string Apply(const std::string& text, std::vector<TEdit> edits)
{
    std::sort(edits.begin(), edits.end(), [](const TEdit& a, const TEdit& b) { return a.Begin > b.Begin; });
    std::string result = text;
    for (const TEdit& edit : edits)
        result.replace(edit.Begin, edit.End - edit.Begin, edit.Replacement);
    return result;
}

std::string LineEndOf(const std::string& text)
{
    const std::size_t newline = text.find('\n');
    return newline != std::string::npos && newline > 0 && text[newline - 1] == '\r' ? "\r\n" : "\n";
}

// The file position where the physical line holding POS starts.
std::size_t LineStart(const std::string& text, std::size_t pos)
{
    const std::size_t newline = pos == 0 ? std::string::npos : text.rfind('\n', pos - 1);
    return newline == std::string::npos ? 0 : newline + 1;
}

// Takes the I-th of ENTRIES out of the list. An entry that has physical
// lines of its own, ended by "\n" and a continuation, goes with those lines;
// otherwise only its characters and one separator go (the one in front of
// the last entry, unless that entry's own edit takes it).
TEdit RemoveEntry(const std::string& text, const TRecord& record, const std::vector<TEntry>& entries, std::size_t i,
                  bool previousRemoved)
{
    const TEntry& entry = entries[i];
    const std::size_t begin = record.Offset[entry.Content.Begin];
    if (entry.SeparatorEnd != 0) {
        const std::size_t lineStart = LineStart(text, begin);
        const bool ownLine = std::all_of(text.begin() + static_cast<std::ptrdiff_t>(lineStart),
                                         text.begin() + static_cast<std::ptrdiff_t>(begin), IsSpace);
        std::size_t rest = After(record, entry.SeparatorEnd - 1);
        while (rest < text.size() && (text[rest] == ' ' || text[rest] == '\t'))
            ++rest;
        std::size_t restEnd = rest;
        if (restEnd < text.size() && text[restEnd] == '\\') {
            ++restEnd;
            if (restEnd < text.size() && text[restEnd] == '\r')
                ++restEnd;
            if (restEnd < text.size() && text[restEnd] == '\n')
                return ownLine ? TEdit{lineStart, restEnd + 1, {}}
                               : TEdit{begin, After(record, entry.SeparatorEnd - 1), {}};
        }
        return {begin, After(record, entry.SeparatorEnd - 1), {}};
    }
    if (i == 0 || previousRemoved)
        return {begin, After(record, entry.Content.End - 1), {}};
    // The last entry: the separator in front of it goes too.
    return {record.Offset[entries[i - 1].SeparatorEnd - 2], After(record, entry.Content.End - 1), {}};
}

// Sets every record of KEY to VALUE; the setting is added at the end of the
// file when there is none.
void SetValue(const std::string& text, const std::vector<TRecord>& records, const std::string& key,
              const std::string& value, std::vector<TEdit>& edits, std::string& appended)
{
    bool found = false;
    for (const TRecord& record : records) {
        if (!record.Setting || record.Key != key)
            continue;
        found = true;
        const TRange range = Trimmed(record.Text, record.ValueStart, record.Text.size());
        if (range.Begin == range.End)
            edits.push_back({After(record, record.ValueStart - 1), After(record, record.ValueStart - 1), "\t" + value});
        else if (record.Text.compare(range.Begin, range.End - range.Begin, value) != 0)
            edits.push_back({record.Offset[range.Begin], After(record, range.End - 1), value});
    }
    if (!found)
        appended += key + ":\t\t" + value + LineEndOf(text);
}

// What goes at the end of the file in front of added lines: a line end when
// the last line has none, and an empty line when it goes on (so the added
// lines do not join it).
std::string EndOfFileBreak(const std::string& text, const std::vector<TRecord>& records)
{
    std::string gap;
    if (!text.empty() && text.back() != '\n')
        gap += LineEndOf(text);
    if (!records.empty() && records.back().Continues)
        gap += LineEndOf(text);
    return gap;
}

std::string WithValues(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values)
{
    const std::vector<TRecord> records = ParseRecords(text);
    std::vector<TEdit> edits;
    std::string appended;
    for (const auto& [key, value] : values)
        SetValue(text, records, key, value, edits, appended);
    if (!appended.empty())
        edits.push_back({text.size(), text.size(), EndOfFileBreak(text, records) + appended});
    return Apply(text, std::move(edits));
}

// The index the daemon gives PATH's entry (empty entries do not count).
std::optional<int> IndexOf(const std::string& text, const std::string& path)
{
    const std::vector<TXScreenSaverProgram> programs = XScreenSaverPrograms(text);
    for (std::size_t i = 0; i < programs.size(); ++i)
        if (programs[i].Program == path)
            return static_cast<int>(i);
    return std::nullopt;
}

// The value of "selected" when it is an index (the settings program writes
// -1 for none).
std::optional<int> SelectedIndex(const std::vector<TRecord>& records)
{
    const TRecord* record = FindSetting(records, "selected");
    if (!record)
        return std::nullopt;
    const TRange range = Trimmed(record->Text, record->ValueStart, record->Text.size());
    const std::string value = record->Text.substr(range.Begin, range.End - range.Begin);
    if (value.empty() || value.size() >= 9 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(value);
}

} // namespace

bool IsPlainXScreenSaverPathCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr("/._-+,@%:", c) != nullptr) || static_cast<unsigned char>(c) >= 0x80;
}

std::vector<TXScreenSaverProgram> XScreenSaverPrograms(const std::string& text)
{
    std::vector<TXScreenSaverProgram> programs;
    const std::vector<TRecord> records = ParseRecords(text);
    if (const TRecord* record = FindSetting(records, "programs"))
        for (TEntry& entry : SplitEntries(*record))
            if (!entry.Empty())
                programs.push_back(std::move(entry.Program));
    return programs;
}

std::string XScreenSaverEntry(const std::string& name, const std::string& path)
{
    // The list is one value of the file: a backslash there starts an escape
    // ("\n" ends the entry) and a line end ends the value; the name ends at
    // the next double quote.
    for (char c : name)
        if (c == '"' || c == '\\' || IsControl(c))
            throw EXScreenSaverConfigError("The name \"" + name +
                                           "\" cannot be written into the screensaver settings: it holds a "
                                           "double quote, a backslash or a control character.");
    const auto refusePath = [&] {
        throw EXScreenSaverConfigError("The path \"" + path +
                                       "\" cannot be written into the screensaver settings safely.");
    };
    if (path.empty() || path.front() != '/')
        refusePath();
    for (char c : path)
        if (c == '\\' || IsControl(c))
            refusePath();
    std::string quoted;
    if (std::all_of(path.begin(), path.end(), IsPlainXScreenSaverPathCharacter))
        quoted = path;
    else if (path.find('\'') == std::string::npos)
        quoted = "'" + path + "'";
    else if (path.find_first_of("\"$`") == std::string::npos)
        quoted = "\"" + path + "\"";
    else
        refusePath();
    return "\"" + name + "\" " + quoted + " --root";
}

std::string ListXScreenSaverProgram(const std::string& text, const std::string& name, const std::string& path)
{
    const std::string entryText = XScreenSaverEntry(name, path);
    const std::vector<TRecord> records = ParseRecords(text);
    const std::string eol = LineEndOf(text);
    std::vector<TEdit> edits;
    std::vector<int> droppedIndexes;
    if (const TRecord* record = FindSetting(records, "programs")) {
        const std::vector<TEntry> entries = SplitEntries(*record);
        bool replaced = false, previousMatched = false;
        int position = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const TEntry& entry = entries[i];
            const bool matches = !entry.Empty() && entry.Program.Program == path;
            if (matches && !replaced)
                edits.push_back({record->Offset[entry.Content.Begin], After(*record, entry.Content.End - 1), entryText});
            else if (matches) {
                edits.push_back(RemoveEntry(text, *record, entries, i, previousMatched));
                droppedIndexes.push_back(position);
            }
            replaced = replaced || matches;
            previousMatched = matches;
            if (!entry.Empty())
                ++position;
        }
        if (!replaced) {
            // The new entry's line is indented like the last entry's.
            std::string indent = "\t\t";
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                if (it->Empty())
                    continue;
                const std::size_t begin = record->Offset[it->Content.Begin];
                const std::size_t lineStart = LineStart(text, begin);
                if (std::all_of(text.begin() + static_cast<std::ptrdiff_t>(lineStart),
                                text.begin() + static_cast<std::ptrdiff_t>(begin), IsSpace))
                    indent = text.substr(lineStart, begin - lineStart);
                break;
            }
            const TEntry& last = entries.back();
            if (!last.Empty())
                edits.push_back({After(*record, last.Content.End - 1), After(*record, last.Content.End - 1),
                                 "\\n\\" + eol + indent + entryText});
            else {
                // Behind the last separator, or behind the colon of an empty list.
                const std::size_t at = entries.size() > 1 ? After(*record, entries[entries.size() - 2].SeparatorEnd - 1)
                                                          : After(*record, record->ValueStart - 1);
                edits.push_back({at, at, "\\" + eol + indent + entryText + "\\n"});
            }
        }
    } else {
        edits.push_back({text.size(), text.size(),
                         EndOfFileBreak(text, records) + "programs:\t\\" + eol + "\t\t" + entryText + "\\n" + eol});
    }
    const std::string listed = Apply(text, std::move(edits));
    const std::optional<int> index = IndexOf(listed, path);
    if (!index)
        throw EXScreenSaverConfigError("the new entry cannot be found in the programs list again");
    if (droppedIndexes.empty())
        return listed;
    // Further entries for the path went: "selected" names the same entry as
    // before, or this one when it named one of them.
    const std::optional<int> selected = SelectedIndex(records);
    if (!selected)
        return listed;
    const bool wasDropped = std::find(droppedIndexes.begin(), droppedIndexes.end(), *selected) != droppedIndexes.end();
    const auto before = std::count_if(droppedIndexes.begin(), droppedIndexes.end(),
                                      [&](int dropped) { return dropped < *selected; });
    const int moved = wasDropped ? *index : *selected - static_cast<int>(before);
    return moved == *selected ? listed : WithValues(listed, {{"selected", std::to_string(moved)}});
}

std::string SetCurrentXScreenSaver(const std::string& text, const std::string& name, const std::string& path)
{
    const std::string listed = ListXScreenSaverProgram(text, name, path);
    const std::optional<int> index = IndexOf(listed, path);
    if (!index)
        throw EXScreenSaverConfigError("the new entry cannot be found in the programs list again");
    return WithValues(listed, {{"mode", "one"}, {"selected", std::to_string(*index)}});
}

std::string RemoveXScreenSaverProgram(const std::string& text, const std::string& path, bool* removed)
{
    if (removed)
        *removed = false;
    const std::vector<TRecord> records = ParseRecords(text);
    const TRecord* record = FindSetting(records, "programs");
    if (!record)
        return text;
    const std::vector<TEntry> entries = SplitEntries(*record);
    std::vector<TEdit> edits;
    std::vector<int> removedIndexes;
    int index = 0;
    bool previousMatched = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const bool matches = !entries[i].Empty() && entries[i].Program.Program == path;
        if (matches) {
            edits.push_back(RemoveEntry(text, *record, entries, i, previousMatched));
            removedIndexes.push_back(index);
        }
        if (!entries[i].Empty())
            ++index;
        previousMatched = matches;
    }
    if (edits.empty())
        return text;
    if (removed)
        *removed = true;
    const std::string without = Apply(text, std::move(edits));

    std::vector<std::pair<std::string, std::string>> values;
    if (const std::optional<int> selected = SelectedIndex(records)) {
        const bool wasOurs = std::find(removedIndexes.begin(), removedIndexes.end(), *selected) != removedIndexes.end();
        const auto before = std::count_if(removedIndexes.begin(), removedIndexes.end(),
                                          [&](int removedIndex) { return removedIndex < *selected; });
        // It stays inside the list: a removed entry's place goes to the one
        // behind it, or to the last one.
        const int remaining = index - static_cast<int>(removedIndexes.size());
        const int moved = std::max(0, std::min(*selected - static_cast<int>(before), remaining - 1));
        if (moved != *selected)
            values.emplace_back("selected", std::to_string(moved));
        const TRecord* modeRecord = FindSetting(records, "mode");
        if (wasOurs && modeRecord) {
            const TRange mode = Trimmed(modeRecord->Text, modeRecord->ValueStart, modeRecord->Text.size());
            if (modeRecord->Text.compare(mode.Begin, mode.End - mode.Begin, "one") == 0)
                values.emplace_back("mode", "random");
        }
    }
    return values.empty() ? without : WithValues(without, values);
}

} // namespace nocteva
