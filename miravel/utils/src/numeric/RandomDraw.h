#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace MIRAVEL::utils::detail {

/// A uniform draw in [0, n), n > 0, by rejection over the engine's 32-bit
/// outputs. Written out because the standard distributions give other
/// sequences on other libraries, and stored results must not depend on that.
inline std::uint64_t drawBelow(std::mt19937& engine, std::uint64_t n)
{
    const bool wide = n > 0xFFFFFFFFull;
    const std::uint64_t limit = wide ? ~std::uint64_t(0) : 0xFFFFFFFFull;
    for (;;) {
        std::uint64_t r = engine();
        if (wide)
            r = (r << 32) + engine();
        if (r / n < limit / n || limit % n == n - 1)
            return r % n;
    }
}

/// Fisher-Yates from the front, with the draw rule above.
template <typename T> void shuffleInPlace(std::vector<T>& list, std::mt19937& engine)
{
    for (std::size_t i = 1; i < list.size(); ++i) {
        const auto j = static_cast<std::size_t>(drawBelow(engine, i + 1));
        if (j != i)
            std::swap(list[i], list[j]);
    }
}

} // namespace MIRAVEL::utils::detail
