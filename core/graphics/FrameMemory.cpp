/*
 * Hands out frame memory through std::aligned_alloc. Requests under a megabyte are aligned and
 * padded to a 64-byte line; larger ones are aligned to 2 MiB and, where MADV_HUGEPAGE exists,
 * marked for large pages. FreeFrameMemory returns either kind with std::free.
 */
#include "core/graphics/FrameMemory.h"

#include <cstdlib>
#include <sys/mman.h>

namespace nocteva {

namespace {

constexpr std::size_t CacheLine = 64;
constexpr std::size_t LargePage = std::size_t(2) << 20;
constexpr std::size_t LargeBlock = std::size_t(1) << 20;

} // namespace

void* AllocateFrameMemory(std::size_t bytes)
{
    // A zero request would round to a zero size, so it is made one byte, which rounds to one cache
    // line.
    if (bytes == 0)
        bytes = 1;
    if (bytes < LargeBlock) {
        if (bytes > static_cast<std::size_t>(-1) - CacheLine)
            return nullptr;
        return std::aligned_alloc(CacheLine, (bytes + CacheLine - 1) / CacheLine * CacheLine);
    }
    if (bytes > static_cast<std::size_t>(-1) - LargePage)
        return nullptr;
    // aligned_alloc needs a size that is a multiple of the alignment: 3 MiB + 1 byte rounds up to
    // 4 MiB.
    const std::size_t rounded = (bytes + LargePage - 1) / LargePage * LargePage;
    void* block = std::aligned_alloc(LargePage, rounded);
#ifdef MADV_HUGEPAGE
    // Only advice: where the system has no large pages the block stays as is.
    if (block)
        ::madvise(block, rounded, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeFrameMemory(void* block) noexcept
{
    std::free(block);
}

} // namespace nocteva
