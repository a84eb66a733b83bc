/*
 * Keeps the recent project list in memory and mirrors it in the settings store. Load replaces the
 * list from the values File1 to File8. Add and Remove turn the name into an absolute path first,
 * so the same file compares equal however it was spelled. Save writes all eight values. Store
 * errors are caught and ignored, so Load keeps whatever entries it read before an error.
 */
#include "apps/editor/EditorRecentFiles.h"

#include "core/platform/Registry.h"

#include <algorithm>
#include <filesystem>

namespace nocteva {

namespace {

std::string ValueName(int index) { return "File" + std::to_string(index + 1); }

std::string Absolute(const std::string& fileName)
{
    std::error_code ignored;
    const std::filesystem::path path = std::filesystem::absolute(fileName, ignored);
    // When making the path absolute fails, the result is empty and the name is kept as given;
    // lexically_normal folds "." and ".." so that equal paths compare equal.
    return path.empty() ? fileName : path.lexically_normal().string();
}

} // namespace

void TRecentFiles::Load()
{
    FFiles.clear();
    try {
        TRegistry registry;
        for (int i = 0; i < MaxCount; ++i) {
            const std::string file = registry.ReadString(RecentFilesRegistryKey, ValueName(i));
            // A duplicate keeps only its first, newest place.
            if (!file.empty() && std::find(FFiles.begin(), FFiles.end(), file) == FFiles.end())
                FFiles.push_back(file);
        }
    } catch (const ERegistryException&) {
        // An unreadable store: no recent files.
    }
}

void TRecentFiles::Save() const
{
    try {
        TRegistry registry;
        // Slots past the list's end get an empty string, which clears entries left over from an
        // earlier, longer list.
        for (int i = 0; i < MaxCount; ++i)
            registry.WriteString(RecentFilesRegistryKey, ValueName(i),
                                 i < static_cast<int>(FFiles.size()) ? FFiles[static_cast<std::size_t>(i)] : std::string());
    } catch (const ERegistryException&) {
        // The list is a convenience: a store that cannot be written keeps the old one.
    }
}

void TRecentFiles::Add(const std::string& fileName)
{
    const std::string file = Absolute(fileName);
    Remove(file);
    FFiles.insert(FFiles.begin(), file);
    if (FFiles.size() > static_cast<std::size_t>(MaxCount))
        FFiles.resize(MaxCount);
}

void TRecentFiles::Remove(const std::string& fileName)
{
    const std::string file = Absolute(fileName);
    FFiles.erase(std::remove(FFiles.begin(), FFiles.end(), file), FFiles.end());
}

} // namespace nocteva
