// Feeds arbitrary text to the JSON reader, the way import-json and the JSON
// bag read it. Bad text must end in a nocteva::Exception; a crash, a hang,
// another exception or an allocation out of proportion to the input is a
// finding. Whatever is accepted must also survive the trip through the byte
// format unchanged: the bytes it gives read back to JSON that gives the same
// bytes and the same text again.

#include "core/model/Sequences.h"
#include "core/persistence/JsonPropertyBag.h"
#include "core/playback/PlaybackFormatRules.h"
#include "core/platform/Streams.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool RegisterOnce()
{
    nocteva::RegisterReflectionObjectsClasses();
    nocteva::RegisterSequenceClasses();
    nocteva::RegisterAllFormatRules();
    return true;
}

std::string Bytes(nocteva::TBagDocument& document)
{
    nocteva::TMemoryStream out;
    nocteva::WriteByteFormat(document, out);
    return std::string(reinterpret_cast<const char*>(out.Memory()), out.Bytes().size());
}

// The JSON text of byte-format data and the data that text gives back.
std::string RoundTrip(const std::string& bytes, std::string& json)
{
    nocteva::TMemoryStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    nocteva::TBagDocument parsed;
    nocteva::ReadByteFormat(in, parsed);
    json = nocteva::RenderJson(parsed, {});
    nocteva::TBagDocument again;
    nocteva::ParseJson(json, {}, again);
    return Bytes(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = RegisterOnce();
    (void)registered;
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string bytes;
    try {
        nocteva::TBagDocument document;
        nocteva::ParseJson(text, {}, document);
        bytes = Bytes(document);
    } catch (const nocteva::Exception&) {
        return 0;
    }

    // Accepted text is lossless from here on.
    std::string json1, json2;
    if (RoundTrip(bytes, json1) != bytes || RoundTrip(bytes, json2) != bytes || json1 != json2)
        __builtin_trap();

    // Objects read through the bag, strictly and forgivingly.
    for (const bool forgiving : {false, true}) {
        try {
            nocteva::TJsonPropertyBag bag;
            bag.LoadFromText(text);
            for (int i = 0; i < 64; ++i) {
                std::unique_ptr<nocteva::TReflectivePersistent> obj;
                if (!bag.ReadObject(obj, forgiving ? [](nocteva::TPropertyBag&, std::uint8_t, const std::string&) {}
                                                   : nocteva::TPropertyBagErrorEvent{}))
                    break;
            }
        } catch (const nocteva::Exception&) {
        }
    }
    return 0;
}
