#pragma once

#include <ov/image/Export.h>

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace ov {

/// Heap blocks for large pixel and payload buffers. A fresh 4 KB page costs
/// a fault and a zeroing each; on virtual machines that dominates reading a
/// large image. Blocks of at least largeBlockThreshold bytes are therefore
/// aligned to 2 MB and cover whole 2 MB units, and the kernel is advised that
/// it may back them with huge pages, which it faults in 512 times less often.
/// Smaller blocks come from the ordinary heap.
inline constexpr std::size_t largeBlockAlignment = std::size_t { 2 } << 20;
inline constexpr std::size_t largeBlockThreshold = largeBlockAlignment;

/// A block of at least `bytes` bytes of indeterminate content, aligned at
/// least for any fundamental type (and to largeBlockAlignment from
/// largeBlockThreshold bytes on). Null for 0 bytes; throws std::bad_alloc
/// when memory runs out. Release it with releaseLargeBlock.
OV_IMAGE_EXPORT void* allocateLargeBlock(std::size_t bytes);
/// Releases a block of allocateLargeBlock; null is ignored.
OV_IMAGE_EXPORT void releaseLargeBlock(void* block) noexcept;

struct LargeBlockDeleter {
    void operator()(void* block) const noexcept { releaseLargeBlock(block); }
};

/// An owning array in a large block: moves like std::unique_ptr<T[]>.
template <typename T> using LargeArray = std::unique_ptr<T[], LargeBlockDeleter>;

/// `count` elements of indeterminate value; null for a count of 0. Only for
/// element types that need no construction or destruction. Throws
/// std::bad_alloc when the byte count overflows or memory runs out.
template <typename T> LargeArray<T> makeLargeArrayForOverwrite(std::size_t count)
{
    static_assert(
        std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
    if (count > static_cast<std::size_t>(-1) / sizeof(T))
        throw std::bad_alloc();
    return LargeArray<T>(static_cast<T*>(allocateLargeBlock(count * sizeof(T))));
}

} // namespace ov
