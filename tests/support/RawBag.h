/*
 * Appends little-endian fields to Bytes through chained calls: each item is a 4-byte sort tag, a
 * length-prefixed name, then its value. Begin and End bracket a block whose 8-byte size is patched
 * in when the block closes, with FOpen as the stack of open blocks, so blocks must end in the
 * reverse order they began.
 */
#pragma once
// Builds byte-format data by hand, item by item, so tests can write exactly
// the (possibly damaged) bytes they need.

#include <cstdint>
#include <string>
#include <vector>

namespace nocteva::testing {

class RawBag {
public:
    RawBag& Tag(std::int32_t sort) { return Le(static_cast<std::uint32_t>(sort), 4); }
    RawBag& Text(const std::string& bytes)
    {
        Le(static_cast<std::uint32_t>(bytes.size()), 4);
        Bytes += bytes;
        return *this;
    }
    RawBag& Begin(const std::string& name)
    {
        Tag(0).Text(name);
        // The recorded offset is where the 8-byte size goes, so the size End writes counts those 8
        // bytes plus everything after them; an empty block gets size 8.
        FOpen.push_back(Bytes.size());
        return Le(0, 8);
    }
    RawBag& End()
    {
        const std::size_t at = FOpen.back();
        FOpen.pop_back();
        const std::uint64_t size = Bytes.size() - at;
        for (int i = 0; i < 8; ++i)
            Bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(size >> (8 * i));
        return *this;
    }
    RawBag& Int(const std::string& name, std::int32_t v) { return Tag(2).Text(name).Le(static_cast<std::uint32_t>(v), 4); }
    // Same tag 2 as Int; only the value width differs, 8 bytes instead of 4.
    RawBag& Int64(const std::string& name, std::int64_t v) { return Tag(2).Text(name).Le(static_cast<std::uint64_t>(v), 8); }
    RawBag& Bin(const std::string& name, const std::string& raw)
    {
        Tag(2).Text(name);
        Bytes += raw;
        return *this;
    }
    RawBag& Str(const std::string& name, const std::string& value) { return Tag(1).Text(name).Text(value); }
    // Writes the low N bytes of V, least significant first: Le(0x0102, 2) appends 0x02, then 0x01.
    RawBag& Le(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            Bytes += static_cast<char>(v >> (8 * i));
        return *this;
    }
    // ClassInfo block of an existing object.
    RawBag& ClassInfo(const std::string& className, std::int32_t propertyCount)
    {
        return Begin("ClassInfo").Int("IsNIL", 0).Str("ClassName", className).Int("PropertyCount", propertyCount).End();
    }

    std::string Bytes;

private:
    std::vector<std::size_t> FOpen;
};

} // namespace nocteva::testing
