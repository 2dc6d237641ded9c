#pragma once

#include <cstddef>

namespace ov {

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
};

/// Interleaved channel data without an end: its length is that of the range
/// it is paired with.
template <typename Pointer> struct StridedOpenRange {
    Pointer begin = nullptr;
    std::size_t stride = 0;
};

} // namespace ov
