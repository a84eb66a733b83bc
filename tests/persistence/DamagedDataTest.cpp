// Damaged or hostile data must end in a clear error: never a crash, a hang
// or an allocation out of proportion to the data.

#include "core/persistence/JsonPropertyBag.h"
#include "core/persistence/ReadFailure.h"
#include "core/persistence/StreamBagDump.h"
#include "core/persistence/StreamPropertyBag.h"
#include "core/platform/Streams.h"
#include "core/platform/TextCodec.h"
#include "tests/persistence/TestClasses.h"
#include "tests/support/ByteFormatBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>

using namespace nocteva;
using namespace nocteva::testing_classes;
using nocteva::test::TByteBuilder;

namespace {

class Damaged : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestClasses(); }
};

const TPropertyBagErrorEvent kIgnore = [](TPropertyBag&, std::uint8_t, const std::string&) {};

enum class Outcome { Loaded, ReadError, BagError };

struct Result {
    Outcome outcome;
    std::int64_t offset = -1;
    std::string message;
};

Result Load(const std::string& bytes, const TPropertyBagErrorEvent& onError)
{
    TMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    TStreamPropertyBag bag(stream);
    std::unique_ptr<TReflectivePersistent> obj;
    try {
        bag.ReadObject(obj, onError);
        return {Outcome::Loaded, -1, {}};
    } catch (const EReadError& e) {
        return {Outcome::ReadError, -1, e.what()};
    } catch (const EPropertyBagError& e) {
        return {Outcome::BagError, e.Offset(), e.what()};
    }
    // Any other exception escapes and fails the test.
}

// Reads objects one after another until no data remains.
Result LoadAll(const std::string& bytes, const TPropertyBagErrorEvent& onError)
{
    TMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    try {
        for (;;) {
            TStreamPropertyBag bag(stream);
            std::unique_ptr<TReflectivePersistent> obj;
            if (!bag.ReadObject(obj, onError))
                return {Outcome::Loaded, -1, {}};
        }
    } catch (const EReadError& e) {
        return {Outcome::ReadError, -1, e.what()};
    } catch (const EPropertyBagError& e) {
        return {Outcome::BagError, e.Offset(), e.what()};
    }
}

std::string ShapeBytes()
{
    TTestShape s;
    s.Caption = "A caption with some length";
    s.Notes = "notes";
    s.Owner()->City = "Hamburg";
    TTestPerson opt;
    opt.EMail = "someone@example.org";
    s.SetOptional(&opt);
    TMemoryStream m;
    s.SaveToStream(m);
    return std::string(reinterpret_cast<const char*>(m.Memory()), m.Bytes().size());
}

std::string RichObject()
{
    TMemoryStream m;
    TReflectiveObjectList list;
    list.Add(std::make_unique<TTestShape>());
    list.Add(nullptr);
    TTestBlob blob;
    blob.Data.assign(70000, 'x');
    list.Add(blob.Clone());
    list.SaveToStream(m);
    return ShapeBytes() + std::string(reinterpret_cast<const char*>(m.Memory()), m.Bytes().size());
}

std::string Header(const std::string& className, std::int32_t count)
{
    return TByteBuilder().ClassInfo(className, count).Bytes();
}

} // namespace

