#pragma once

#include <lumf/MaterialFileError.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>

// What the car-paint-2 readers share: their error type and the size checks
// made before anything is allocated from extents a file declares.

namespace MIRAVEL::cpa2::detail {

/// The most values a flake BTF or colour table read from a file may hold
/// (one GiB of floats): chunked datasets may declare extents that nothing
/// stores, and the reads allocate before they find out.
inline constexpr std::uint64_t maxTableValues = std::uint64_t(1) << 28;
/// The most rows or columns of a patch lookup table; each row is a stack.
inline constexpr std::uint64_t maxTableExtent = std::uint64_t(1) << 16;

[[noreturn]] inline void fail(const char* message)
{
    throw lumf::MaterialFileErrorOf<std::runtime_error>(message);
}

inline constexpr const char* unexpectedDimensions = "Unexpected dimensions of data property";
inline constexpr const char* missingPatchData = "Missing patch data!";

/// `product` := the product of `extents`; false when it overflows or
/// exceeds `limit`.
inline bool checkedProduct(
    std::initializer_list<std::uint64_t> extents, std::uint64_t limit, std::uint64_t& product)
{
    product = 1;
    for (const std::uint64_t extent : extents) {
        if (extent != 0 && product > std::numeric_limits<std::uint64_t>::max() / extent)
            return false;
        product *= extent;
    }
    return product <= limit;
}

} // namespace MIRAVEL::cpa2::detail
