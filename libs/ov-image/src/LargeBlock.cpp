#include <ov/image/LargeBlock.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace ov {

namespace {

/// Every block is preceded by the address malloc gave, which release frees.
/// The aligned blocks are cut out of an ordinary malloc block rather than
/// taken from aligned_alloc: the heap then reuses a freed block for the next
/// one of its size, where its aligned blocks would leave gaps that send every
/// new block to fresh pages.
constexpr std::size_t headerBytes = alignof(std::max_align_t);
static_assert(headerBytes >= sizeof(void*));

bool addsUp(std::size_t a, std::size_t b, std::size_t& sum)
{
    return !__builtin_add_overflow(a, b, &sum);
}

void* carve(void* base, std::uintptr_t alignment)
{
    const auto first = reinterpret_cast<std::uintptr_t>(base) + headerBytes;
    auto* block = reinterpret_cast<unsigned char*>((first + alignment - 1) & ~(alignment - 1));
    std::memcpy(block - sizeof(void*), &base, sizeof(void*));
    return block;
}

} // namespace

void* allocateLargeBlock(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    std::size_t total = 0;
    if (bytes < largeBlockThreshold) {
        if (!addsUp(bytes, headerBytes, total))
            throw std::bad_alloc();
        void* base = std::malloc(total);
        if (!base)
            throw std::bad_alloc();
        return carve(base, headerBytes);
    }
    // Whole units, so that the advice covers the block's last bytes too.
    const std::size_t units = bytes / largeBlockAlignment + (bytes % largeBlockAlignment != 0);
    if (units > (static_cast<std::size_t>(-1) - headerBytes) / largeBlockAlignment - 1)
        throw std::bad_alloc();
    const std::size_t rounded = units * largeBlockAlignment;
    total = rounded + largeBlockAlignment + headerBytes;
    void* base = std::malloc(total);
    if (!base)
        throw std::bad_alloc();
    void* block = carve(base, largeBlockAlignment);
#ifdef MADV_HUGEPAGE
    // Only advice: without huge pages the block works as well, only slower.
    ::madvise(block, rounded, MADV_HUGEPAGE);
#endif
    return block;
}

void releaseLargeBlock(void* block) noexcept
{
    if (!block)
        return;
    void* base = nullptr;
    std::memcpy(&base, static_cast<unsigned char*>(block) - sizeof(void*), sizeof(void*));
    std::free(base);
}

} // namespace ov
