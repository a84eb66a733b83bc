#pragma once
// The settings-store bag: blocks are keys, values are named string or binary
// values of the key. Any reflective object can be kept under a key with the
// same object algorithm that writes files (the author's personal data, the
// display options of each screensaver).

#include "core/persistence/PropertyBag.h"

#include <memory>
#include <string>
#include <vector>

namespace nocteva {

class TRegistry;

class TRegistryPropertyBag : public TPropertyBag {
public:
    TRegistryPropertyBag(const std::string& keyPath, TRootKey root);
    ~TRegistryPropertyBag() override;

    bool Open(bool forWriting) override;
    void Close() override;
    std::string ReadNextBlock() override;
    void BeginBlockRead(const std::string& name) override;
    void EndBlockRead() override;
    void BeginBlockWrite(const std::string& name) override;
    void EndBlockWrite() override;
    bool ReadBinaryValue(const std::string& name, void* buffer, std::int64_t count) override;
    void WriteBinaryValue(const std::string& name, const void* buffer, std::int64_t count) override;
    bool ReadStringValue(const std::string& name, std::string& text) override;
    void WriteStringValue(const std::string& name, const std::string& text) override;

private:
    struct TRPBContext {
        std::string Path;
        int SubKeyIndex = 0;
    };
    void Push(const std::string& name);
    void Pop(const char* routine);
    const std::string& CurrentPath() const { return FContexts.back().Path; }

    std::unique_ptr<TRegistry> FRegistry;
    std::vector<TRPBContext> FContexts;
};

} // namespace nocteva
