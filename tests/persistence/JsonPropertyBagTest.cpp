/*
 * Tests a JSON property bag and its converter against the byte format written by the stream
 * property bag. The helpers turn objects into bytes or JSON and convert between the two forms
 * through a TBagDocument: ParseJson and RenderJson handle the text side, ReadByteFormat and
 * WriteByteFormat the byte side. Results are compared as plain strings. The fixture registers the
 * test classes and gives each test its own temporary folder, so file-based export and import can
 * write side files and be checked for leftovers. The tests cover round trips, the layout of the
 * text, files for streams, error positions, checks on referenced files, interruption by a signal,
 * and damaged or edge-sized bytes.
 */
#include "core/persistence/JsonPropertyBag.h"
#include "core/persistence/StreamPropertyBag.h"
#include "core/platform/Streams.h"
#include "tests/persistence/TestClasses.h"
#include "tests/support/ByteFormatBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nocteva;
using namespace nocteva::testing_classes;
using nocteva::test::TByteBuilder;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

// Writes obj, which may be null, with the stream bag into memory. Returns exactly the written
// bytes as a string, so tests can compare whole outputs with EXPECT_EQ.
std::string StreamBytes(const TReflectivePersistent* obj)
{
    TMemoryStream s;
    TStreamPropertyBag bag(s);
    bag.WriteObject(obj, {});
    return std::string(reinterpret_cast<const char*>(s.Memory()), s.Bytes().size());
}

// Writes obj through the JSON bag with no folder and returns the text; the round-trip test expects
// this to equal the converter's rendering of the same object.
std::string JsonOf(const TReflectivePersistent* obj)
{
    TJsonPropertyBag bag;
    bag.WriteObject(obj, {});
    return bag.SaveToText();
}

// The byte form of JSON text, through the converter.
std::string BytesOfJson(const std::string& text, const std::string& folder = {})
{
    TBagDocument document;
    // The folder is where "$stream" and "$file" references are looked up. With the empty default,
    // a reference is refused, as the "has no folder beside it" case expects.
    ParseJson(text, folder, document);
    TMemoryStream out;
    WriteByteFormat(document, out);
    return std::string(reinterpret_cast<const char*>(out.Memory()), out.Bytes().size());
}

// The JSON text of bytes, through the converter.
std::string JsonOfBytes(const std::string& bytes)
{
    TMemoryStream in(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    TBagDocument document;
    ReadByteFormat(in, document);
    // Renders with no folder, the same as JsonOf, so the two texts can be compared directly.
    return RenderJson(document, {});
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    // Reads the whole file as binary. A file that cannot be opened yields an empty string, because
    // the iterator starts at end of stream.
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, so a following read
    // sees the whole file.
    std::ofstream(path, std::ios::binary) << bytes;
}

class JsonBag : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration must come before any test body, because reading JSON creates objects from
        // class names such as "TTestShape".
        RegisterTestClasses();
        // A random number plus the test's name keeps concurrent runs and different tests from
        // sharing a folder.
        FDir = fs::temp_directory_path() /
               ("json-bag-test-" + std::to_string(std::random_device()()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(FDir);
    }
    // remove_all deletes links themselves, not their targets, so the links some tests create
    // cannot make cleanup reach outside FDir.
    void TearDown() override { fs::remove_all(FDir); }

    fs::path FDir;
};

// Builds a shape whose values sit at the edges of what the text must carry unchanged: the lowest
// integers, negative zero, control characters, escapes, non-ASCII text, and a "$" at the start of
// a string.
std::unique_ptr<TTestShape> OddShape()
{
    auto shape = std::make_unique<TTestShapeEx>();
    shape->Width = std::numeric_limits<std::int32_t>::min();
    shape->Color = 0xFF00FF00u; // above the signed range
    shape->Size = TTestSize::tsLarge;
    shape->Visible = false;
    shape->Styles = 5;
    shape->Scale = 0.1f;
    // Negative zero must keep its sign through the text, since the round trip compares bytes.
    shape->Created = -0.0;
    shape->Big = std::numeric_limits<std::int64_t>::min();
    // A quote, newline, tab, backslash and a raw control byte, next to non-ASCII letters, exercise
    // every escaping path of the writer.
    shape->Caption = "Grüße \"quoted\"\n\ttab \\ \x01 end";
    shape->Notes = "€ and ÿ";
    shape->Owner()->City = "Zürich";
    TTestPerson optional;
    optional.LastName = "$dollar";
    shape->SetOptional(&optional);
    shape->Depth = 0;
    return shape;
}

} // namespace

