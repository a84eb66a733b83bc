/*
 * Tests how TStreamPropertyBag writes reflective objects to a stream and reads them back. It
 * covers round trips of each property kind, absent objects, objects one after another, and chunked
 * stream data. The fixture registers the test classes before each test. Its Collect handler
 * records every reported error, so a test can check the whole sequence of codes while reading goes
 * on. With an empty handler the first error throws EPropertyBagError instead. Hand-built
 * TByteBuilder data stands in for streams written by other class layouts.
 */
#include "core/persistence/StreamPropertyBag.h"
#include "core/platform/Streams.h"
#include "tests/persistence/TestClasses.h"
#include "tests/support/ByteFormatBuilder.h"

#include <gtest/gtest.h>

using namespace nocteva;
using namespace nocteva::testing_classes;
using nocteva::test::TByteBuilder;

namespace {

// One report passed to the error handler: its numeric code and the full message text.
struct Reported {
    std::uint8_t Code;
    std::string Text;
};

class Bag : public ::testing::Test {
protected:
    // Runs before every test so that ReadObject can create the registered classes from the names
    // stored in ClassInfo; TFromTheFuture is deliberately left out of the registry.
    void SetUp() override { RegisterTestClasses(); }

    // The returned handler appends each report to Errors; passing it instead of an empty handler
    // lets the bag report and carry on, where an empty one makes it throw.
    TPropertyBagErrorEvent Collect()
    {
        return [this](TPropertyBag&, std::uint8_t code, const std::string& text) { Errors.push_back({code, text}); };
    }
    // Gives only the codes, in the order they were reported, so one EXPECT_EQ can check the whole
    // sequence.
    std::vector<std::uint8_t> Codes() const
    {
        std::vector<std::uint8_t> codes;
        for (const auto& e : Errors)
            codes.push_back(e.Code);
        return codes;
    }

    // Copies the stream's whole content whatever its current position is, so it can be called
    // right after writing.
    static std::string Bytes(const TMemoryStream& s)
    {
        return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Bytes().size()));
    }

    // A fresh fixture exists per test; tests that check several cases in a row clear this
    // themselves.
    std::vector<Reported> Errors;
};

// Reads exactly one object. It returns null for an absent object or an unregistered class, and any
// exception thrown under an empty handler reaches the caller.
std::unique_ptr<TReflectivePersistent> ReadFrom(const std::string& bytes, const TPropertyBagErrorEvent& onError)
{
    TMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    TStreamPropertyBag bag(stream);
    std::unique_ptr<TReflectivePersistent> obj;
    bag.ReadObject(obj, onError);
    return obj;
}

} // namespace

