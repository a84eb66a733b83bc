// Feeds arbitrary bytes to the stream-bag object reader, the way the player
// (no handler) and the editor (a handler that ignores every error) read
// projects. Damage must end in a nocteva::Exception; a crash, a hang, another
// exception or an allocation out of proportion to the input is a finding.

#include "core/model/Sequences.h"
#include "core/persistence/StreamPropertyBag.h"
#include "core/platform/Streams.h"

#include <cstddef>
#include <cstdint>

namespace {

bool RegisterOnce()
{
    nocteva::RegisterReflectionObjectsClasses();
    nocteva::RegisterSequenceClasses();
    return true;
}

void ReadAll(const std::uint8_t* data, std::size_t size, const nocteva::TPropertyBagErrorEvent& onError)
{
    nocteva::TMemoryStream stream(data, static_cast<std::int64_t>(size));
    try {
        // Objects one after another until the data ends, as in screensaver files.
        for (int i = 0; i < 64; ++i) {
            nocteva::TStreamPropertyBag bag(stream);
            std::unique_ptr<nocteva::TReflectivePersistent> obj;
            if (!bag.ReadObject(obj, onError))
                break;
            if (obj)
                obj->Clone(); // copying what was read must be safe too
        }
    } catch (const nocteva::Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = RegisterOnce();
    (void)registered;
    ReadAll(data, size, {});
    ReadAll(data, size, [](nocteva::TPropertyBag&, std::uint8_t, const std::string&) {});
    // Reading into an existing object takes the in-place path of nested objects.
    try {
        nocteva::TMemoryStream stream(data, static_cast<std::int64_t>(size));
        nocteva::TSequenceList list;
        list.LoadFromStream(stream, [](nocteva::TPropertyBag&, std::uint8_t, const std::string&) {});
    } catch (const nocteva::Exception&) {
    }
    return 0;
}