// The bag writes what the stream bag writes: JSON from either side is the
// same text, its bytes are the stream bag's, and objects read back from it
// write those bytes again.
TEST_F(JsonBag, EveryKindOfObjectRoundTripsToTheStreamBagsBytes)
{
    // Covers an absent object, a default shape, the odd shape, a list holding a null and a nested
    // list, an empty list, and a blob with a long value.
    std::vector<std::unique_ptr<TReflectivePersistent>> objects;
    objects.push_back(nullptr);
    objects.push_back(std::make_unique<TTestShape>());
    objects.push_back(OddShape());
    auto list = std::make_unique<TReflectiveObjectList>();
    list->Add(OddShape());
    list->Add(nullptr);
    list->Add(std::make_unique<TTestPerson>());
    auto inner = std::make_unique<TReflectiveObjectList>();
    inner->Add(std::make_unique<TTestShape>());
    list->Add(std::move(inner));
    objects.push_back(std::move(list));
    objects.push_back(std::make_unique<TReflectiveObjectList>());
    auto blob = std::make_unique<TTestBlob>();
    blob->Data = std::string(70000, 'x');
    objects.push_back(std::move(blob));

    for (const auto& obj : objects) {
        // Failures are labelled with the class name, or "absent" for the null entry.
        SCOPED_TRACE(obj ? obj->ClassName() : "absent");
        const std::string bytes = StreamBytes(obj.get());
        const std::string json = JsonOf(obj.get());
        // JSON to bytes must reproduce the stream bag's bytes exactly.
        EXPECT_EQ(BytesOfJson(json), bytes);
        // Bytes to JSON must reproduce the JSON bag's own text exactly.
        EXPECT_EQ(JsonOfBytes(bytes), json);

        TJsonPropertyBag bag;
        bag.LoadFromText(json);
        std::unique_ptr<TReflectivePersistent> copy;
        // ReadObject creates the object from its class name. For the null entry it still succeeds
        // and leaves copy null, whose stream bytes then match.
        ASSERT_TRUE(bag.ReadObject(copy, {}));
        EXPECT_EQ(StreamBytes(copy.get()), bytes);
    }
}

TEST_F(JsonBag, AnObjectReadsAsItsClassItsPropertiesAndItsInnerData)
{
    TTestShape shape;
    shape.Created = 45123.5;
    shape.Big = 12345678901;
    shape.Styles = 3;
    shape.Notes = "inner";
    const std::string json = JsonOf(&shape);
    // The substring pins "$class" as the first member, with two-space indentation, followed by the
    // first property.
    EXPECT_THAT(json, HasSubstr("{\n  \"$class\": \"TTestShape\",\n  \"Big\": 12345678901,\n"));
    // Default values come from TTestShape. The enumeration is written as its name, the set as a
    // comma list and the boolean as a string. The object property is nested with its own "$class",
    // and "$inner" comes last.
    for (const char* line : {"\n  \"Color\": 16744448,\n", "\n  \"Created\": 45123.5,\n", "\n  \"Optional\": null,\n",
                             "\n  \"Scale\": 1.5,\n", "\n  \"Size\": \"tsMedium\",\n",
                             "\n  \"Styles\": \"fsBold,fsItalic\",\n", "\n  \"Visible\": \"True\",\n",
                             "\n  \"Width\": 10,\n", "\n  \"Owner\": {\n    \"$class\": \"TTestPerson\",\n",
                             "\n  \"$inner\": {\n    \"Notes\": \"inner\"\n  }\n}\n"})
        EXPECT_THAT(json, HasSubstr(line));

    // Whole numbers of a floating kind still show a fraction.
    shape.Created = 3;
    // With Created = 3, the text is "3.0", not "3", so the floating kind can be told from an
    // integer on import.
    EXPECT_THAT(JsonOf(&shape), HasSubstr("\"Created\": 3.0,"));
}