TEST_F(Damaged, StructuralDamageGivesAClearErrorWithItsOffset)
{
    const std::string person = Header("TTestPerson", 1);
    struct Case {
        const char* what;
        std::string bytes;
        Outcome outcome;
        std::int64_t offset; // -1: not checked
    };
    const std::int64_t after = static_cast<std::int64_t>(person.size());
    const Case cases[] = {
        {"negative text length", person + TByteBuilder().Int32(0).Int32(0xFFFFFFF0u).Bytes(), Outcome::BagError, after},
        {"huge text length in a small file", person + TByteBuilder().Int32(0).Int32(0x7FFFFFF0u).Bytes(),
         Outcome::ReadError, -1},
        {"block smaller than its size field", person + TByteBuilder().Int32(0).Text("Properties").Int64(4).Bytes(),
         Outcome::BagError, after},
        {"negative block size", person + TByteBuilder().Int32(0).Text("Properties").Int64(~std::uint64_t{0} - 100).Bytes(),
         Outcome::BagError, after},
        {"block beyond the stream", person + TByteBuilder().Int32(0).Text("Properties").Int64(1000).Bytes(),
         Outcome::ReadError, -1},
        {"inner block beyond its enclosing block",
         person + TByteBuilder().Int32(0).Text("Properties").Int64(28).Int32(0).Text("City").Int64(500).Bytes() +
             std::string(600, '\0'),
         Outcome::BagError, after + 26},
        {"value longer than its block",
         TByteBuilder().Int32(0).Text("ClassInfo").Int64(8 + 4 + 4 + 5 + 2).Int32(2).Text("IsNIL").Int32(0).Bytes(),
         Outcome::BagError, 25},
        {"unknown tag where a block is expected", TByteBuilder().Int32(7).Bytes() + std::string(40, '\0'), Outcome::BagError,
         0},
    };
    for (const auto& c : cases) {
        for (bool forgiving : {false, true}) {
            const Result r = Load(c.bytes, forgiving ? kIgnore : TPropertyBagErrorEvent{});
            EXPECT_EQ(static_cast<int>(r.outcome), static_cast<int>(c.outcome)) << c.what << ": " << r.message;
            if (c.offset >= 0 && r.outcome == Outcome::BagError) {
                EXPECT_EQ(r.offset, c.offset) << c.what << ": " << r.message;
            }
            if (r.outcome == Outcome::ReadError) {
                EXPECT_EQ(r.message, "Stream read error");
            }
        }
    }
}

TEST_F(Damaged, AbsurdCountsAndDeepNestingStopQuickly)
{
    // A list claiming two billion items but holding none.
    const std::string count = TByteBuilder()
                                  .ClassInfo("TReflectiveObjectList", 0)
                                  .Begin("Properties").End()
                                  .Begin("InnerProperties").Begin("_Items").Integer("Count", 0x7FFFFFFF).End().End()
                                  .Bytes();
    EXPECT_NE(static_cast<int>(Load(count, kIgnore).outcome), static_cast<int>(Outcome::Loaded));

    // A property count of two billion with one property stored.
    const std::string props = TByteBuilder()
                                  .ClassInfo("TTestPerson", 0x7FFFFFFF)
                                  .Begin("Properties").Begin("City").Integer("Type", 10).String("Value", "x").End().End()
                                  .Begin("InnerProperties").End()
                                  .Bytes();
    EXPECT_NE(static_cast<int>(Load(props, kIgnore).outcome), static_cast<int>(Outcome::Loaded));

    // Ten thousand nested object values.
    TByteBuilder deep;
    const int depth = 10000;
    for (int i = 0; i < depth; ++i)
        deep.ClassInfo("TTestShape", 1).Begin("Properties").Begin("Optional").Integer("Type", 7).Begin("Value");
    for (int i = 0; i < depth; ++i)
        deep.End().End().End();
    const Result r = Load(deep.Bytes(), kIgnore);
    EXPECT_EQ(static_cast<int>(r.outcome), static_cast<int>(Outcome::BagError));
    EXPECT_NE(r.message.find("nested more than"), std::string::npos) << r.message;
}

TEST_F(Damaged, EveryTruncationFailsCleanly)
{
    const std::string full = RichObject();
    const std::size_t firstObject = ShapeBytes().size();
    ASSERT_EQ(static_cast<int>(LoadAll(full, {}).outcome), static_cast<int>(Outcome::Loaded));
    // Byte by byte through the small first object, in strides through the
    // big list behind it.
    for (std::size_t length = 1; length < full.size(); length += (length < 4000 ? 1 : 997)) {
        for (bool forgiving : {false, true}) {
            const Result r = LoadAll(full.substr(0, length), forgiving ? kIgnore : TPropertyBagErrorEvent{});
            if (length != firstObject) {
                EXPECT_NE(static_cast<int>(r.outcome), static_cast<int>(Outcome::Loaded)) << length;
            }
        }
    }
}

