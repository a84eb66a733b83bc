#pragma once
// Memory for frame-sized blocks: pixels, weights, height fields. Every block
// starts on a cache line, so the kernels' loads of whole registers do not
// straddle two lines. Blocks of a megabyte and more lie on large pages where
// the system offers them: the kernels walk whole frames, and with small pages
// each of their streams needs a new address translation every 4 KiB.

#include <cstddef>
#include <new>

namespace nocteva {

// Null when the memory cannot be had; FreeFrameMemory gives it back.
void* AllocateFrameMemory(std::size_t bytes);
void FreeFrameMemory(void* block) noexcept;

struct TFrameMemoryDeleter {
    void operator()(void* block) const noexcept { FreeFrameMemory(block); }
};

// The same for containers (std::bad_alloc when the memory cannot be had).
template <class T>
struct TFrameAllocator {
    using value_type = T;
    TFrameAllocator() = default;
    template <class U>
    TFrameAllocator(const TFrameAllocator<U>&) {}
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        void* block = AllocateFrameMemory(n * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { FreeFrameMemory(block); }
    template <class U>
    bool operator==(const TFrameAllocator<U>&) const { return true; }
};

} // namespace nocteva
