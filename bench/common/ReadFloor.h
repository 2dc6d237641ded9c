#pragma once

#include <cstddef>

namespace ov::bench {

/// Reads every element once and sums them in sixteen independent lanes, so
/// the compiler can keep several vector additions in flight: the time is
/// that of memory bandwidth, the floor of any pass over the data. (One
/// running sum cannot be reordered for floating point, and is bound by the
/// latency of one addition per element instead.)
template <typename T> T readFloor(const T* data, std::size_t count)
{
    constexpr std::size_t lanes = 16;
    T sums[lanes] = {};
    std::size_t i = 0;
    for (; i + lanes <= count; i += lanes)
        for (std::size_t k = 0; k < lanes; ++k)
            sums[k] += data[i + k];
    T total = 0;
    for (; i < count; ++i)
        total += data[i];
    for (const T sum : sums)
        total += sum;
    return total;
}

} // namespace ov::bench