TEST_F(Damaged, RandomCorruptionNeverEscapesAsAnythingButAnError)
{
    const std::string full = RichObject().substr(0, 6000);
    std::mt19937 random(20261212);
    const std::uint32_t interesting[] = {0, 1, 7, 8, 0x7F, 0xFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF8};
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = full;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % (bytes.size() - 4);
            if (random() % 2) {
                bytes[at] = static_cast<char>(random());
            } else {
                const std::uint32_t v = interesting[random() % std::size(interesting)];
                for (int k = 0; k < 4; ++k)
                    bytes[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
            }
        }
        try {
            Load(bytes, round % 2 ? kIgnore : TPropertyBagErrorEvent{});
        } catch (const EConvertError&) {
            // A stored enumeration name that the class does not know.
        } catch (const EListError&) {
            ADD_FAILURE() << "list index error escaped in round " << round;
        }
    }
}

// Sizes, lengths and counts at the edges of their fields end in a clear
// error, never in an overflow (the sanitizer build checks the arithmetic), a
// crash or an allocation of what they state. Nothing is taken silently but a
// negative count, which reads nothing, as zero does.
TEST_F(Damaged, StatedSizesAtTheEdgesOfTheirFields)
{
    ASSERT_EQ(static_cast<int>(Load(test::StatedSizesSample(), {}).outcome), static_cast<int>(Outcome::Loaded));
    for (const test::TStatedSizeCase& c : test::StatedSizeCases()) {
        SCOPED_TRACE(c.What());
        const bool readsAsZero =
            (c.Field == "Count" || c.Field == "PropertyCount") && static_cast<std::int32_t>(c.Value) < 0;
        const Result strict = Load(c.Bytes, {});
        EXPECT_EQ(strict.outcome == Outcome::Loaded, readsAsZero) << strict.message;

        int reported = 0;
        const Result forgiving =
            Load(c.Bytes, [&](TPropertyBag&, std::uint8_t, const std::string&) { ++reported; });
        if (!readsAsZero && forgiving.outcome == Outcome::Loaded) {
            EXPECT_GT(reported, 0);
        }
    }
}

namespace {

// Shapes nested through their "Optional" property, 3 blocks deeper each
// ("Properties", "Optional", "Value"): the innermost shape's "Width" block
// lies at depth 2 + 3 * levels; with beyond, its "Optional" holds an absent
// object one block deeper than that.
std::string NestedShapes(int levels, bool beyond)
{
    TByteBuilder b;
    for (int i = 0; i < levels; ++i)
        b.ClassInfo("TTestShape", 1).Begin("Properties").Begin("Optional").Integer("Type", 7).Begin("Value");
    b.ClassInfo("TTestShape", 1).Begin("Properties");
    if (beyond)
        b.Begin("Optional").Integer("Type", 7).Begin("Value").AbsentObject().End().End();
    else
        b.Begin("Width").Integer("Type", 1).Integer("Value", 5).End();
    b.End().Block("InnerProperties", [](TByteBuilder& i) { i.String("Notes", ""); });
    for (int i = 0; i < levels; ++i)
        b.End().End().End().Block("InnerProperties", [](TByteBuilder& inner) { inner.String("Notes", ""); });
    return b.Bytes();
}

std::string WithByte(std::string bytes, std::size_t at, char value)
{
    bytes[at] = value;
    return bytes;
}

// Where the item of the given name begins (its tag).
std::size_t ItemAt(const std::string& bytes, std::string_view name)
{
    std::string key(4, '\0');
    key[0] = static_cast<char>(name.size());
    key += name;
    return bytes.find(key) - 4;
}

struct Verdicts {
    bool Bag;  // the stream bag reading objects, under a forgiving handler
    bool Dump;
    bool Json; // the export's item tree
};

Verdicts Refusals(const std::string& bytes)
{
    Verdicts v{};
    v.Bag = LoadAll(bytes, kIgnore).outcome != Outcome::Loaded;
    TMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    std::ostringstream out;
    try {
        TStreamBagDumper(stream, out).Dump(0, stream.Size());
    } catch (const EStreamDumpError&) {
        v.Dump = true;
    }
    TMemoryStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    TBagDocument document;
    try {
        ReadByteFormat(in, document);
    } catch (const EPropertyBagError&) {
        v.Json = true;
    }
    return v;
}

} // namespace