// Media contents travel as one file per stream, large binary values as files,
// small ones inline; values of unknown meaning and foreign layouts survive.
TEST_F(JsonBag, FilesBesideTheJsonCarryStreamsAndLargeValues)
{
    // Two full buffers of 65536 bytes plus 100 more. The fixed seed 7 makes the data the same on
    // every run.
    std::string data(2 * 65536 + 100, '\0');
    std::mt19937 random(7);
    for (char& c : data)
        c = static_cast<char>(random());
    // A 4-byte header followed by 5000 filler bytes. The expectations below show it saved with a
    // .ttf name.
    std::string font = std::string("\0\1\0\0", 4) + std::string(5000, 'f');

    TByteBuilder b;
    b.Object("TForeign", 2,
             [](TByteBuilder& p) {
                 // Type 99 is a kind of value the export must keep without understanding it.
                 p.Block("Kept", [](TByteBuilder& q) { q.Integer("Type", 99).Integer("Value", 1); });
                 // A property name starting with "$" appears in the JSON as "$$odd" (see the check
                 // below), so it cannot be confused with a key such as "$class".
                 p.Block("$odd", [](TByteBuilder& q) { q.Integer("Type", 10).String("Value", "x"); });
             },
             [&](TByteBuilder& inner) {
                 inner.String("Extension", "png")
                     .Integer("FileSize", 123)
                     .Float("FileDate", 45000.25)
                     .Block("MediaContent", [&](TByteBuilder& s) {
                         // StreamSize must equal the sum of the buffer sizes: 65536 + 65536 + 100
                         // = 131172 = data.size().
                         s.Integer64("StreamSize", static_cast<std::int64_t>(data.size())).Integer("BufferCount", 3);
                         for (int n = 0; n < 3; ++n) {
                             // Buffers 0 and 1 are full, and buffer 2 holds the remaining 100
                             // bytes.
                             const std::size_t length = n < 2 ? 65536 : 100;
                             s.Integer("BufferSize" + std::to_string(n), static_cast<std::int32_t>(length))
                                 .Binary("BufferData" + std::to_string(n), data.substr(n * 65536, length));
                         }
                     })
                     .Block("EmbeddedFontData", [&](TByteBuilder& f) {
                         f.Integer("IsEmbedded", 1)
                             .Integer("DataSize", static_cast<std::int32_t>(font.size()))
                             .Binary("FontData", font);
                     })
                     .Integer64("Stamp", -5)
                     .Binary("FontStyles", "\x05")
                     .Block("Empty");
             });
    const fs::path psc = FDir / "Project.psc";
    WriteFile(psc, b.Bytes());

    const fs::path json = FDir / "Project.json";
    // Writes Project.json and a Project.files folder beside it. File names are numbered in order
    // of appearance: 0001 for the stream, 0002 for the font data.
    ExportJsonFile(psc.string(), json.string());
    const std::string text = ReadFile(json);
    EXPECT_THAT(text, HasSubstr("\"MediaContent\": {\"$stream\": \"0001-MediaContent.png\"}"));
    EXPECT_THAT(text, HasSubstr("\"FontData\": {\"$file\": \"0002-FontData.ttf\"}"));
    EXPECT_THAT(text, HasSubstr("\"FileDate\": 45000.25,"));
    // A 64-bit integer is tagged "$int64" and a short binary value is written inline as "$hex", so
    // both keep their stored width.
    EXPECT_THAT(text, HasSubstr("\"Stamp\": {\"$int64\": -5},"));
    EXPECT_THAT(text, HasSubstr("\"FontStyles\": {\"$hex\": \"05\"},"));
    EXPECT_THAT(text, HasSubstr("\"$$odd\": {"));
    EXPECT_EQ(ReadFile(FDir / "Project.files" / "0001-MediaContent.png"), data);
    EXPECT_EQ(ReadFile(FDir / "Project.files" / "0002-FontData.ttf"), font);

    const fs::path back = FDir / "Back.psc";
    ImportJsonFile(json.string(), back.string());
    // Import must restore the hand-built bytes exactly, including the foreign class and the
    // unknown value kinds.
    EXPECT_EQ(ReadFile(back), b.Bytes());

    // Exporting the imported file again gives the same text and files.
    ExportJsonFile(back.string(), json.string());
    // Exporting again over the same paths must give identical text and identical stream files.
    EXPECT_EQ(ReadFile(json), text);
    EXPECT_EQ(ReadFile(FDir / "Project.files" / "0001-MediaContent.png"), data);
    // Only Project.psc, Project.json, Project.files and Back.psc remain, so no temporary file was
    // left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(FDir), fs::directory_iterator()), 4); // no leftovers

    // The bag reads the stream from its file.
    TTestBlob blob;
    blob.Data = data;
    // The bag itself writes side files on SaveToFile, naming the stream 0001-Data.bin, and reads
    // it back on LoadFromFile.
    TJsonPropertyBag writer;
    writer.WriteObject(&blob, {});
    writer.SaveToFile((FDir / "Blob.json").string());
    EXPECT_THAT(ReadFile(FDir / "Blob.json"), HasSubstr("\"Data\": {\"$stream\": \"0001-Data.bin\"}"));
    TJsonPropertyBag reader;
    reader.LoadFromFile((FDir / "Blob.json").string());
    TTestBlob copy;
    ASSERT_TRUE(reader.ReadObject(copy, {}));
    EXPECT_EQ(copy.Data, data);
}

