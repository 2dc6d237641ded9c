#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace lumf::detail {

/// Truncates toward zero; NaN gives 0 and values beyond the int range its
/// nearest end, so that no float read from a file makes the conversion
/// undefined.
inline std::int32_t truncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<std::int32_t>::max();
    if (value < -2147483648.0f)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

/// Truncates toward zero into [0, Max]; NaN and negative values give 0,
/// values beyond Max give Max.
template <typename Unsigned> Unsigned truncateToUnsigned(float value)
{
    constexpr Unsigned largest = std::numeric_limits<Unsigned>::max();
    if (std::isnan(value) || value < 1.0f)
        return 0;
    if (double(value) >= double(largest))
        return largest;
    return static_cast<Unsigned>(value);
}

} // namespace lumf::detail