// The readers agree on what is damaged: the stream bag, the dump and the
// JSON export take or refuse the same files, and what they take comes back
// from JSON to the same bytes.
TEST_F(Damaged, ReadersAgreeOnWhatIsDamaged)
{
    const std::string shape = NestedShapes(1, false);
    const std::string person = TByteBuilder().Object("TTestPerson", 1, [](TByteBuilder& p) {
        p.Block("City", [](TByteBuilder& v) { v.Integer("Type", 10).String("Value", "Bonn"); });
    }).Bytes();
    const std::size_t width = ItemAt(shape, "Width");
    const std::size_t value = ItemAt(shape.substr(width), "Value") + width;
    const std::size_t properties = ItemAt(person, "Properties");
    const std::size_t inner = ItemAt(person, "InnerProperties");

    struct Case {
        std::string What;
        std::string Bytes;
        bool Damaged;
        std::string Back = {}; // what JSON gives back, when not the same bytes
    };
    std::vector<Case> cases = {
        {"blocks nested as deep as allowed", NestedShapes((MaxBlockDepth - 2) / 3, false), false},
        {"blocks nested one deeper", NestedShapes((MaxBlockDepth - 2) / 3, true), true},
        {"two objects", person + TByteBuilder().AbsentObject().Bytes() + shape, false},
        // In JSON an array around the objects and a wrapper around the value.
        {"a value in a block as deep as allowed, behind another object",
         TByteBuilder().AbsentObject().Object("TTestPerson", 0, {}, [](TByteBuilder& i) {
             for (int depth = 2; depth <= MaxBlockDepth; ++depth)
                 i.Begin("N");
             i.Binary("Odd", "\x01\x02\x03");
             for (int depth = 2; depth <= MaxBlockDepth; ++depth)
                 i.End();
         }).Bytes(),
         false},
        // Readers look only at a tag's low byte; the writer stores the sort alone.
        {"a block's tag with an upper byte set", WithByte(shape, width + 1, '\x01'), false, shape},
        {"a value's tag with the top byte set", WithByte(shape, value + 3, '\x01'), false, shape},
        {"the first tag with an upper byte set", WithByte(person, 2, '\x01'), false, person},
        {"an unknown tag", WithByte(shape, value, '\x03'), true},
        {"a tag's low byte with its top bit set", WithByte(shape, value, '\x82'), true},
        {"cut after the properties", person.substr(0, inner), true},
        {"cut after the class info", person.substr(0, properties), true},
        {"cut inside an item", person.substr(0, inner + 3), true},
        {"no object", TByteBuilder().Block("Loose", [](TByteBuilder& b) { b.Integer("IsNIL", 0); }).Bytes(), true},
    };
    for (const test::TStatedSizeCase& c : test::StatedSizeCases())
        if (c.Structural)
            cases.push_back({c.What(), c.Bytes, true});
    ASSERT_EQ((MaxBlockDepth - 2) % 3, 0) << "the nested shapes reach the limit exactly";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const Verdicts v = Refusals(c.Bytes);
        EXPECT_EQ(v.Bag, c.Damaged);
        EXPECT_EQ(v.Dump, c.Damaged);
        EXPECT_EQ(v.Json, c.Damaged);
        if (c.Damaged)
            continue;
        TMemoryStream in(c.Bytes.data(), static_cast<std::int64_t>(c.Bytes.size()));
        TBagDocument exported;
        ReadByteFormat(in, exported);
        TBagDocument imported;
        ParseJson(RenderJson(exported, {}), {}, imported);
        TMemoryStream back;
        WriteByteFormat(imported, back);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Memory()), back.Bytes().size()),
                  c.Back.empty() ? c.Bytes : c.Back);
    }
}

