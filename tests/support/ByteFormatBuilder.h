#pragma once
// Writes byte-format data for tests, item by item, so that each test shows
// the structure it feeds to the reader.

#include <cstdint>
#include <cstring>
#include <iterator>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nocteva::test {

class TByteBuilder {
public:
    using TContents = std::function<void(TByteBuilder&)>;

    TByteBuilder& Int32(std::int32_t v) { return Little(static_cast<std::uint32_t>(v), 4); }
    TByteBuilder& Int64(std::int64_t v) { return Little(static_cast<std::uint64_t>(v), 8); }
    TByteBuilder& Raw(std::string_view bytes)
    {
        FBytes += bytes;
        return *this;
    }
    TByteBuilder& Text(std::string_view text)
    {
        Int32(static_cast<std::int32_t>(text.size()));
        return Raw(text);
    }

    // Tag 0, name, size (counting the size field), contents.
    TByteBuilder& Block(std::string_view name, const TContents& contents = {})
    {
        Int32(0).Text(name);
        const std::size_t sizeAt = FBytes.size();
        Int64(0);
        if (contents)
            contents(*this);
        const std::uint64_t size = FBytes.size() - sizeAt;
        for (int i = 0; i < 8; ++i)
            FBytes[sizeAt + i] = static_cast<char>(size >> (8 * i));
        return *this;
    }
    // The same as Block, written in two steps for structures built in a loop
    // (deep nesting): Begin writes the header, End patches the size.
    TByteBuilder& Begin(std::string_view name)
    {
        Int32(0).Text(name);
        FOpen.push_back(FBytes.size());
        return Int64(0);
    }
    TByteBuilder& End()
    {
        const std::size_t sizeAt = FOpen.back();
        FOpen.pop_back();
        const std::uint64_t size = FBytes.size() - sizeAt;
        for (int i = 0; i < 8; ++i)
            FBytes[sizeAt + i] = static_cast<char>(size >> (8 * i));
        return *this;
    }
    TByteBuilder& String(std::string_view name, std::string_view value) { return Int32(1).Text(name).Text(value); }
    TByteBuilder& Binary(std::string_view name, std::string_view bytes) { return Int32(2).Text(name).Raw(bytes); }
    TByteBuilder& Integer(std::string_view name, std::int32_t v) { return Int32(2).Text(name).Int32(v); }
    TByteBuilder& Integer64(std::string_view name, std::int64_t v) { return Int32(2).Text(name).Int64(v); }
    TByteBuilder& Float(std::string_view name, double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return Int32(2).Text(name).Int64(static_cast<std::int64_t>(bits));
    }

    // An object: ClassInfo, Properties (one block per property, written by
    // the callback), InnerProperties.
    TByteBuilder& Object(std::string_view className, int propertyCount, const TContents& properties = {},
                         const TContents& inner = {})
    {
        ClassInfo(className, propertyCount);
        Block("Properties", properties);
        return Block("InnerProperties", inner);
    }
    // The "ClassInfo" block of an existing object.
    TByteBuilder& ClassInfo(std::string_view className, int propertyCount)
    {
        return Block("ClassInfo", [&](TByteBuilder& b) {
            b.Integer("IsNIL", 0).String("ClassName", className).Integer("PropertyCount", propertyCount);
        });
    }
    TByteBuilder& AbsentObject()
    {
        return Block("ClassInfo", [](TByteBuilder& b) { b.Integer("IsNIL", 1); });
    }

    // The 16-byte trailer of a program file whose data starts at dataStart.
    TByteBuilder& Trailer(std::int64_t dataStart)
    {
        Int64(dataStart);
        return Raw(std::string_view("APPDATA\0", 8));
    }

    const std::string& Bytes() const { return FBytes; }
    std::size_t Size() const { return FBytes.size(); }

private:
    TByteBuilder& Little(std::uint64_t v, int count)
    {
        for (int i = 0; i < count; ++i)
            FBytes += static_cast<char>(v >> (8 * i));
        return *this;
    }