// Several objects in a row, objects of classes this program does not know,
// objects laid out otherwise than the class writes them, trailing items.
TEST_F(JsonBag, AnyObjectDataSurvives)
{
    TTestPerson person;
    const std::string foreign = TByteBuilder().Object("TForeign", 1, [](TByteBuilder& p) {
        p.Block("Kept", [](TByteBuilder& q) { q.Integer("Type", 1).Integer("Value", 1); });
    }).Bytes();
    // An object of a known class whose class information does not match what the class writes, so
    // import must keep it as stored.
    const std::string miscounted = TByteBuilder().ClassInfo("TTestPerson", 5).Block("Properties").Block(
        "InnerProperties").Bytes();
    // An item after the object that belongs to no object.
    const std::string trailing = TByteBuilder().String("Tail", "end").Bytes();
    // A shape whose Size holds the enumeration name "tsHuge", which reading cannot convert.
    const std::string unknownValue = TByteBuilder().Object("TTestShape", 1, [](TByteBuilder& p) {
        p.Block("Size", [](TByteBuilder& q) { q.Integer("Type", 3).String("Value", "tsHuge"); });
    }, [](TByteBuilder& i) { i.String("Notes", ""); }).Bytes();
    // The cases include two objects in a row (the second absent), a foreign class, a mis-laid
    // object, an object with a trailing item, and an unconvertible value.
    for (const std::string& bytes : {StreamBytes(&person) + StreamBytes(nullptr), foreign, miscounted,
                                      StreamBytes(&person) + trailing, unknownValue}) {
        const std::string json = JsonOfBytes(bytes);
        // Bytes to JSON to bytes must be identical; the JSON is printed on failure to help
        // diagnosis.
        EXPECT_EQ(BytesOfJson(json), bytes) << json;
        // Converting a second time must give the same text, so the JSON form is stable.
        EXPECT_EQ(JsonOfBytes(BytesOfJson(json)), json);
    }
    // Several top-level objects render as a JSON array of objects.
    EXPECT_THAT(JsonOfBytes(StreamBytes(&person) + StreamBytes(nullptr)), ::testing::StartsWith("[\n  {\n"));
    // Given in full, as its blocks: "$class" is for the classes import knows.
    EXPECT_THAT(JsonOfBytes(foreign), HasSubstr("\"ClassName\": \"TForeign\""));
    EXPECT_THAT(JsonOfBytes(foreign), ::testing::Not(HasSubstr("$class")));
    // A value that reading cannot convert stays as stored, in full.
    EXPECT_THAT(JsonOfBytes(unknownValue), HasSubstr("\"Size\": {\n    \"$block\": {"));
}

