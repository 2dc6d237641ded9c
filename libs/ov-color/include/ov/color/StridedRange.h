#pragma once

#include <cstddef>
#include <stdexcept>

namespace ov {

namespace detail {
inline std::size_t requireStride(std::size_t stride, std::size_t needed)
{
    if (stride < needed)
        throw std::runtime_error("Stride of given range is too small");
    return stride;
}
} // namespace detail

/// Interleaved channel data: element k starts at `begin + k * stride`; `end`
/// is one past the last value. The number of elements is
/// (`end` - `begin`) / `stride`.
template <typename Pointer> struct StridedRange {
    Pointer begin = nullptr;
    std::size_t stride = 0;
    Pointer end = nullptr;

    /// Number of whole elements in the range (0 for a zero stride).
    std::size_t size() const
    {
        return stride == 0 ? 0 : static_cast<std::size_t>(end - begin) / stride;
    }

    /// The stride, when it holds at least `needed` values; otherwise throws
    /// std::runtime_error "Stride of given range is too small".
    std::size_t requireStride(std::size_t needed) const
    {
        return detail::requireStride(stride, needed);
    }
};

/// Interleaved channel data without an end: its length is that of the range
/// it is paired with.
template <typename Pointer> struct StridedOpenRange {
    Pointer begin = nullptr;
    std::size_t stride = 0;

    /// As `StridedRange::requireStride`.
    std::size_t requireStride(std::size_t needed) const
    {
        return detail::requireStride(stride, needed);
    }
};

} // namespace ov