    std::string FBytes;
    std::vector<std::size_t> FOpen;
};

// The 269 bytes of a TSequence with Duration 5000 and Name "Intro", as the
// stream bag writes them.
inline std::string WorkedSequenceBytes()
{
    TByteBuilder b;
    b.Object("TSequence", 2, [](TByteBuilder& p) {
        p.Block("Duration", [](TByteBuilder& v) { v.Integer("Type", 1).Integer("Value", 5000); });
        p.Block("Name", [](TByteBuilder& v) { v.Integer("Type", 10).String("Value", "Intro"); });
    });
    return b.Bytes();
}

// A list holding one object with stream data: every field that states a
// size, a length or a count in one small file.
inline std::string StatedSizesSample()
{
    TByteBuilder b;
    b.Object("TReflectiveObjectList", 0, {}, [](TByteBuilder& inner) {
        inner.Block("_Items", [](TByteBuilder& items) {
            items.Integer("Count", 1).Block("Item00000000", [](TByteBuilder& item) {
                item.Object("TTestBlob", 0, {}, [](TByteBuilder& blob) {
                    blob.Block("Data", [](TByteBuilder& s) {
                        s.Integer64("StreamSize", 5).Integer("BufferCount", 1).Integer("BufferSize0", 5).Binary(
                            "BufferData0", "abcde");
                    });
                });
            });
        });
    });
    return b.Bytes();
}

// The sample with one stated size replaced by a value at the edge of its
// field: -1, -2^63, 2^63-1, 2^31 and 2^32 in 8-byte fields; in 4-byte fields
// the ones they can state (-1 and 2^31, which reads as -2^31) and 2^31-1.
struct TStatedSizeCase {
    std::string Field;
    std::int64_t Value = 0;
    std::string Bytes;
    // A size that every reader follows to find the next item (a block's
    // size, a text's length): all of them must refuse it.
    bool Structural = false;

    std::string What() const { return Field + " = " + std::to_string(Value); }
};

inline std::vector<TStatedSizeCase> StatedSizeCases()
{
    const std::string sample = StatedSizesSample();
    // Where a field lies: after the item (length and name) it follows.
    const auto after = [&](std::string_view name) {
        std::string key(4, '\0');
        key[0] = static_cast<char>(name.size());
        key += name;
        const std::size_t at = sample.find(key);
        return at == std::string::npos ? at : at + key.size();
    };
    struct TField {
        const char* What;
        std::size_t At;
        int Width;
        bool Structural;
    };
    const TField fields[] = {
        {"size of block _Items", after("_Items"), 8, true},
        {"size of block Data", after("Data"), 8, true},
        {"length of the class name", after("ClassName"), 4, true},
        {"length of a name", after("StreamSize") - 14, 4, true},
        {"BufferSize0", after("BufferSize0"), 4, false},
        {"StreamSize", after("StreamSize"), 8, false},
        {"BufferCount", after("BufferCount"), 4, false},
        {"Count", after("Count"), 4, false},
        {"PropertyCount", after("PropertyCount"), 4, false},
    };
    const std::int64_t wide[] = {-1, INT64_MIN, INT64_MAX, std::int64_t{1} << 31, std::int64_t{1} << 32};
    const std::int64_t narrow[] = {-1, std::int64_t{1} << 31, INT32_MAX};
    std::vector<TStatedSizeCase> cases;
    for (const TField& f : fields) {
        for (const std::int64_t v : f.Width == 8 ? std::vector<std::int64_t>(std::begin(wide), std::end(wide))
                                                 : std::vector<std::int64_t>(std::begin(narrow), std::end(narrow))) {
            std::string bytes = sample;
            for (int i = 0; i < f.Width; ++i)
                bytes[f.At + static_cast<std::size_t>(i)] = static_cast<char>(static_cast<std::uint64_t>(v) >> (8 * i));
            cases.push_back({f.What, v, std::move(bytes), f.Structural});
        }
    }
    return cases;
}

} // namespace nocteva::test
