// Feeds arbitrary bytes to the byte-format dump. Damage must end in a
// nocteva::Exception; anything else (a crash, a hang, another exception, a
// huge allocation) is a finding.

#include "core/persistence/StreamBagDump.h"
#include "core/playback/PlaybackFormatRules.h"
#include "core/platform/Streams.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>

namespace {

// Discards the text but lets all the formatting run.
class TNullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char_type*, std::streamsize n) override { return n; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = (nocteva::RegisterAllFormatRules(), true);
    (void)registered;
    TNullBuffer buffer;
    std::ostream out(&buffer);
    nocteva::TMemoryStream stream(data, static_cast<std::int64_t>(size));
    nocteva::TStreamBagDumper dumper(stream, out);
    try {
        // Both ways the tool reads a file: as a program file with a trailer,
        // and as plain byte-format data.
        if (const auto region = nocteva::FindApplicationData(stream))
            dumper.Dump(region->Start, region->End);
    } catch (const nocteva::Exception&) {
    }
    try {
        dumper.Dump(0, stream.Size());
    } catch (const nocteva::Exception&) {
    }
    return 0;
}
