// The byte-format dump: the tree it prints, how it sizes binary values, and
// how it fails on damaged data.

#include "core/persistence/StreamBagDump.h"
#include "core/platform/Streams.h"
#include "tests/persistence/TestClasses.h"
#include "tests/support/ByteFormatBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <sstream>

using namespace nocteva;
using nocteva::test::TByteBuilder;
using ::testing::HasSubstr;

namespace {

// A TSequence with Duration 5000 and Name "Intro", byte for byte.
const char kWorkedLayout[] =
    "\x00\x00\x00\x00"                            // 0 tag: block
    "\x09\x00\x00\x00"                            // 4 name length 9
    "\x43\x6C\x61\x73\x73\x49\x6E\x66\x6F"        // 8 ClassInfo
    "\x50\x00\x00\x00\x00\x00\x00\x00"            // 17 block size 80 (offsets 17 to 96)
    "\x02\x00\x00\x00"                            // 25 tag: binary value
    "\x05\x00\x00\x00"                            // 29 name length 5
    "\x49\x73\x4E\x49\x4C"                        // 33 IsNIL
    "\x00\x00\x00\x00"                            // 38 0: the object exists
    "\x01\x00\x00\x00"                            // 42 tag: string value
    "\x09\x00\x00\x00"                            // 46 name length 9
    "\x43\x6C\x61\x73\x73\x4E\x61\x6D\x65"        // 50 ClassName
    "\x09\x00\x00\x00"                            // 59 text length 9
    "\x54\x53\x65\x71\x75\x65\x6E\x63\x65"        // 63 TSequence
    "\x02\x00\x00\x00"                            // 72 tag: binary value
    "\x0D\x00\x00\x00"                            // 76 name length 13
    "\x50\x72\x6F\x70\x65\x72\x74\x79\x43\x6F\x75\x6E\x74" // 80 PropertyCount
    "\x02\x00\x00\x00"                            // 93 2 properties
    "\x00\x00\x00\x00"                            // 97 tag: block
    "\x0A\x00\x00\x00"                            // 101 name length 10
    "\x50\x72\x6F\x70\x65\x72\x74\x69\x65\x73"    // 105 Properties
    "\x7B\x00\x00\x00\x00\x00\x00\x00"            // 115 block size 123 (offsets 115 to 237)
    "\x00\x00\x00\x00"                            // 123 tag: block
    "\x08\x00\x00\x00"                            // 127 name length 8
    "\x44\x75\x72\x61\x74\x69\x6F\x6E"            // 131 Duration
    "\x29\x00\x00\x00\x00\x00\x00\x00"            // 139 block size 41
    "\x02\x00\x00\x00"                            // 147 tag: binary value
    "\x04\x00\x00\x00"                            // 151 name length 4
    "\x54\x79\x70\x65"                            // 155 Type
    "\x01\x00\x00\x00"                            // 159 kind 1, integer
    "\x02\x00\x00\x00"                            // 163 tag: binary value
    "\x05\x00\x00\x00"                            // 167 name length 5
    "\x56\x61\x6C\x75\x65"                        // 171 Value
    "\x88\x13\x00\x00"                            // 176 5000
    "\x00\x00\x00\x00"                            // 180 tag: block
    "\x04\x00\x00\x00"                            // 184 name length 4
    "\x4E\x61\x6D\x65"                            // 188 Name
    "\x2E\x00\x00\x00\x00\x00\x00\x00"            // 192 block size 46
    "\x02\x00\x00\x00"                            // 200 tag: binary value
    "\x04\x00\x00\x00"                            // 204 name length 4
    "\x54\x79\x70\x65"                            // 208 Type
    "\x0A\x00\x00\x00"                            // 212 kind 10, long string
    "\x01\x00\x00\x00"                            // 216 tag: string value
    "\x05\x00\x00\x00"                            // 220 name length 5
    "\x56\x61\x6C\x75\x65"                        // 224 Value
    "\x05\x00\x00\x00"                            // 229 text length 5
    "\x49\x6E\x74\x72\x6F"                        // 233 the text Intro
    "\x00\x00\x00\x00"                            // 238 tag: block
    "\x0F\x00\x00\x00"                            // 242 name length 15
    "\x49\x6E\x6E\x65\x72\x50\x72\x6F\x70\x65\x72\x74\x69\x65\x73" // 246 InnerProperties
    "\x08\x00\x00\x00\x00\x00\x00\x00"            // 261 block size 8: empty
    ;
// The length is given explicitly because the bytes contain zeros. sizeof counts the literal's
// terminating zero, so subtracting one leaves the 269 bytes checked below.
const std::string WorkedLayout(kWorkedLayout, sizeof kWorkedLayout - 1);

// Each line starts with the byte offset, right-aligned in eight columns, then two spaces plus two
// more per nesting level. A block prints its stored size, which counts from its own size field: 17
// plus 80 is 97, where "Properties" begins.
const char* const kWorkedTree =
    "       0  object 1\n"
    "       0    block \"ClassInfo\" size 80\n"
    "      25      binary \"IsNIL\" 4 bytes = 0 (object exists)\n"
    "      42      string \"ClassName\" = \"TSequence\"\n"
    "      72      binary \"PropertyCount\" 4 bytes = 2\n"
    "      97    block \"Properties\" size 123\n"
    "     123      block \"Duration\" size 41\n"
    "     147        binary \"Type\" 4 bytes = 1 (integer)\n"
    "     163        binary \"Value\" 4 bytes = 5000\n"
    "     180      block \"Name\" size 46\n"
    "     200        binary \"Type\" 4 bytes = 10 (long string)\n"
    "     216        string \"Value\" = \"Intro\"\n"
    "     238    block \"InnerProperties\" size 8 (empty)\n";

// ErrorOffset stays -1 when the dump succeeds, and Text keeps whatever was printed before a
// failure.
struct TDumpResult {
    std::string Text;
    int Objects = 0;
    bool Failed = false;
    std::int64_t ErrorOffset = -1;
    std::string Error;
};

// Only EStreamDumpError is caught, so any other exception fails the calling test. On failure the
// dumper's own ErrorOffset must match the exception and the message must embed "byte offset N: ".
// On success ErrorOffset must stay -1.
TDumpResult DumpRegion(TStream& stream, std::int64_t start, std::int64_t end, TStreamDumpOptions options = {})
{
    std::ostringstream out;
    TStreamBagDumper dumper(stream, out, options);
    TDumpResult r;
    try {
        dumper.Dump(start, end);
    } catch (const EStreamDumpError& e) {
        r.Failed = true;
        r.Error = e.what();
        EXPECT_EQ(dumper.ErrorOffset(), e.Offset());
        EXPECT_THAT(r.Error, HasSubstr("byte offset " + std::to_string(e.Offset()) + ": "));
    }
    if (!r.Failed) {
        EXPECT_EQ(dumper.ErrorOffset(), -1);
    }
    r.Text = out.str();
    r.Objects = dumper.ObjectCount();
    r.ErrorOffset = dumper.ErrorOffset();
    return r;
}

TDumpResult Dump(const std::string& bytes, TStreamDumpOptions options = {})
{
    // The stream is built over the caller's bytes for the duration of this call, with the region
    // covering the whole stream.
    TMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return DumpRegion(stream, 0, stream.Size(), options);
}

// The string is taken by value and replace overwrites with.size() bytes in place, so the length
// never changes: patching one byte at 42 leaves 269 bytes.
std::string Patched(std::string bytes, std::size_t at, std::string_view with)
{
    bytes.replace(at, with.size(), with);
    return bytes;
}

// Counts the bytes the walker pulls from the stream.
class TCountingStream : public TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    std::int64_t Read(void* buffer, std::int64_t count) override
    {
        // It adds what Read actually returned, not what was asked for, so bytes that are skipped
        // by seeking are not counted.
        const std::int64_t n = TMemoryStream::Read(buffer, count);
        BytesRead += n;
        return n;
    }
    std::int64_t BytesRead = 0;
};

} // namespace

