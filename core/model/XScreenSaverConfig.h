#pragma once
// The X screensaver daemon's per-user settings file (~/.xscreensaver), read
// and rewritten as text. The file is lines of "key: value"; a line ending in
// a backslash goes on in the next one; lines starting with "#" or "!" are
// comments. The value of "programs" is the list of display modes, separated
// by the two characters "\n"; each entry is
//     [-] [visual:] ["name"] command arguments
// where "-" disables the entry and the command is in sh syntax. "selected"
// is an entry's index in that list (counting disabled ones, not empty ones)
// and "mode: one" runs only that entry.
//
// Only the bytes of the entries and values that change are touched: every
// other byte of the file stays as it was, continuation lines, comments,
// tabs, CRLF line ends and a missing final line end included.

#include "core/platform/Exceptions.h"

#include <string>
#include <vector>

namespace nocteva {

// A settings file that cannot be read as such, or a name or path that
// cannot be written into one safely. The file is then left as it was.
class EXScreenSaverConfigError : public Exception {
public:
    using Exception::Exception;
};

// One entry of the programs list, as the daemon reads it.
struct TXScreenSaverProgram {
    bool Enabled = true;
    std::string Visual;  // "GL", "color", ... or empty
    std::string Name;    // the text between the quotes, or empty
    std::string Command; // the rest of the entry
    std::string Program; // the command's first word, its quotes resolved
};

// The entries of the (last) programs list of the file's text, empty ones
// left out; none when the file has no programs list.
std::vector<TXScreenSaverProgram> XScreenSaverPrograms(const std::string& text);

// A character a path can hold in an entry without quotes. The daemon's
// settings program takes the command up to its first blank, quotes and all,
// as the program it looks for: only a path of these characters is shown as
// installed there.
bool IsPlainXScreenSaverPathCharacter(char c);

// The entry that runs PATH (absolute) on the daemon's window:
// "NAME" PATH --root, the path quoted in sh syntax where it needs it. Names
// holding a double quote, a backslash or a control character, and paths
// holding a control character or both kinds of quotes with a character sh
// expands inside double quotes, cannot be written and are refused.
std::string XScreenSaverEntry(const std::string& name, const std::string& path);

// The text with PATH's entry in the programs list: replacing the first entry
// that runs PATH and dropping further ones, else appended; a file without a
// programs list gets one at its end. "selected" goes on naming the entry it
// named (this one, when it named a dropped one); "mode" stays.
std::string ListXScreenSaverProgram(const std::string& text, const std::string& name, const std::string& path);

// The same, and "selected" set to that entry's index and "mode" set to
// "one" (each added at the end when missing).
std::string SetCurrentXScreenSaver(const std::string& text, const std::string& name, const std::string& path);

// The text without the entries that run PATH. "selected" is moved so that it
// names the same entry as before; when it named a removed one, it names the
// entry that took its place (or the last one), never one past the list, and
// when "mode" is "one", "mode" becomes "random" (the daemon's default) rather
// than leaving some other program selected. REMOVED tells whether there was
// an entry.
std::string RemoveXScreenSaverProgram(const std::string& text, const std::string& path, bool* removed = nullptr);

} // namespace nocteva
