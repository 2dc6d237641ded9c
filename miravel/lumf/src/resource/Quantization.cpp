/*
 * Turns floats into scaled 64-bit integers so that values differing only slightly can hash and
 * compare alike. Hashing and comparing share the same rounding, so lists found equal under one
 * scale also change a hash seed in the same way.
 */
#include "Quantization.h"

#include <boost/functional/hash.hpp>

#include <cmath>
#include <limits>
#include <vector>

namespace lumf::resource::detail {

std::int64_t quantize(float value, float scale) noexcept
{
    const float scaled = scale * value + 0.5f;
    // 2^63 is exactly representable as a float; everything below it converts.
    constexpr float limit = 9.223372036854775808e18f;
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(scaled))
        return std::numeric_limits<std::int64_t>::min();
    if (scaled >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (scaled <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    // With a scale of 10, 1.26 becomes 13.1 and then 13, while 1.24 becomes 12.9 and then 12.
    return static_cast<std::int64_t>(scaled);
}

void hashQuantized(std::size_t& seed, const float* values, std::size_t count, float scale)
{
    std::vector<std::int64_t> quantized(count);
    for (std::size_t i = 0; i < count; ++i)
        quantized[i] = quantize(values[i], scale);
    boost::hash_range(seed, quantized.begin(), quantized.end());
}

bool quantizedEqual(const float* a, const float* b, std::size_t count, float scale) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        if (quantize(a[i], scale) != quantize(b[i], scale))
            return false;
    return true;
}

} // namespace lumf::resource::detail
