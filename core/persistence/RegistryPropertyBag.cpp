/*
 * Maps the property-bag interface onto a settings-store key tree: each block becomes a subkey, and
 * each value becomes a named string or binary value of the current key. A stack of contexts holds
 * the full key path of every open block. The constructor builds the root context and it is never
 * popped, so CurrentPath always names the innermost block. Begin calls push a child path and End
 * calls pop it, while ReadNextBlock walks the current key's subkeys using an index kept in each
 * context. LoadFromRegistry and SaveToRegistry build a bag for a single call and hand it to the
 * shared object algorithm.
 */
#include "core/persistence/RegistryPropertyBag.h"

#include "core/platform/Registry.h"

namespace nocteva {

TRegistryPropertyBag::TRegistryPropertyBag(const std::string& keyPath, TRootKey root)
    : FRegistry(std::make_unique<TRegistry>(root == TRootKey::CurrentUser ? TRegistry::TRoot::CurrentUser
                                                                          : TRegistry::TRoot::LocalMachine))
{
    // Example: "Software\App" becomes "Software\App\", and an empty path becomes "\".
    std::string path = keyPath;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    FContexts.push_back({path, 0});
}

TRegistryPropertyBag::~TRegistryPropertyBag() = default;

// Reading needs the root key to exist, while writing is always allowed.
bool TRegistryPropertyBag::Open(bool forWriting)
{
    // Keys come into being with the first value written below them.
    return forWriting || FRegistry->KeyExists(CurrentPath());
}

void TRegistryPropertyBag::Close() {}

void TRegistryPropertyBag::Push(const std::string& name)
{
    std::string path = CurrentPath();
    if (path.empty() || path.back() != '\\')
        path += '\\';
    // The child starts at subkey index 0, so ReadNextBlock inside it enumerates from its first
    // subkey.
    FContexts.push_back({path + name, 0});
}

void TRegistryPropertyBag::Pop(const char* routine)
{
    // The root context stays for the bag's whole life.
    if (FContexts.size() <= 1) {
        // Popping the root would leave CurrentPath calling back() on an empty vector, so the error
        // is reported and the stack is left unchanged.
        ReportError(pbeEmptyBlockStack, "Tried to pop a block from an empty block stack", routine);
        return;
    }
    FContexts.pop_back();
}

std::string TRegistryPropertyBag::ReadNextBlock()
{
    // The names are fetched afresh on every call, so the index depends on the subkey list keeping
    // the same order between calls.
    const std::vector<std::string> names = FRegistry->SubKeyNames(CurrentPath());
    // The index lives in the parent context, so after EndBlockRead pops the child, the next call
    // moves on to the following subkey. Example: with subkeys A and B, the first call returns A
    // and sets the index to 1, the second returns B, and the third throws.
    int& index = FContexts.back().SubKeyIndex;
    if (index < 0 || index >= static_cast<int>(names.size()))
        throw EListError::IndexOutOfBounds(index);
    const std::string name = names[static_cast<std::size_t>(index)];
    ++index;
    // The returned block is already entered, and the caller closes it with EndBlockRead.
    Push(name);
    return name;
}

void TRegistryPropertyBag::BeginBlockRead(const std::string& name)
{
    Push(name);
}

void TRegistryPropertyBag::EndBlockRead()
{
    Pop("TRegistryPropertyBag.EndBlockRead");
}

void TRegistryPropertyBag::BeginBlockWrite(const std::string& name)
{
    Push(name);
}

void TRegistryPropertyBag::EndBlockWrite()
{
    Pop("TRegistryPropertyBag.EndBlockWrite");
}

bool TRegistryPropertyBag::ReadBinaryValue(const std::string& name, void* buffer, std::int64_t count)
{
    return FRegistry->ReadBinary(CurrentPath(), name, buffer, count);
}

void TRegistryPropertyBag::WriteBinaryValue(const std::string& name, const void* buffer, std::int64_t count)
{
    FRegistry->WriteBinary(CurrentPath(), name, buffer, count);
}

bool TRegistryPropertyBag::ReadStringValue(const std::string& name, std::string& text)
{
    // Always reports success: whatever ReadString yields for an absent value is stored in text.
    text = FRegistry->ReadString(CurrentPath(), name);
    return true;
}

void TRegistryPropertyBag::WriteStringValue(const std::string& name, const std::string& text)
{
    FRegistry->WriteString(CurrentPath(), name, text);
}

// The object wrappers of the settings store live here, with the bag, so the
// byte-format code stays free of the settings store.
bool TReflectivePersistent::LoadFromRegistry(const std::string& keyPath, TRootKey root,
                                             const TPropertyBagErrorEvent& onError)
{
    // The bag exists only for this call, and its registry object goes with it.
    TRegistryPropertyBag bag(keyPath, root);
    return bag.ReadObject(*this, onError);
}

void TReflectivePersistent::SaveToRegistry(const std::string& keyPath, TRootKey root,
                                           const TPropertyBagErrorEvent& onError) const
{
    TRegistryPropertyBag bag(keyPath, root);
    bag.WriteObject(this, onError);
}

} // namespace nocteva