TEST_F(JsonBag, DamagedJsonNamesLineAndColumn)
{
    // Each case pairs damaged or unacceptable JSON with a substring of the expected message. Most
    // messages include a line and column.
    const struct {
        std::string Text;
        std::string Message;
    } cases[] = {
        {"", "line 1, column 1: the text ends where a value is expected"},
        {"{\"$class\": \"TTestPerson\",\n  \"City\": \"x\",\n}", "line 3, column 1: expected a member name"},
        {"{\"$class\": \"TTestPerson\", \"City\": \"\\q\"}", "line 1, column 38: unknown escape \\q"},
        {"{\"$class\": \"TTestPerson\", \"City\": \"\\ud800\"}", "lone surrogate"},
        {"{\"$class\": \"TTestPerson\", \"City\": \"\xC3\x28\"}", "line 1, column 36: malformed UTF-8"},
        {"{\"$class\": \"TTestPerson\", \"City\": \"Ω\"}", "line 1, column 35: the text \"Ω\" holds characters"},
        {"{\"$class\": \"TTestShape\", \"Width\": \"wide\"}", "line 1, column 35: expected a 32-bit integer"},
        {"{\"$class\": \"TTestShape\", \"Width\": 4294967296}", "does not fit a 32-bit integer"},
        {"{\"$class\": \"TTestShape\", \"Width\": 012}", "a number does not begin with 0"},
        {"{\"$class\": \"TTestShape\", \"Owner\": 5}", "expected an object ({\"$class\": ...}) or null"},
        {"{\"$class\": \"TTestShape\", \"Nothing\": 5}", "line 1, column 37: the class TTestShape has no property"},
        {"{\"$class\": \"TUnknown\", \"A\": 5}", "the class TUnknown is not registered"},
        {"{\"City\": \"x\"}", "an object needs its class name"},
        {"{\"$class\": \"TTestPerson\", \"$inner\": {\"$x\": 1}}", "unknown key \"$x\""},
        {"{\"$class\": \"TTestPerson\", \"$inner\": {\"X\": 99999999999}}", "does not fit 4 bytes"},
        {"{\"$class\": \"TTestPerson\", \"$inner\": {\"X\": {\"$hex\": \"ABC\"}}}", "even number of hexadecimal"},
        {"{\"$class\": \"TTestPerson\", \"$inner\": {\"X\": [1]}}", "an item cannot be an array"},
        {"{\"$class\": \"TTestPerson\", \"$inner\": {\"X\": {\"$file\": \"a\"}}}", "has no folder beside it"},
        {"[]", "the array holds no object"},
        {"null x", "unexpected text after the end"},
        {std::string(600, '['), "nested more than 131 deep"},
        // values the readers would refuse or misread
        {"{\"$class\": \"TTestShape\",\n \"Size\": \"tsHuge\"}",
         "line 2, column 10: property \"Size\" of TTestShape (kind 3) cannot take \"tsHuge\""},
        {"{\"$class\": \"TTestShape\", \"Styles\": \"fsBold,fsNone\"}", "Invalid property element: fsNone"},
        {"{\"$class\": \"TTestShape\", \"Visible\": \"Yes\"}", "cannot take \"Yes\""},
        {"{\"$class\": \"TTestShape\", \"Owner\": {\"$class\": \"TFooBar\"}}",
         "line 1, column 46: the class TFooBar is not registered"},
        {"{\"$class\": \"TReflectiveObjectList\", \"$inner\": {\"_Items\": {\"Count\": 1E2}}}",
         "line 1, column 68: \"Count\" is stored in 4 bytes, not 8; write it as a whole number"},
        {"{\"$class\": \"TReflectiveObjectList\", \"$inner\": {\"_Items\": {\"Count\": 1.5}}}", "stored in 4 bytes"},
        {"{\"$class\": \"TTestPerson\", \"$inner\": {\"FileDate\": 2}}", "stored in 8 bytes, not 4"},
        {"{\"$items\": {\"Loose\": {}}}", "line 1, column 22: expected block \"ClassInfo\" of an object"},
        {"{\"$items\": {\"ClassInfo\": {\"IsNIL\": 0}, \"Properties\": {}}}",
         "line 1, column 26: the object that begins here has no block \"InnerProperties\""},
    };
    // Each text must make BytesOfJson throw EJsonBagError with the expected message and a line of
    // at least 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 80));
        try {
            BytesOfJson(c.Text);
            // Reached only when conversion did not throw.
            ADD_FAILURE() << "no error";
        } catch (const EJsonBagError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.Message));
            EXPECT_GE(e.Line(), 1);
        }
    }

    // Blocks nested deeper than the readers take are refused too.
    const auto nested = [](int blocks) {
        std::string text = "{\"$class\": \"TTestPerson\", \"$inner\": ";
        for (int i = 0; i < blocks; ++i)
            text += "{\"B\": ";
        return text + "{}" + std::string(static_cast<std::size_t>(blocks) + 1, '}');
    };
    // The limit is exact: MaxBlockDepth - 1 nested blocks are accepted and MaxBlockDepth are
    // refused.
    EXPECT_NO_THROW(BytesOfJson(nested(MaxBlockDepth - 1))); // "InnerProperties" is the first
    EXPECT_THROW(BytesOfJson(nested(MaxBlockDepth)), EJsonBagError);
}