TEST_F(Bag, EveryPropertyKindRoundTrips)
{
    // Every value differs from its default (Width 10, Size tsMedium, Visible true, Scale 1.5f,
    // Caption "shape"), so a property that failed to load would show.
    TTestShape a;
    a.Width = -5;
    a.Color = 0xFFEEDDCC;
    a.Size = TTestSize::tsSmall;
    a.Visible = false;
    a.Styles = 6;
    a.Scale = 0.3f;
    a.Created = 46000.75;
    // -(1 << 40) is -1099511627776, which needs more than 32 bits, so the Int64 kind really
    // carries the upper bits.
    a.Big = -(std::int64_t{1} << 40);
    a.Caption = "Grüße, 5 €";
    a.Notes = "inner data";
    a.Owner()->FirstName = "Jürgen";
    TTestPerson opt;
    opt.ZIP = "80331";
    // SetOptional stores a clone, so the object on the stack can go out of scope without harm.
    a.SetOptional(&opt);

    TMemoryStream stream;
    a.SaveToStream(stream);
    // Only the first 17 bytes are compared: the framing that opens the ClassInfo block, including
    // its 9-character name.
    EXPECT_EQ(Bytes(stream).substr(0, 17), std::string("\0\0\0\0\x09\0\0\0ClassInfo", 17));
    // The text travels in code page 1252: ü is one byte, € is 0x80.
    EXPECT_NE(Bytes(stream).find("Gr\xFC\xDF" "e, 5 \x80"), std::string::npos);

    // The same stream is read back from the start, with no copying.
    stream.SetPosition(0);
    std::unique_ptr<TReflectivePersistent> obj;
    TStreamPropertyBag bag(stream);
    // An empty handler means any reported error would throw and fail the test.
    ASSERT_TRUE(bag.ReadObject(obj, {}));
    auto* b = dynamic_cast<TTestShape*>(obj.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width, -5);
    EXPECT_EQ(b->Color, 0xFFEEDDCCu);
    EXPECT_EQ(b->Size, TTestSize::tsSmall);
    EXPECT_FALSE(b->Visible);
    EXPECT_EQ(b->Styles, 6u);
    // Exact comparison works because the value travels as a single-precision float and comes back
    // bit for bit.
    EXPECT_EQ(b->Scale, 0.3f);
    EXPECT_EQ(b->Created, 46000.75);
    EXPECT_EQ(b->Big, -(std::int64_t{1} << 40));
    EXPECT_EQ(b->Caption, "Grüße, 5 €");
    EXPECT_EQ(b->Notes, "inner data");
    EXPECT_EQ(b->Owner()->FirstName, "Jürgen");
    ASSERT_NE(b->Optional(), nullptr);
    EXPECT_EQ(b->Optional()->ZIP, "80331");
    // The reader stopped exactly where the writer ended, so nothing was left unread or read past.
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST_F(Bag, AbsentObjectsAndEmptyBlocks)
{
    TMemoryStream stream;
    TStreamPropertyBag bag(stream);
    // A null object writes only a ClassInfo block with IsNIL set to 1, as the expected bytes show.
    bag.WriteObject(nullptr, {});
    const std::string expected =
        TByteBuilder().Begin("ClassInfo").Integer("IsNIL", 1).End().Bytes();
    EXPECT_EQ(Bytes(stream), expected);

    stream.SetPosition(0);
    std::unique_ptr<TReflectivePersistent> none;
    EXPECT_TRUE(bag.ReadObject(none, {}));
    EXPECT_EQ(none, nullptr);

    // Reading an absent object into an existing one leaves it as it was.
    stream.SetPosition(0);
    TTestPerson p;
    p.City = "Bonn";
    // ReadObject still succeeds here, but it does not reset or replace the existing object.
    EXPECT_TRUE(bag.ReadObject(p, {}));
    EXPECT_EQ(p.City, "Bonn");

    // An absent nested object stays absent.
    TTestShape s;
    // A default TTestShape has no Optional, so the nested absent marker is what travels.
    TMemoryStream s2;
    s.SaveToStream(s2);
    s2.SetPosition(0);
    TTestShape back;
    ASSERT_TRUE(back.LoadFromStream(s2));
    EXPECT_EQ(back.Optional(), nullptr);

    TMemoryStream empty;
    TStreamPropertyBag emptyBag(empty);
    // A block with no values still has its framing, making 17 bytes around the one-character name.
    emptyBag.BeginBlockWrite("X");
    emptyBag.EndBlockWrite();
    EXPECT_EQ(Bytes(empty), std::string("\0\0\0\0\x01\0\0\0X\x08\0\0\0\0\0\0\0", 17));
}

TEST_F(Bag, ObjectsFollowEachOtherAndLoadStopsAtTheEnd)
{
    TTestPerson a, b;
    a.City = "Aachen";
    b.City = "Berlin";
    TMemoryStream stream;
    a.SaveToStream(stream);
    b.SaveToStream(stream);
    stream.SetPosition(0);
    TTestPerson x, y, z;
    z.City = "untouched";
    EXPECT_TRUE(x.LoadFromStream(stream));
    EXPECT_TRUE(y.LoadFromStream(stream));
    // After two objects the stream is at its end. LoadFromStream then returns false and leaves z
    // unchanged.
    EXPECT_FALSE(z.LoadFromStream(stream));
    EXPECT_EQ(x.City, "Aachen");
    EXPECT_EQ(y.City, "Berlin");
    EXPECT_EQ(z.City, "untouched");
}

TEST_F(Bag, UnknownAndChangedPropertiesAreSkippedUnderAForgivingHandler)
{
    // A TTestShape written by "another version": an unknown property first,
    // Width with another kind, then a known one.
    const std::string data = TByteBuilder()
                                 .ClassInfo("TTestShape", 3)
                                 .Begin("Properties")
                                 .Begin("Frobnicate").Integer("Type", 1).Integer("Value", 5).End()
                                 .Begin("Width").Integer("Type", 10).String("Value", "wide").End()
                                 .Begin("Caption").Integer("Type", 10).String("Value", "kept").End()
                                 .End()
                                 .Begin("InnerProperties").String("Notes", "n").String("FutureData", "x").End()
                                 .Bytes();
    // The data holds an unknown property, a Width stored as text, and a known Caption, followed by
    // inner properties that include FutureData.
    auto obj = ReadFrom(data, Collect());
    auto* s = dynamic_cast<TTestShape*>(obj.get());
    ASSERT_NE(s, nullptr);
    // Frobnicate gives 2 (property not found) and the text-kind Width gives 1 (data type
    // mismatch). Caption loads, and the extra FutureData inner value adds no report.
    EXPECT_EQ(Codes(), (std::vector<std::uint8_t>{2, 1}));
    EXPECT_EQ(Errors[0].Text, "Error in procedure : TPropertyBag.ReadProperty, InstanceClass : TTestShape, Message "
                              "TPropertyBag.ReadProperty : property not found");
    EXPECT_EQ(Errors[1].Text, "Error in procedure : TPropertyBag.ReadProperty, InstanceClass : TTestShape, Message "
                              "data type mismatch");
    // The mismatched value is skipped, not converted, so Width keeps the constructor default of
    // 10.
    EXPECT_EQ(s->Width, 10); // kept its default
    EXPECT_EQ(s->Caption, "kept");
    EXPECT_EQ(s->Notes, "n");

    // Without a handler the first error raises.
    try {
        // Without a handler, reading stops at the first problem, Frobnicate, so the exception
        // carries code 2 and not 1.
        ReadFrom(data, {});
        ADD_FAILURE() << "no error raised";
    } catch (const EPropertyBagError& e) {
        EXPECT_EQ(e.Code(), pbePropertyNotFound);
    }
}

TEST_F(Bag, ClassErrorsReportedAndReadingGoesOn)
{
    TTestShapeV2 v2;
    v2.Caption = "from v2";
    TMemoryStream stream;
    // TTestShapeV2 shares Width and Caption with TTestShape, but its Width is text and its Extra
    // is unknown to TTestShape.
    v2.SaveToStream(stream);

    // Error 4: another class name; matching properties still load.
    stream.SetPosition(0);
    TTestShape shape;
    TStreamPropertyBag bag(stream);
    ASSERT_TRUE(bag.ReadObject(shape, Collect()));
    // The class-name mismatch comes first as code 4. The property reports then follow (2 for
    // Extra, 1 for Width), and Caption still loads.
    EXPECT_EQ(Codes(), (std::vector<std::uint8_t>{4, 2, 1}));
    EXPECT_EQ(Errors[0].Text, "Error in procedure : TPropertyBag.ReadObject, InstanceClass : TTestShape, Message "
                              "TPropertyBag.ReadObject : classnames do not match : TTestShapeV2, TTestShape");
    EXPECT_EQ(shape.Caption, "from v2");

    // Error 3: an unknown class gives no object, and the reader moves past it.
    Errors.clear();
    // An object of an unregistered class, followed in the same stream by a valid TTestPerson.
    const std::string unknown = TByteBuilder()
                                    .ClassInfo("TFromTheFuture", 1)
                                    .Begin("Properties").Begin("A").Integer("Type", 1).Integer("Value", 1).End().End()
                                    .Begin("InnerProperties").End()
                                    .Bytes();
    TTestPerson after;
    after.City = "after";
    TMemoryStream two;
    two.WriteBuffer(unknown.data(), static_cast<std::int64_t>(unknown.size()));
    after.SaveToStream(two);
    two.SetPosition(0);
    TStreamPropertyBag bag2(two);
    std::unique_ptr<TReflectivePersistent> obj;
    // ReadObject returns true but yields no object, and only code 3 is reported.
    ASSERT_TRUE(bag2.ReadObject(obj, Collect()));
    EXPECT_EQ(obj, nullptr);
    ASSERT_EQ(Codes(), (std::vector<std::uint8_t>{3}));
    EXPECT_EQ(Errors[0].Text, "Error in procedure : TPropertyBag.ReadObject, InstanceClass : , Message "
                              "TPropertyBag.ReadObject : unkown class TFromTheFuture");
    // A second read with an empty handler succeeds, which proves the unknown object's blocks were
    // passed over completely.
    ASSERT_TRUE(bag2.ReadObject(obj, {}));
    EXPECT_EQ(static_cast<TTestPerson*>(obj.get())->City, "after");
}

TEST_F(Bag, ValueErrorsOfTheStreamBag)
{
    // A string where a binary is expected: error 12 with an empty message.
    const std::string wrongSort = TByteBuilder().Begin("ClassInfo").String("IsNIL", "0").End().Bytes();
    try {
        // IsNIL is stored as a string where a binary value is read. This fails before any class is
        // known, so InstanceClass is empty as well.
        ReadFrom(wrongSort, {});
        ADD_FAILURE();
    } catch (const EPropertyBagError& e) {
        EXPECT_EQ(e.Code(), pbeWrongItemSort);
        EXPECT_EQ(std::string(e.what()),
                  "Error in procedure : TStreamPropertyBag.ReadBinaryValue, InstanceClass : , Message ");
    }

    // A misnamed value: error 10, the destination keeps its content.
    const std::string misnamed = TByteBuilder()
                                     .ClassInfo("TTestShape", 1)
                                     .Begin("Properties").Begin("Width").Integer("Type", 1).Integer("Valeu", 77).End().End()
                                     .Begin("InnerProperties").String("Notes", "").End()
                                     .Bytes();
    // The Width block holds a value named Valeu instead of Value, so the read reports code 10.
    auto obj = ReadFrom(misnamed, Collect());
    // The misnamed value is not stored, so Width keeps its default of 10.
    EXPECT_EQ(static_cast<TTestShape*>(obj.get())->Width, 10);
    ASSERT_FALSE(Errors.empty());
    EXPECT_EQ(Errors[0].Code, pbeValueNameMismatch);
    EXPECT_NE(Errors[0].Text.find("TStreamPropertyBag.ReadBinaryValue : value name mismatch : Valeu"),
              std::string::npos);

    // A misnamed block: error 11, and reading goes on inside it.
    Errors.clear();
    const std::string blockName = TByteBuilder()
                                      .Begin("ClassLnfo").Integer("IsNIL", 0).String("ClassName", "TTestPerson")
                                      .Integer("PropertyCount", 0).End()
                                      .Begin("Properties").End()
                                      .Begin("InnerProperties").End()
                                      .Bytes();
    // The first block is named ClassLnfo. Code 11 is reported, but its values are still read, so a
    // TTestPerson is created.
    obj = ReadFrom(blockName, Collect());
    EXPECT_NE(obj, nullptr);
    ASSERT_EQ(Codes(), (std::vector<std::uint8_t>{11}));
    EXPECT_NE(Errors[0].Text.find("block name mismatch : ClassLnfo"), std::string::npos);

    // A value where a block is expected: 12, then 11 with an empty name, and
    // reading stops even under a forgiving handler.
    Errors.clear();
    // A bare value with no enclosing block. Reading gives code 12, then code 11 with an empty
    // name, and then throws even though a handler is set.
    const std::string noBlock = TByteBuilder().Integer("IsNIL", 0).Bytes();
    EXPECT_THROW(ReadFrom(noBlock, Collect()), EPropertyBagError);
    EXPECT_EQ(Codes(), (std::vector<std::uint8_t>{12, 11}));
    EXPECT_TRUE(Errors[1].Text.ends_with("block name mismatch : ")) << Errors[1].Text;
}

TEST_F(Bag, StreamDataTravelsInChunksOf64KiB)
{
    struct Case {
        std::size_t size;
        std::int32_t chunks;
    };
    // Chunks are at most 65536 bytes. For example, 65537 bytes make 2 chunks, and 200000 bytes
    // make 4 (three of 65536, then 3392).
    for (const Case c : {Case{0, 0}, Case{65536, 1}, Case{65537, 2}, Case{200000, 4}}) {
        TTestBlob blob;
        blob.Data.resize(c.size);
        for (std::size_t i = 0; i < c.size; ++i)
            blob.Data[i] = static_cast<char>(i * 7 + i / 256);
        TMemoryStream stream;
        blob.SaveToStream(stream);

        // The chunk layout, read with the bag's own primitives.
        stream.SetPosition(0);
        TStreamPropertyBag bag(stream);
        // The blocks are walked in the order the writer produced them. Ending a block straight
        // after beginning it passes over its values unread.
        bag.BeginBlockRead("ClassInfo");
        bag.EndBlockRead();
        bag.BeginBlockRead("Properties");
        bag.EndBlockRead();
        bag.BeginBlockRead("InnerProperties");
        bag.BeginBlockRead("Data");
        std::int64_t size = -1;
        std::int32_t count = -1;
        bag.ReadInt64Value("StreamSize", size);
        bag.ReadIntegerValue("BufferCount", count);
        EXPECT_EQ(size, static_cast<std::int64_t>(c.size));
        EXPECT_EQ(count, c.chunks);
        std::int64_t total = 0;
        for (int n = 0; n < count; ++n) {
            std::int32_t length = 0;
            bag.ReadIntegerValue("BufferSize" + std::to_string(n), length);
            // Each chunk holds min(65536, bytes still to come). For 200000 bytes that gives 65536,
            // 65536, 65536 and 3392.
            EXPECT_EQ(length, std::min<std::int64_t>(65536, static_cast<std::int64_t>(c.size) - total));
            std::vector<char> chunk(static_cast<std::size_t>(length));
            bag.ReadBinaryValue("BufferData" + std::to_string(n), chunk.data(), length);
            total += length;
        }
        // Closes Data and then InnerProperties, before the whole object is loaded again the normal
        // way.
        bag.EndBlockRead();
        bag.EndBlockRead();

        stream.SetPosition(0);
        TTestBlob back;
        ASSERT_TRUE(back.LoadFromStream(stream));
        EXPECT_EQ(back.Data, blob.Data) << c.size;
    }
}

TEST_F(Bag, StreamDataOfTheWrongTotalIsError8AfterAllChunks)
{
    auto blobWith = [](std::int64_t declared) {
        // Both chunks together carry 5 bytes, "abc" and "de", whatever StreamSize declares.
        return TByteBuilder()
            .ClassInfo("TTestBlob", 0)
            .Begin("Properties").End()
            .Begin("InnerProperties")
            .Begin("Data").Integer64("StreamSize", declared).Integer("BufferCount", 2)
            .Integer("BufferSize0", 3).Binary("BufferData0", "abc")
            .Integer("BufferSize1", 2).Binary("BufferData1", "de")
            .End()
            .End()
            .Bytes();
    };
    // One declared total is below the real 5 bytes and one is above. In both cases only code 8 is
    // reported, after all chunks have been read.
    for (std::int64_t declared : {4, 6}) {
        Errors.clear();
        auto obj = ReadFrom(blobWith(declared), Collect());
        EXPECT_EQ(Codes(), (std::vector<std::uint8_t>{8}));
        EXPECT_NE(Errors[0].Text.find("TPropertyBag.ReadStream : Error while reading stream"), std::string::npos);
        // The mismatch is reported, but the bytes already read are kept.
        EXPECT_EQ(static_cast<TTestBlob*>(obj.get())->Data, "abcde");
    }
}

// The target of stream data is told the stated size ahead, so a file can
// take the disk space at once, but only a size its block can hold: a stated
// size is outside data and must not make the reader claim a disk's worth.
TEST_F(Bag, StreamDataReservesOnlyWhatItsBlockCanHold)
{
    // Records every Reserve call instead of acting on it, so the test can see what size the reader
    // asked for.
    struct TRecorder : TMemoryStream {
        void Reserve(std::int64_t count) override { Reserved.push_back(count); }
        std::vector<std::int64_t> Reserved;
    };
    // A declared size of 5 matches the single chunk. A declared size of 1 << 40 is far more than
    // the block holds, so it must not be reserved.
    for (const std::int64_t declared : {std::int64_t{5}, std::int64_t{1} << 40}) {
        TMemoryStream stream;
        const std::string bytes = TByteBuilder()
                                      .Begin("Data").Integer64("StreamSize", declared).Integer("BufferCount", 1)
                                      .Integer("BufferSize0", 5).Binary("BufferData0", "abcde")
                                      .End()
                                      .Bytes();
        stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        stream.SetPosition(0);
        TStreamPropertyBag bag(stream);
        TRecorder target;
        if (declared == 5)
            bag.ReadStream("Data", target);
        else // the wrong total is error 8, thrown without a handler
            EXPECT_THROW(bag.ReadStream("Data", target), EPropertyBagError);
        // Only the matching size is reserved, yet both cases write the 5 bytes of data.
        EXPECT_EQ(target.Reserved, declared == 5 ? std::vector<std::int64_t>{5} : std::vector<std::int64_t>{});
        EXPECT_EQ(target.Size(), 5);
    }
}

TEST_F(Bag, PoppingAnEmptyBlockStackIsError13)
{
    TMemoryStream stream;
    TStreamPropertyBag bag(stream);
    try {
        // Nothing was begun, so ending a block has nothing to pop and raises code 13.
        bag.EndBlockWrite();
        ADD_FAILURE();
    } catch (const EPropertyBagError& e) {
        EXPECT_EQ(e.Code(), pbeEmptyBlockStack);
        EXPECT_NE(std::string(e.what()).find("Tried to pop a block from an empty block stack"), std::string::npos);
    }
}