namespace {

// What a reader made of a file: one line per item (depth, sort, name and
// a binary value's length), and where it found damage (-1: none).
struct Structure {
    std::vector<std::string> Items;
    std::int64_t DamageAt = -1;
    std::int64_t TrailingAt = -1; // the dump: where trailing data begins
};

Structure DumpStructure(const std::string& bytes)
{
    Structure s;
    TMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    std::ostringstream out;
    try {
        TStreamBagDumper(stream, out).Dump(0, stream.Size());
    } catch (const EStreamDumpError& e) {
        s.DamageAt = e.Offset();
    }
    static const std::regex item(R"re(^ *(\d+)  ( *)(block|string|binary) ("[^"]*")(?: (\d+) bytes?)?)re");
    static const std::regex trailing(R"re(^ *(\d+)  trailing data )re");
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, trailing) && s.TrailingAt < 0)
            s.TrailingAt = std::stoll(m[1]);
        if (s.TrailingAt >= 0 || !std::regex_search(line, m, item))
            continue;
        std::string text = std::to_string(m[2].length() / 2) + " " + m[3].str() + " " + m[4].str();
        if (m[3] == "binary")
            text += " " + m[5].str();
        s.Items.push_back(text);
    }
    return s;
}

void TreeLines(const std::vector<TBagItem>& items, int depth, std::vector<std::string>& lines)
{
    static const char* const sorts[] = {"block", "string", "binary"};
    for (const TBagItem& item : items) {
        // Names as the dump shows them.
        std::string text = std::to_string(depth) + " " + sorts[static_cast<int>(item.Sort)] + " " +
                           QuoteStoredText(Utf8ToCp1252(item.Name));
        if (item.Sort == TBagItem::TSort::Binary)
            text += " " + std::to_string(item.BinaryLength());
        lines.push_back(text);
        TreeLines(item.Items, depth + 1, lines);
    }
}

Structure JsonStructure(const std::string& bytes)
{
    Structure s;
    TMemoryStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    TBagDocument document;
    try {
        ReadByteFormat(in, document);
    } catch (const EPropertyBagError& e) {
        s.DamageAt = e.Offset();
        return s;
    }
    TreeLines(document.Items, 1, s.Items);
    return s;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// The dump and the JSON form split every file alike: the same items, names
// and lengths of binary values, and the same offset of the first damage. The
// dump shows bytes after the last object as trailing data where the JSON
// form keeps items (or finds damage there).
TEST_F(Damaged, DumpAndJsonFormSplitFilesAlike)
{
    const std::string demo = ReadWhole(std::string(NOCTEVA_FIXTURES_DIR) + "/../../data/demo/Demo.psc");
    ASSERT_GT(demo.size(), 1000u);
    std::vector<std::pair<std::string, std::string>> files = {
        {"the demo project", demo},
        {"the stated-sizes sample", test::StatedSizesSample()},
        {"two objects and an unknown value",
         TByteBuilder().Object("TTestPerson", 0, {}, [](TByteBuilder& i) { i.Binary("Odd", "\x01\x02\x03"); })
             .AbsentObject()
             .Bytes()},
    };
    for (const test::TStatedSizeCase& c : test::StatedSizeCases())
        files.emplace_back(c.What(), c.Bytes);
    // Damage anywhere in the demo: a byte changed, the file cut.
    std::mt19937 random(12);
    for (int n = 0; n < 150; ++n) {
        std::string bytes = demo;
        const std::size_t at = random() % bytes.size();
        bytes[at] = static_cast<char>(random());
        files.emplace_back("byte " + std::to_string(at) + " changed", bytes);
        const std::size_t cut = 1 + random() % (demo.size() - 1);
        files.emplace_back("cut at " + std::to_string(cut), demo.substr(0, cut));
    }

    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        const Structure dump = DumpStructure(bytes);
        const Structure json = JsonStructure(bytes);
        if (dump.TrailingAt < 0) {
            EXPECT_EQ(json.DamageAt, dump.DamageAt);
            if (dump.DamageAt < 0) {
                EXPECT_EQ(json.Items, dump.Items);
            }
            continue;
        }
        // Items up to the trailing data are the same; behind it the JSON form
        // reads items, which may be damaged.
        EXPECT_TRUE(json.DamageAt < 0 || json.DamageAt >= dump.TrailingAt) << json.DamageAt;
        if (json.DamageAt < 0) {
            ASSERT_GE(json.Items.size(), dump.Items.size());
            EXPECT_TRUE(std::equal(dump.Items.begin(), dump.Items.end(), json.Items.begin()));
        }
    }
}