// A value whose width differs from what the class reads is reported by the
// bag with its place, and reading goes on under a forgiving handler.
TEST_F(JsonBag, ReadingAnObjectReportsValuesOfTheWrongWidth)
{
    TJsonPropertyBag bag;
    // Width is given in full as a block whose value is an "$int64", 8 bytes where the class reads
    // a 32-bit integer.
    bag.LoadFromText("{\"$class\": \"TTestShape\",\n"
                     " \"Width\": {\"$block\": {\"Type\": 1, \"Value\": {\"$int64\": 5}}},\n"
                     " \"Caption\": \"kept\", \"$inner\": {\"Notes\": \"\"}}");
    TTestShape shape;
    std::vector<std::string> errors;
    // The handler only records messages, so reading goes on past the bad value.
    ASSERT_TRUE(bag.ReadObject(shape, [&](TPropertyBag&, std::uint8_t, const std::string& text) {
        errors.push_back(text);
    }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("value \"Value\" (line 2, column 43) holds 8 bytes where 4 are read"));
    // Width keeps its default of 10, because the wrongly sized value is not applied. Caption,
    // which comes after it, is still read.
    EXPECT_EQ(shape.Width, 10);
    EXPECT_EQ(shape.Caption, "kept");
}

TEST_F(JsonBag, FileReferencesMustBePlainFilesInsideTheFolder)
{
    const fs::path folder = FDir / "In.files";
    fs::create_directories(folder / "sub");
    WriteFile(folder / "ok.bin", "data");
    // A file outside the folder that a link inside it points to.
    WriteFile(FDir / "outside.bin", "secret");
    fs::create_symlink(FDir / "outside.bin", folder / "link.bin");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0); // refused without waiting for a writer
    const fs::path target = FDir / "Out.psc";
    // The target holds earlier content, so each refused import can be shown to leave it untouched.
    WriteFile(target, "previous");

    // Each name leaves the folder, names a directory or subpath, goes through a link, is missing,
    // contains a backslash, or names a pipe. Every one must be refused.
    for (const std::string name : {"../outside.bin", "/etc/passwd", "sub/x", "sub", "link.bin", "missing.bin", "..",
                                   "a\\b", "pipe"}) {
        SCOPED_TRACE(name);
        WriteFile(FDir / "In.json",
                  "{\"$class\": \"TTestBlob\", \"$inner\": {\"Data\": {\"$stream\": \"" +
                      (name == "a\\b" ? std::string("a\\\\b") : name) + "\"}}}");
        EXPECT_THROW(ImportJsonFile((FDir / "In.json").string(), target.string()), EJsonBagError);
        EXPECT_EQ(ReadFile(target), "previous");
    }
    // FDir holds In.files, outside.bin, Out.psc and In.json, and nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(FDir), fs::directory_iterator()), 4); // no temporary left

    WriteFile(FDir / "In.json", "{\"$class\": \"TTestBlob\", \"$inner\": {\"Data\": {\"$stream\": \"ok.bin\"}}}");
    ImportJsonFile((FDir / "In.json").string(), target.string());
    TTestBlob blob;
    // The accepted reference imports, and the blob reads the referenced file's content.
    ASSERT_TRUE(blob.LoadFromFile(target.string()));
    EXPECT_EQ(blob.Data, "data");

    // A link in place of the folder is refused as well.
    fs::rename(folder, FDir / "Real.files");
    // The folder is now a link to the real folder with the same files, and the import must still
    // refuse it.
    fs::create_directory_symlink(FDir / "Real.files", folder);
    EXPECT_THROW(ImportJsonFile((FDir / "In.json").string(), target.string()), EJsonBagError);
}