TEST(StreamBagDump, WorkedLayoutPrintsItsTree)
{
    ASSERT_EQ(WorkedLayout.size(), 269u);
    // The builder must produce this layout byte for byte, so the builder-made samples in later
    // tests follow the same format.
    ASSERT_EQ(test::WorkedSequenceBytes(), WorkedLayout) << "the test builder writes the format as stored";

    const TDumpResult r = Dump(WorkedLayout);
    EXPECT_FALSE(r.Failed) << r.Error;
    EXPECT_EQ(r.Text, kWorkedTree);
    EXPECT_EQ(r.Objects, 1);
}

TEST(StreamBagDump, EmptyRegionHasNoObjects)
{
    // An empty region is not damage: it prints "no data" at offset 0 and counts no objects.
    const TDumpResult r = Dump("");
    EXPECT_FALSE(r.Failed);
    EXPECT_EQ(r.Objects, 0);
    EXPECT_EQ(r.Text, "       0  no data\n");
}

TEST(StreamBagDump, EveryTruncationFailsWithinTheData)
{
    // Every proper prefix, from 1 to 268 bytes, must fail, with an error offset that lies inside
    // the cut data.
    for (std::size_t length = 1; length < WorkedLayout.size(); ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        const TDumpResult r = Dump(WorkedLayout.substr(0, length));
        ASSERT_TRUE(r.Failed);
        EXPECT_GE(r.ErrorOffset, 0);
        EXPECT_LE(r.ErrorOffset, static_cast<std::int64_t>(length));
        // What was read before the damage is printed as it would be whole;
        // blocks cut short say so on their line.
        const std::string shown = std::regex_replace(r.Text, std::regex(", past the end of [^\n]*"), "");
        // Once the notes about running past an end are removed, the partial output must be a
        // leading part of the complete tree.
        EXPECT_TRUE(std::string_view(kWorkedTree).starts_with(shown)) << r.Text;
    }
}

