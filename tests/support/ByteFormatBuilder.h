#pragma once
// Writes byte-format data for tests, item by item, so that each test shows
// the structure it feeds to the reader.

#include <cstdint>
#include <cstring>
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

} // namespace nocteva::test