// A name checked when the JSON is read and swapped before its file is read
// (for a link to a file outside, for another file, or the folder for a link
// to another folder) never brings other bytes into the project: what is read
// is the file that was checked, or nothing.
TEST_F(JsonBag, ReferencedFilesAreReadFromWhatWasChecked)
{
    const fs::path folder = FDir / "In.files";
    const fs::path elsewhere = FDir / "Elsewhere";
    fs::create_directories(elsewhere);
    // Same length as "data", so the size of the file cannot be what tells them apart.
    WriteFile(elsewhere / "ok.bin", "evil"); // as long as the checked file
    const std::string text = "{\"$class\": \"TTestBlob\", \"$inner\": {\"Data\": {\"$stream\": \"ok.bin\"}}}";
    // Rebuilds the folder, parses the JSON (which checks the name), runs swap, and then writes the
    // bytes. Returns "refused" on EFOpenError; otherwise returns which content reached the output.
    const auto convert = [&](const std::function<void()>& swap) -> std::string {
        fs::remove_all(folder);
        fs::remove_all(FDir / "Real.files");
        fs::create_directories(folder);
        WriteFile(folder / "ok.bin", "data");
        TBagDocument document;
        ParseJson(text, folder.string(), document);
        swap();
        TMemoryStream out;
        try {
            WriteByteFormat(document, out);
        } catch (const EFOpenError&) {
            return "refused";
        }
        const std::string bytes(reinterpret_cast<const char*>(out.Memory()), out.Bytes().size());
        return bytes.find("evil") != std::string::npos ? "evil" : bytes.find("data") != std::string::npos ? "data" : "?";
    };
    // With no swap, the checked file's content is used.
    EXPECT_EQ(convert([] {}), "data");
    // Replacing the file by a link after the check makes reading refuse it.
    EXPECT_EQ(convert([&] {
                  fs::remove(folder / "ok.bin");
                  fs::create_symlink(elsewhere / "ok.bin", folder / "ok.bin");
              }),
              "refused");
    // Renaming another file over the checked name is refused as well.
    EXPECT_EQ(convert([&] {
                  fs::copy_file(elsewhere / "ok.bin", folder / "new.bin");
                  fs::rename(folder / "new.bin", folder / "ok.bin");
              }),
              "refused");
    // Replacing the folder by a link to another folder still yields the checked file's "data".
    EXPECT_EQ(convert([&] {
                  fs::rename(folder, FDir / "Real.files");
                  fs::create_directory_symlink(elsewhere, folder);
              }),
              "data");
}