// What a program shows of a failed read: one line naming the place and what
// is wrong in words, without the bag's routine and class names, whatever the
// file holds in its names.
TEST_F(Damaged, FailuresReadInWordsOnOneLine)
{
    const std::string shape = ShapeBytes();
    const std::size_t notes = ItemAt(shape, "Notes");
    std::string renamed = shape;
    renamed.replace(notes + 8, 5, "Notez");
    std::string longName(3000, 'n');
    longName[5] = '\0';
    const std::string named =
        TByteBuilder().Object("TTestShape", 0, {}, [&](TByteBuilder& i) { i.String(longName, "x"); }).Bytes();

    struct Case {
        std::string What;
        std::string Bytes;
        std::string Expected; // the start of the line
    };
    const Case cases[] = {
        {"a value of another name", renamed,
         "cannot be read at byte " + std::to_string(notes) +
             ", in the inner data of a TTestShape: a value named \"Notez\" stands where another value belongs"},
        {"a long name holding U+0000", named, "cannot be read at byte "},
        // Reading stops at the first block that runs past the data.
        {"cut inside a value", shape.substr(0, notes + 10), "cannot be read at byte "},
        {"a tag of no sort", WithByte(shape, notes, '\x07'),
         "cannot be read at byte " + std::to_string(notes) + ", in the inner data of a TTestShape: unknown item tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TMemoryStream stream(c.Bytes.data(), static_cast<std::int64_t>(c.Bytes.size()));
        TStreamPropertyBag bag(stream);
        std::unique_ptr<TReflectivePersistent> obj;
        try {
            bag.ReadObject(obj, {});
            ADD_FAILURE() << "read without error";
        } catch (const std::exception& e) {
            const std::string text = ReadFailureText(e);
            EXPECT_EQ(text.substr(0, c.Expected.size()), c.Expected) << text;
            if (c.What.starts_with("a long name")) {
                EXPECT_NE(text.find("a value named \"nnnnn\\x00nnn"), std::string::npos) << text;
            }
            if (c.What.starts_with("cut")) {
                EXPECT_TRUE(text.ends_with(": the data ends before the item does")) << text;
            }
            EXPECT_EQ(text.find("Error in procedure"), std::string::npos) << text;
            EXPECT_EQ(text.find('\n'), std::string::npos);
            EXPECT_LE(text.size(), MaxMessageLength);
            EXPECT_EQ(FileReadFailureMessage("/p/Show.psc", e).substr(0, 12 + c.Expected.size()),
                      "/p/Show.psc " + c.Expected);
        }
    }
    // The name is escaped, not cut at its U+0000.
    TMemoryStream stream(named.data(), static_cast<std::int64_t>(named.size()));
    std::vector<std::string> warnings;
    TStreamPropertyBag bag(stream);
    std::unique_ptr<TReflectivePersistent> obj;
    bag.ReadObject(obj, [&](TPropertyBag& b, std::uint8_t code, const std::string& text) {
        warnings.push_back(BagWarningText(b, code, text));
    });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].substr(0, 64), "the inner data of a TTestShape: a value named \"nnnnn\\x00nnnnnnnn");
    EXPECT_LE(warnings[0].size(), MaxMessageLength);
}
