/*
 * Maps key paths split on backslashes or slashes onto QSettings groups, matching each part against
 * the stored names without regard to case, so an existing group is always addressed in its stored
 * spelling. Resolve walks the path one group at a time, and ResolveValue does the same for a value
 * name within a resolved group. Reads stop at the first missing key or value. Writes use the
 * resolved path, so parts that do not exist yet are created in the caller's spelling.
 */
#include "core/platform/Registry.h"

#include "core/platform/TextCodec.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace nocteva {

namespace {

// Empty parts from leading, trailing or doubled separators are dropped: "\A//B\" gives {"A", "B"}.
std::vector<std::string> SplitKey(const std::string& keyPath)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : keyPath) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// An INI file in the user's or the system's scope, chosen by root; the organization and
// application names fix its file name.
TRegistry::TRegistry(TRoot root)
    : FSettings(std::make_unique<QSettings>(QSettings::IniFormat,
                                            root == TRoot::CurrentUser ? QSettings::UserScope
                                                                       : QSettings::SystemScope,
                                            "Karvelo", "Nocteva"))
{
}

TRegistry::~TRegistry()
{
    // Writes pending changes to the file before the QSettings object goes.
    FSettings->sync();
}

std::string TRegistry::FileName() const
{
    return FSettings->fileName().toStdString();
}

std::string TRegistry::Resolve(const std::string& keyPath, bool& exists)
{
    // An empty path yields the root group "" and counts as existing.
    exists = true;
    std::string group;
    for (const std::string& part : SplitKey(keyPath)) {
        std::string found;
        // Once one part is missing, no deeper group can exist, so no more lookups are made and the
        // remaining parts are appended as given.
        if (exists) {
            // beginGroup with "" is the root; endGroup right after leaves FSettings at the root
            // between calls, which every other method assumes.
            FSettings->beginGroup(Q(group));
            const QStringList children = FSettings->childGroups();
            FSettings->endGroup();
            for (const QString& child : children) {
                if (SameTextUtf8(child.toStdString(), part)) {
                    found = child.toStdString();
                    break;
                }
            }
        }
        if (found.empty()) {
            exists = false;
            found = part;
        }
        // Example: with "Software/Tools" stored, "software\tools\New" gives "Software/Tools/New"
        // with exists false.
        group += (group.empty() ? "" : "/") + found;
    }
    return group;
}

std::string TRegistry::ResolveValue(const std::string& group, const std::string& name, bool& exists)
{
    FSettings->beginGroup(Q(group));
    const QStringList keys = FSettings->childKeys();
    FSettings->endGroup();
    for (const QString& key : keys) {
        if (SameTextUtf8(key.toStdString(), name)) {
            exists = true;
            // The stored spelling is returned, so a later setValue overwrites that key instead of
            // adding one that differs only in case.
            return group + "/" + key.toStdString();
        }
    }
    exists = false;
    return group + "/" + name;
}

bool TRegistry::KeyExists(const std::string& keyPath)
{
    bool exists = false;
    Resolve(keyPath, exists);
    return exists;
}

std::vector<std::string> TRegistry::SubKeyNames(const std::string& keyPath)
{
    bool exists = false;
    const std::string group = Resolve(keyPath, exists);
    std::vector<std::string> names;
    if (!exists)
        return names;
    FSettings->beginGroup(Q(group));
    for (const QString& child : FSettings->childGroups())
        names.push_back(child.toStdString());
    FSettings->endGroup();
    // A stable sort keeps children that compare equal in the order QSettings listed them.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) < 0; });
    return names;
}

bool TRegistry::ValueExists(const std::string& keyPath, const std::string& name)
{
    bool exists = false;
    const std::string group = Resolve(keyPath, exists);
    if (!exists)
        return false;
    ResolveValue(group, name, exists);
    return exists;
}

bool TRegistry::ReadBinary(const std::string& keyPath, const std::string& name, void* buffer, std::int64_t count)
{
    bool exists = false;
    const std::string group = Resolve(keyPath, exists);
    if (!exists)
        return false;
    const std::string key = ResolveValue(group, name, exists);
    if (!exists)
        return false;
    const QVariant value = FSettings->value(Q(key));
    // Only a value stored as a byte array counts as binary; anything else throws instead of being
    // reinterpreted.
    if (value.typeId() != QMetaType::QByteArray)
        throw ERegistryException("Invalid data type for '" + name + "'");
    const QByteArray bytes = value.toByteArray();
    if (bytes.size() > count)
        throw ERegistryException("Invalid data type for '" + name + "'");
    // A stored value shorter than count fills only its own length; the rest of the buffer keeps
    // what it held, and the length read is not returned.
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

void TRegistry::WriteBinary(const std::string& keyPath, const std::string& name, const void* buffer,
                            std::int64_t count)
{
    bool exists = false;
    const std::string group = Resolve(keyPath, exists);
    // The exists result is not checked: a missing value is created under name, and an existing one
    // is overwritten under its stored spelling.
    const std::string key = ResolveValue(group, name, exists);
    FSettings->setValue(Q(key), QByteArray(static_cast<const char*>(buffer), static_cast<qsizetype>(count)));
}

std::string TRegistry::ReadString(const std::string& keyPath, const std::string& name)
{
    bool exists = false;
    const std::string group = Resolve(keyPath, exists);
    if (!exists)
        return {};
    const std::string key = ResolveValue(group, name, exists);
    if (!exists)
        return {};
    const QVariant value = FSettings->value(Q(key));
    // A binary value is refused; any other stored type is turned into text by toString.
    if (value.typeId() == QMetaType::QByteArray)
        throw ERegistryException("Invalid data type for '" + name + "'");
    return value.toString().toStdString();
}

void TRegistry::WriteString(const std::string& keyPath, const std::string& name, const std::string& value)
{
    bool exists = false;
    const std::string group = Resolve(keyPath, exists);
    const std::string key = ResolveValue(group, name, exists);
    FSettings->setValue(Q(key), Q(value));
}

} // namespace nocteva
