#pragma once

#include <cmath>
#include <cstdint>

namespace MIRAVEL::minimizer {

/// Norm policy turning a residual vector into one cost: k = 1 is the sum of absolute values,
/// k = 2 the Euclidean norm. Sums run in index order in the precision of the values, with no
/// rescaling against overflow, so that both precisions give the documented results bit for bit.
template <int k> struct NormL;

template <> struct NormL<1> {
    static constexpr int order = 1;

    template <typename T> static T evaluate(const T* values, std::int64_t count)
    {
        T sum = 0;
        for (std::int64_t i = 0; i < count; ++i)
            sum += std::abs(values[i]);
        return sum;
    }
    /// Divisor turning the cost of m values into a mean cost.
    template <typename T> static T meanDivisor(T count) { return count; }
    /// A value whose square is the value's share of the cost, for least-squares engines.
    template <typename T> static T leastSquaresForm(T value) { return std::sqrt(std::abs(value)); }
};

template <> struct NormL<2> {
    static constexpr int order = 2;

    template <typename T> static T evaluate(const T* values, std::int64_t count)
    {
        T sum = 0;
        for (std::int64_t i = 0; i < count; ++i)
            sum += values[i] * values[i];
        return std::sqrt(sum);
    }
    template <typename T> static T meanDivisor(T count) { return std::sqrt(count); }
    template <typename T> static T leastSquaresForm(T value) { return value; }
};

} // namespace MIRAVEL::minimizer
