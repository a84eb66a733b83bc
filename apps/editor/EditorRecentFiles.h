#pragma once
// The projects opened or saved last, newest first, at most eight, as the
// file menu lists them. They are kept in the settings store under the
// editor's key, as values "File1" ... "File8".

#include <string>
#include <vector>

namespace nocteva {

inline constexpr const char* RecentFilesRegistryKey = "Software\\Karvelo\\Nocteva\\RecentProjects";

class TRecentFiles {
public:
    static constexpr int MaxCount = 8;

    // Reads the list from the settings store (empty entries are skipped).
    void Load();
    // Writes it back; a store that cannot be written loses nothing else.
    void Save() const;

    const std::vector<std::string>& Files() const { return FFiles; }
    // FILENAME (made absolute) goes to the front; an earlier place of it
    // goes, and the oldest beyond eight.
    void Add(const std::string& fileName);
    void Remove(const std::string& fileName);

private:
    std::vector<std::string> FFiles;
};

} // namespace nocteva
