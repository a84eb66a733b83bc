#pragma once
// The settings store in place of a registry: keys nest like folders, hold
// named string and binary values, and are compared without regard to case.
// Kept with QSettings in INI format under the XDG config directory
// ($XDG_CONFIG_HOME/Karvelo/Nocteva.ini); key paths keep their designed form
// with backslashes ("Software\Karvelo\Nocteva\CurrentUserInfo").

#include "core/platform/Exceptions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSettings;

namespace nocteva {

// A value of another type than expected, or longer than the bytes asked for.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class TRegistry {
public:
    enum class TRoot { CurrentUser, LocalMachine };

    explicit TRegistry(TRoot root = TRoot::CurrentUser);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    bool KeyExists(const std::string& keyPath);
    // Names of the subkeys, sorted without regard to case.
    std::vector<std::string> SubKeyNames(const std::string& keyPath);
    bool ValueExists(const std::string& keyPath, const std::string& name);

    // False when the value is missing (the buffer is left as it was).
    bool ReadBinary(const std::string& keyPath, const std::string& name, void* buffer, std::int64_t count);
    void WriteBinary(const std::string& keyPath, const std::string& name, const void* buffer, std::int64_t count);
    // A missing value reads as the empty text.
    std::string ReadString(const std::string& keyPath, const std::string& name);
    void WriteString(const std::string& keyPath, const std::string& name, const std::string& value);

    // The store's file, for tools and tests.
    std::string FileName() const;

private:
    // The stored group path of a key (existing parts in their stored case).
    std::string Resolve(const std::string& keyPath, bool& exists);
    std::string ResolveValue(const std::string& group, const std::string& name, bool& exists);
    std::unique_ptr<QSettings> FSettings;
};

} // namespace nocteva
