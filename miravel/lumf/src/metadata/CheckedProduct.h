#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace lumf::detail {

/// The product of the extents (1 for none); empty when it overflows 64 bits.
/// Extents come from files and callers, so their product is never trusted.
template <typename Extents> std::optional<std::uint64_t> checkedProduct(const Extents& extents)
{
    std::uint64_t product = 1;
    for (const auto extent : extents) {
        const auto factor = static_cast<std::uint64_t>(extent);
        if (factor != 0 && product > std::numeric_limits<std::uint64_t>::max() / factor)
            return std::nullopt;
        product *= factor;
    }
    return product;
}

} // namespace lumf::detail