// A conversion ended by a signal halfway leaves none of its staged files,
// and the earlier output as it was. The moment is when the output grows past
// the child's limit of file sizes: a file of the staged folder, or the staged
// project, is then half written.
TEST_F(JsonBag, AConversionEndedByASignalLeavesNoStagedFiles)
{
    TTestBlob blob;
    // 200000 bytes exceed the child's file-size limit of 100000 set below, so both the exported
    // stream file and the imported project are cut off partway through.
    blob.Data.assign(200000, 'm');
    const fs::path psc = FDir / "Project.psc";
    const fs::path json = FDir / "Project.json";
    WriteFile(psc, StreamBytes(&blob));
    ExportJsonFile(psc.string(), json.string());
    const std::string earlierText = ReadFile(json);
    // Every path under FDir, relative and recursive, so staged files or folders anywhere would
    // show up.
    const auto listing = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(FDir))
            names.insert(fs::relative(e.path(), FDir).string());
        return names;
    };
    const std::set<std::string> before = listing();
    // Runs convert in a forked child and returns true only if the child died of SIGTERM.
    const auto endedBySignal = [](const std::function<void()>& convert) {
        const pid_t child = ::fork();
        if (child == 0) {
            const rlimit limit{100000, 100000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, [](int) { ::raise(SIGTERM); });
            try {
                convert();
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    };

    EXPECT_TRUE(endedBySignal([&] { ExportJsonFile(psc.string(), json.string()); }));
    // After the interrupted export, neither staged files nor a changed Project.json remain.
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(ReadFile(json), earlierText);
    EXPECT_TRUE(endedBySignal([&] { ImportJsonFile(json.string(), (FDir / "Back.psc").string()); }));
    // The interrupted import must not leave Back.psc or any staged file.
    EXPECT_EQ(listing(), before);
}

TEST_F(JsonBag, DamagedByteFormatIsRefusedWithItsOffset)
{
    TTestPerson person;
    const std::string bytes = StreamBytes(&person);
    // Cut point 8 bytes before the name "InnerProperties", where that block begins. Every earlier
    // block is whole, but the object lacks its last block.
    const std::size_t inner = bytes.find("InnerProperties") - 8;
    const struct {
        std::string Bytes;
        std::string Message;
    } cases[] = {
        {bytes.substr(0, bytes.size() - 3), "needs 8 bytes, but only 5 remain before the end of the data"},
        {std::string("\x07\0\0\0", 4) + bytes, "byte offset 0: expected block \"ClassInfo\" of the object at offset 0, found the tag 0x00000007"},
        {std::string(), "the file holds no data"},
        // cut where an item ends: every block whole, the object not
        {bytes.substr(0, inner),
         "byte offset " + std::to_string(inner) + ": the data ends where block \"InnerProperties\" of the object "
         "at offset 0 should start"},
        {TByteBuilder().Block("Loose").Bytes(), "byte offset 0: expected block \"ClassInfo\" of the object at offset 0, "
                                                "found block \"Loose\""},
        {bytes.substr(0, inner) + TByteBuilder().String("Tail", "").Bytes(),
         "expected block \"InnerProperties\" of the object at offset 0, found the tag 0x00000001"},
    };
    // Each case must make ReadByteFormat throw EPropertyBagError carrying the expected offset and
    // message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message);
        TMemoryStream in(c.Bytes.data(), static_cast<std::int64_t>(c.Bytes.size()));
        TBagDocument document;
        try {
            ReadByteFormat(in, document);
            ADD_FAILURE() << "no error";
        } catch (const EPropertyBagError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.Message));
        }
    }
    const fs::path psc = FDir / "Broken.psc";
    // Keeps only the first 40 bytes, so the ClassInfo block's stated size runs past the end. The
    // existing Broken.json must survive the failed export.
    WriteFile(psc, bytes.substr(0, 40));
    WriteFile(FDir / "Broken.json", "kept");
    try {
        ExportJsonFile(psc.string(), (FDir / "Broken.json").string());
        ADD_FAILURE() << "no error";
    } catch (const EPropertyBagError& e) {
        EXPECT_THAT(e.what(), HasSubstr("damaged data at byte offset 17: block \"ClassInfo\" of size 82 runs past"));
    }
    EXPECT_EQ(ReadFile(FDir / "Broken.json"), "kept");
}

// Stated sizes at the edges of their fields: the ones that place items
// (block sizes, text lengths, the length of a chunk) are damage at their
// offset, as for the dump; with the others the export still gives back the
// same bytes, but for a list's count that differs from its items, which
// would lose items or stop every reader: the import refuses it at its line.
TEST_F(JsonBag, StatedSizesAtTheEdgesOfTheirFields)
{
    // For each case, reading with a Structural size or a BufferSize0 edge must fail with a damage
    // offset. Count edges must render but be refused on import. All other cases must import back
    // to their exact bytes.
    for (const test::TStatedSizeCase& c : test::StatedSizeCases()) {
        SCOPED_TRACE(c.What());
        TMemoryStream in(c.Bytes.data(), static_cast<std::int64_t>(c.Bytes.size()));
        TBagDocument document;
        // With a folder, as the tool exports: stream data is looked at then.
        const std::string folder = (FDir / "Sized.files").string();
        // Cleared so each case renders its stream files into an empty folder.
        fs::remove_all(folder);
        try {
            ReadByteFormat(in, document);
            const std::string json = RenderJson(document, folder);
            // Reaching this line means reading succeeded, which only the non-structural cases
            // allow.
            EXPECT_FALSE(c.Structural || c.Field == "BufferSize0");
            if (c.Field == "Count") {
                EXPECT_THROW(
                    try { BytesOfJson(json, folder); } catch (const EJsonBagError& e) {
                        // The message shows the count as a signed 32-bit number, so the expected
                        // text converts c.Value the same way.
                        EXPECT_THAT(e.what(), HasSubstr("\"Count\" is " + std::to_string(static_cast<std::int32_t>(c.Value)) +
                                                        ", but the list holds 1 item"));
                        throw;
                    },
                    EJsonBagError);
                continue;
            }
            EXPECT_EQ(BytesOfJson(json, folder), c.Bytes);
        } catch (const EPropertyBagError& e) {
            EXPECT_TRUE(c.Structural || c.Field == "BufferSize0") << e.what();
            EXPECT_THAT(e.what(), HasSubstr("damaged data at byte offset "));
        }
    }
}
