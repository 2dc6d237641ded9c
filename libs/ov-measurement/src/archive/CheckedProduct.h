#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace ov::measurement::archive {

/// The product of counts read from a stream, or nothing when it does not
/// fit 64 bits. A zero factor gives 0 whatever the others are.
inline std::optional<std::uint64_t> checkedProduct(std::initializer_list<std::uint64_t> factors)
{
    std::uint64_t product = 1;
    bool overflow = false;
    for (const std::uint64_t factor : factors) {
        if (factor == 0)
            return 0;
        std::uint64_t next = 0;
        overflow = overflow || __builtin_mul_overflow(product, factor, &next);
        product = next;
    }
    if (overflow)
        return std::nullopt;
    return product;
}

} // namespace ov::measurement::archive
