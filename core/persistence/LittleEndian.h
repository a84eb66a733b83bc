#pragma once
// Little-endian integers of 1 to 8 bytes, as the byte format stores them.

#include <cstdint>

namespace nocteva {

inline void PutLittleEndian(std::uint8_t* p, std::uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint64_t GetLittleEndian(const std::uint8_t* p, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

} // namespace nocteva
