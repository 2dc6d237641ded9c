#pragma once

#include <Imath/half.h>

#include <cmath>
#include <cstdint>

namespace MIRAVEL::mview::detail {

inline bool isNonFinite(float value)
{
    return !std::isfinite(value);
}

inline bool isNonFinite(Imath::half value)
{
    return !value.isFinite();
}

/// Sets the NaN and infinite ones of `count` values to 0 and returns how
/// many there were. Pictures and textures take this on loading: one such
/// value spreads over every sum, filter and draw that reads it, and the
/// warning about them gives this count.
template <typename T> std::uint64_t zeroNonFiniteValues(T* values, std::uint64_t count)
{
    std::uint64_t replaced = 0;
    for (std::uint64_t i = 0; i < count; ++i)
        if (isNonFinite(values[i])) {
            values[i] = T(0.0f);
            ++replaced;
        }
    return replaced;
}

} // namespace MIRAVEL::mview::detail