TEST(StreamBagDump, TruncatedDataShowsTheTreeUpToTheCut)
{
    // Cut inside the text of the "Name" property.
    const TDumpResult r = Dump(WorkedLayout.substr(0, 230));
    ASSERT_TRUE(r.Failed);
    // The outermost block that does not fit is "Properties": its size field at 115 plus 123
    // reaches 238, beyond the cut at 230. Its end is then taken as 230, so "Name" (192 plus 46 is
    // 238) is reported against "Properties" rather than against the data. "Duration" (139 plus 41
    // is 180) still fits, so its line carries no note.
    EXPECT_EQ(r.ErrorOffset, 115) << "the size field of the outermost block cut short";
    EXPECT_THAT(r.Error, HasSubstr("block \"Properties\" of size 123 runs past the end of the data at offset 230"));
    EXPECT_THAT(r.Text, HasSubstr("      97    block \"Properties\" size 123, past the end of the data at offset 230\n"
                                  "     123      block \"Duration\" size 41\n"));
    EXPECT_THAT(r.Text, HasSubstr("     180      block \"Name\" size 46, past the end of block \"Properties\" at offset 230\n"
                                  "     200        binary \"Type\" 4 bytes = 10 (long string)\n"));
}

TEST(StreamBagDump, CorruptedCopiesFailAtTheDamagedItem)
{
    struct TCase {
        std::size_t At;
        std::string_view Bytes;
        std::int64_t Offset;
        const char* Reason;
    };
    // Offset is where the error is reported. It is usually the patched field, but a wrong block
    // name is reported at the item that contains it (0 for "ClassInfo", 97 for "Properties"), and
    // a changed kind is reported at the "Value" item at 176. Worked numbers: the text length 6 at
    // 229 starts the text at 233 and ends it at 239, past 238. The size 100 at 139 reaches 239.
    // The size 200 at 115 reaches 315, past 269. Lengths are read as signed, so FFFFFFFF is -1.
    const TCase cases[] = {
        {42, "\x05", 42, "unknown item tag 0x00000005"},
        {4, "\xFF\xFF\xFF\xFF", 4, "is negative (-1)"},
        {46, std::string_view("\x00\x00\x00\x10", 4), 46, "(268435456 bytes) runs past the end of block \"ClassInfo\""},
        {17, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 17, "runs past the end of the data at offset 269"},
        {115, "\xC8", 115, "runs past the end of the data"},
        {139, "\x64", 139, "block \"Duration\" of size 100 runs past the end of block \"Properties\" at offset 238"},
        {139, "\x04", 139, "less than the 8 bytes of the size field"},
        {229, "\x06", 229, "runs past the end of block \"Name\" at offset 238"},
        // kind 4 makes "Value" a double, which does not fit in the property's block
        {159, "\x04", 176, "binary value \"Value\" of 8 bytes runs past the end of block \"Duration\""},
        {16, "X", 0, "expected block \"ClassInfo\" of the object at offset 0, found block \"ClassInfX\""},
        {114, "X", 97, "expected block \"Properties\""},
        {238, "\x02", 238, "expected block \"InnerProperties\" of the object at offset 0, found the tag 0x00000002"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("patch at " + std::to_string(c.At));
        // Each case patches a fresh copy of the worked layout, so only one damage is present at a
        // time.
        const TDumpResult r = Dump(Patched(WorkedLayout, c.At, c.Bytes));
        ASSERT_TRUE(r.Failed);
        EXPECT_EQ(r.ErrorOffset, c.Offset) << r.Error;
        EXPECT_THAT(r.Error, HasSubstr(c.Reason));
    }
}

TEST(StreamBagDump, DeepNestingIsDamageNotAStackOverflow)
{
    TByteBuilder b;
    // std::function lets the lambda call itself. Each level wraps the next one in a block named
    // "N", so 300 levels sit inside the object.
    std::function<void(TByteBuilder&, int)> nest = [&](TByteBuilder& to, int levels) {
        if (levels > 0)
            to.Block("N", [&](TByteBuilder& inner) { nest(inner, levels - 1); });
    };
    b.Object("TDeep", 0, {}, [&](TByteBuilder& inner) { nest(inner, 300); });

    const TDumpResult r = Dump(b.Bytes());
    ASSERT_TRUE(r.Failed);
    // By default, nesting deeper than 128 levels is reported as damage instead of recursing
    // further.
    EXPECT_THAT(r.Error, HasSubstr("nested more than 128 levels"));

    TStreamDumpOptions deep;
    // The limit is an option: with 400 allowed, the same bytes dump without error.
    deep.MaxDepth = 400;
    EXPECT_FALSE(Dump(b.Bytes(), deep).Failed);
}

TEST(StreamBagDump, BinaryLengthsComeFromNamesOrStructure)
{
    testing_classes::RegisterTestClasses(); // the layers' length rules
    TByteBuilder b;
    // Each 8-byte value is shown both as a double and as an int64, since its kind does not settle
    // which one it is. Read as a double, -2 is a NaN and the int64 5 is 2.5e-323. Some binary
    // lengths come from a sibling field named in the output ("BufferSize0", "DataSize", "Count"),
    // so a count of 2 gives 16 bytes. Others are marked "by structure", meaning no stored field
    // gave them.
    b.Object(
        "TSample", 3,
        [](TByteBuilder& p) {
            p.Block("Big", [](TByteBuilder& v) { v.Integer("Type", 16).Integer64("Value", -2); });
            p.Block("Flag", [](TByteBuilder& v) { v.Integer("Type", 3).String("Value", "True"); });
            p.Block("Ratio", [](TByteBuilder& v) { v.Integer("Type", 4).Float("Value", 0.5); });
        },
        [](TByteBuilder& i) {
            i.Block("MediaContent", [](TByteBuilder& s) {
                s.Integer64("StreamSize", 5).Integer("BufferCount", 1).Integer("BufferSize0", 5).Binary("BufferData0",
                                                                                                       "ABCDE");
            });
            i.Float("FileDate", 2.5).Binary("FontStyles", "\x05");
            i.Block("EmbeddedFontData", [](TByteBuilder& f) {
                f.Integer("IsEmbedded", 1).Integer("DataSize", 3).Binary("FontData", std::string("\0\1\2", 3));
            });
            i.Block("CurvePoints", [](TByteBuilder& c) {
                c.Integer("Count", 2).Binary("Points", std::string(16, '\x01'));
            });
            i.Binary("Blob", "\x01\x02\x03").String("After", "x");
            i.Binary("Nothing", "").Integer("LastMediaId", 7);
            i.Binary("Tail", std::string(20, '\xAB'));
        });

    const TDumpResult r = Dump(b.Bytes());
    ASSERT_FALSE(r.Failed) << r.Error << "\n" << r.Text;
    // The hex listing stops after 16 bytes and adds "...", as the 20-byte "Tail" shows, and a
    // single byte is written as "1 byte".
    for (const char* line : {
             "binary \"Value\" 8 bytes = -nan (double), -2 (int64)",
             "string \"Value\" = \"True\"",
             "binary \"Value\" 8 bytes = 0.5 (double), 4602678819172646912 (int64)",
             "binary \"StreamSize\" 8 bytes = 2.5e-323 (double), 5 (int64)",
             "binary \"BufferData0\" 5 bytes (length from \"BufferSize0\"): 41 42 43 44 45\n",
             "binary \"FontStyles\" 1 byte: 05\n",
             "binary \"FontData\" 3 bytes (length from \"DataSize\"): 00 01 02\n",
             "binary \"Points\" 16 bytes (length from \"Count\"): 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01\n",
             "binary \"Blob\" 3 bytes by structure: 01 02 03\n",
             "string \"After\" = \"x\"",
             "binary \"Nothing\" 0 bytes by structure\n",
             "binary \"LastMediaId\" 4 bytes = 7\n",
             "binary \"Tail\" 20 bytes by structure: AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB ...\n",
         })
        EXPECT_THAT(r.Text, HasSubstr(line));
}

TEST(StreamBagDump, DataLengthsThatDoNotFitAreDamage)
{
    // chunk states a length of size for "BufferData0" but stores stored bytes of data.
    const auto chunk = [](std::int32_t size, std::size_t stored) {
        TByteBuilder b;
        b.Object("TMedia", 0, {}, [&](TByteBuilder& i) {
            i.Block("MediaContent", [&](TByteBuilder& s) {
                s.Integer("BufferSize0", size).Binary("BufferData0", std::string(stored, 'x'));
            });
        });
        return b.Bytes();
    };
    // A stated length of 4 fits 4 stored bytes. A stated 5 runs past "MediaContent", and -1 is
    // refused as negative, with the message naming the field the length came from.
    EXPECT_FALSE(Dump(chunk(4, 4)).Failed);
    TDumpResult r = Dump(chunk(5, 4));
    ASSERT_TRUE(r.Failed);
    EXPECT_THAT(r.Error, HasSubstr("binary value \"BufferData0\" of 5 bytes runs past the end of block \"MediaContent\""));
    r = Dump(chunk(-1, 4));
    ASSERT_TRUE(r.Failed);
    EXPECT_THAT(r.Error, HasSubstr("negative length (-1, from \"BufferSize0\")"));
}

TEST(StreamBagDump, TextsAreDecodedAndEscaped)
{
    TByteBuilder b;
    b.Object("TText", 1, [](TByteBuilder& p) {
        // The bytes above 0x7F are decoded as a single-byte code page into UTF-8 (FC gives ü, DF
        // gives ß, 80 gives €). Quotes, CR, LF and other control bytes are escaped.
        p.Block("Text", [](TByteBuilder& v) { v.Integer("Type", 10).String("Value", "Gr\xFC\xDF\x80 \"a\"\r\n\x01"); });
    });
    const TDumpResult r = Dump(b.Bytes());
    ASSERT_FALSE(r.Failed) << r.Error;
    EXPECT_THAT(r.Text, HasSubstr("string \"Value\" = \"Grüß€ \\\"a\\\"\\r\\n\\x01\"\n"));

    TStreamDumpOptions shortTexts;
    // The limit counts source bytes: three bytes give "Grü", then "..." and the total length of 12
    // source bytes (G, r, FC, DF, 80, space, quote, a, quote, CR, LF, 01).
    shortTexts.MaxTextBytes = 3;
    EXPECT_THAT(Dump(b.Bytes(), shortTexts).Text, HasSubstr("string \"Value\" = \"Gr\xC3\xBC\"... (12 bytes)\n"));
}

TEST(StreamBagDump, LargeBinariesAreShownNotLoaded)
{
    // A 1 MiB value whose length comes from "BufferSize0". The dumper must print its first bytes
    // and skip the rest, reading fewer than 1000 bytes in all.
    const std::string megabyte(1 << 20, '\x5A');
    TByteBuilder b;
    b.Object("TMedia", 0, {}, [&](TByteBuilder& i) {
        i.Block("MediaContent", [&](TByteBuilder& s) {
            s.Integer("BufferSize0", static_cast<std::int32_t>(megabyte.size())).Binary("BufferData0", megabyte);
        });
    });
    TCountingStream stream(b.Bytes().data(), static_cast<std::int64_t>(b.Size()));
    const TDumpResult r = DumpRegion(stream, 0, stream.Size());
    ASSERT_FALSE(r.Failed) << r.Error;
    EXPECT_THAT(r.Text, HasSubstr("binary \"BufferData0\" 1048576 bytes (length from \"BufferSize0\"): 5A 5A"));
    EXPECT_LT(stream.BytesRead, 1000);
}

TEST(StreamBagDump, ObjectsFollowOneAnother)
{
    TByteBuilder b;
    // Three objects back to back with an absent object in the middle; the dump counts each one,
    // and does not stop at the absent one.
    b.Raw(WorkedLayout).AbsentObject().Raw(WorkedLayout);
    const TDumpResult r = Dump(b.Bytes());
    ASSERT_FALSE(r.Failed) << r.Error;
    EXPECT_EQ(r.Objects, 3);
    // An absent object is its "ClassInfo" block alone.
    EXPECT_THAT(r.Text, HasSubstr("     269  object 2\n"
                                  "     269    block \"ClassInfo\" size 25\n"
                                  "     294      binary \"IsNIL\" 4 bytes = 1 (absent object)\n"
                                  "     311  object 3\n"));
}

TEST(StreamBagDump, BytesAfterTheLastObjectAreTrailingData)
{
    // Bytes that cannot start an object after the last one are listed as trailing data with their
    // hex, not reported as damage.
    const TDumpResult r = Dump(WorkedLayout + "garbage");
    ASSERT_FALSE(r.Failed) << r.Error;
    EXPECT_EQ(r.Objects, 1);
    EXPECT_THAT(r.Text, HasSubstr("     269  trailing data 7 bytes, not an object: 67 61 72 62 61 67 65\n"));
}

TEST(StreamBagDump, ARegionThatIsNoObjectIsDamage)
{
    // When the region does not begin with an object at all, it fails at offset 0 instead of being
    // treated as trailing data.
    const TDumpResult r = Dump("\x7F" "ELF and more bytes of a program");
    ASSERT_TRUE(r.Failed);
    EXPECT_EQ(r.ErrorOffset, 0);
    EXPECT_THAT(r.Error, HasSubstr("expected block \"ClassInfo\""));
}

TEST(ApplicationData, TrailerGivesTheDataRegion)
{
    struct TCase {
        const char* What;
        std::string Bytes;
        std::optional<std::pair<std::int64_t, std::int64_t>> Region;
        bool Damaged;
    };
    // Each case's Region is the expected data range: it runs from the offset the trailer states to
    // where the 16-byte trailer begins, so 100 program bytes plus 269 data bytes end at 369. A
    // tail that is too short, or whose marker is missing its zero byte, means there is no trailer,
    // which is not an error. A stated offset past the trailer's start, or a negative one, is
    // damage reported at the trailer's first byte.
    const std::string program(100, '\x90');
    const TCase cases[] = {
        {"program with data", TByteBuilder().Raw(program).Raw(WorkedLayout).Trailer(100).Bytes(),
         std::pair<std::int64_t, std::int64_t>(100, 369), false},
        {"program with empty data", TByteBuilder().Raw(program).Trailer(100).Bytes(),
         std::pair<std::int64_t, std::int64_t>(100, 100), false},
        {"plain byte format", WorkedLayout, std::nullopt, false},
        {"shorter than a trailer", "APPDATA", std::nullopt, false},
        {"marker without the zero", program + "12345678APPDATAX", std::nullopt, false},
        {"data offset past the trailer", TByteBuilder().Raw(program).Trailer(101).Bytes(), std::nullopt, true},
        {"negative data offset", TByteBuilder().Raw(program).Trailer(-1).Bytes(), std::nullopt, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TMemoryStream stream(c.Bytes.data(), static_cast<std::int64_t>(c.Bytes.size()));
        // For damaged trailers the exception is expected, and its offset must be 16 bytes before
        // the end of the stream.
        if (c.Damaged) {
            try {
                FindApplicationData(stream);
                ADD_FAILURE() << "no error";
            } catch (const EStreamDumpError& e) {
                EXPECT_EQ(e.Offset(), static_cast<std::int64_t>(c.Bytes.size()) - 16);
            }
            continue;
        }
        const auto region = FindApplicationData(stream);
        // Compares presence first, so dereferencing c.Region below happens only when both sides
        // have a value.
        ASSERT_EQ(region.has_value(), c.Region.has_value());
        if (region) {
            EXPECT_EQ(region->Start, c.Region->first);
            EXPECT_EQ(region->End, c.Region->second);
        }
    }
}

TEST(ApplicationData, InstallerDataEndsWithAWholeScreensaverFile)
{
    // Installer: program, description object, the screensaver file (its own
    // program, data and trailer), the installer's trailer.
    const std::string installerProgram(50, '\x90');
    const std::string screensaverProgram = std::string("\x7F" "ELF") + std::string(26, '\0');
    TByteBuilder info;
    info.Object("TScreenSaverInfo", 1, [](TByteBuilder& p) {
        p.Block("Title", [](TByteBuilder& v) { v.Integer("Type", 10).String("Value", "Night"); });
    });
    const std::string screensaver = TByteBuilder()
                                        .Raw(screensaverProgram)
                                        .Raw(WorkedLayout)
                                        .Trailer(static_cast<std::int64_t>(screensaverProgram.size()))
                                        .Bytes();
    // The installer's data region holds the description object followed by the whole screensaver
    // file, which carries its own trailer.
    const std::string installer =
        TByteBuilder().Raw(installerProgram).Raw(info.Bytes()).Raw(screensaver).Trailer(50).Bytes();

    TMemoryStream stream(installer.data(), static_cast<std::int64_t>(installer.size()));
    const auto region = FindApplicationData(stream);
    ASSERT_TRUE(region);
    const TDumpResult r = DumpRegion(stream, region->Start, region->End);
    ASSERT_FALSE(r.Failed) << r.Error << "\n" << r.Text;
    // Only the description object counts at the top level. The embedded file appears as trailing
    // data, which the dumper then recognises as a file with application data and dumps one level
    // deeper.
    EXPECT_EQ(r.Objects, 1);

    // Offsets in the embedded file: it starts after 50 program bytes and the description object,
    // its data follows its 30-byte program part, and its trailer follows the 269 data bytes.
    const std::int64_t scrStart = 50 + static_cast<std::int64_t>(info.Size());
    const std::int64_t scrData = scrStart + 30;
    const std::int64_t scrTrailer = scrData + 269;
    EXPECT_THAT(r.Text, HasSubstr(std::to_string(scrStart) + "  trailing data " + std::to_string(screensaver.size()) +
                                  " bytes, not an object: 7F 45 4C 46 00"));
    EXPECT_THAT(r.Text, HasSubstr(std::to_string(scrTrailer) +
                                  "  the trailing data is a file with application data: program part 30 bytes, "
                                  "data at offsets " +
                                  std::to_string(scrData) + " to " + std::to_string(scrTrailer) + " (269 bytes)\n"));
    // The screensaver's own objects, one level in.
    EXPECT_THAT(r.Text, HasSubstr(std::to_string(scrData) + "    object 1\n"));
    EXPECT_THAT(r.Text, HasSubstr("        string \"ClassName\" = \"TSequence\"\n"));

    // Damage inside the embedded file is reported at its offset in the whole file.
    std::string damaged = installer;
    // Byte 42 of the embedded data is where an item tag begins in the worked layout. Setting it to
    // 9 makes that tag unknown, and the error must be reported at that position in the whole file.
    damaged[static_cast<std::size_t>(scrData + 42)] = '\x09';
    TMemoryStream damagedStream(damaged.data(), static_cast<std::int64_t>(damaged.size()));
    const TDumpResult d = DumpRegion(damagedStream, region->Start, region->End);
    EXPECT_TRUE(d.Failed);
    EXPECT_EQ(d.ErrorOffset, scrData + 42);
}

TEST(StreamBagDump, RegionOutsideTheStreamIsRefused)
{
    TMemoryStream stream(WorkedLayout.data(), static_cast<std::int64_t>(WorkedLayout.size()));
    // A region that ends past the stream (270 bytes requested, 269 present) or that starts after
    // its end is refused. An empty region exactly at the end is accepted.
    EXPECT_TRUE(DumpRegion(stream, 0, 270).Failed);
    EXPECT_TRUE(DumpRegion(stream, 10, 5).Failed);
    EXPECT_FALSE(DumpRegion(stream, 269, 269).Failed);
}

// Random damage to a sample using every kind of item: the dump ends normally
// or with EStreamDumpError, never otherwise (the sanitizer build and the fuzz
// target look further).
TEST(StreamBagDump, RandomDamageEndsInADumpError)
{
    TByteBuilder b;
    b.Raw(WorkedLayout);
    // Adds an object with text, integer, float, nested-block and unknown binary items, so random
    // damage can hit every kind of item.
    b.Object("TMedia", 1,
             [](TByteBuilder& p) { p.Block("MediaID", [](TByteBuilder& v) { v.Integer("Type", 1).Integer("Value", 3); }); },
             [](TByteBuilder& i) {
                 i.String("Extension", "png").Integer("FileSize", 3).Float("FileDate", 1.0);
                 i.Block("MediaContent", [](TByteBuilder& s) {
                     s.Integer64("StreamSize", 3).Integer("BufferCount", 1).Integer("BufferSize0", 3).Binary(
                         "BufferData0", "abc");
                 });
                 i.Binary("Unknown", "\x02\x00\x00\x00\x01");
             });
    const std::string sample = b.Bytes();
    // A fixed seed makes every run damage the same bytes, so a failure can be repeated.
    std::mt19937 random(20240607);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = sample;
        // One to four bytes are overwritten per round, a third of them with 0xFF, and every fifth
        // round also truncates the sample to a random shorter length.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f)
            bytes[random() % bytes.size()] = static_cast<char>(random() % 3 == 0 ? 0xFF : random() % 256);
        if (round % 5 == 0)
            bytes.resize(random() % bytes.size());
        TMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        std::ostringstream out;
        TStreamBagDumper dumper(stream, out);
        // Any exception other than EStreamDumpError leaves the test and fails it. A dump error
        // must report an offset within the stream.
        try {
            dumper.Dump(0, stream.Size());
        } catch (const EStreamDumpError& e) {
            ASSERT_GE(e.Offset(), 0);
            ASSERT_LE(e.Offset(), stream.Size());
        }
    }
}

// Stated sizes at the edges of their fields: the ones the walker follows
// (block sizes, text lengths, the length of a chunk) are damage; the others
// are shown as stored.
TEST(StreamBagDump, StatedSizesAtTheEdgesOfTheirFields)
{
    // The unchanged sample must dump cleanly, so each case's outcome is due only to the one size
    // it changes.
    ASSERT_FALSE(Dump(test::StatedSizesSample()).Failed);
    for (const test::TStatedSizeCase& c : test::StatedSizeCases()) {
        SCOPED_TRACE(c.What());
        const TDumpResult r = Dump(c.Bytes);
        // Only structural sizes and "BufferSize0", which the dumper follows, should fail. Other
        // stated sizes are shown as stored.
        EXPECT_EQ(r.Failed, c.Structural || c.Field == "BufferSize0") << r.Error;
        if (!r.Failed) {
            // "StreamSize" is an 8-byte field shown in its int64 form, and the other fields print
            // as 32-bit integers after " = ".
            const std::string shown = c.Field == "StreamSize"
                                          ? ", " + std::to_string(c.Value) + " (int64)"
                                          : " = " + std::to_string(static_cast<std::int32_t>(c.Value)) + "\n";
            EXPECT_THAT(r.Text, HasSubstr("binary \"" + c.Field + "\" "));
            EXPECT_THAT(r.Text, HasSubstr(shown));
        }
    }
}
