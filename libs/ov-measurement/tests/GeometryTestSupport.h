#pragma once

#include <ov/color/MatrixT.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>

namespace ov {

template <typename T, std::size_t R, std::size_t C>
void PrintTo(const MatrixT<T, R, C>& m, std::ostream* os)
{
    *os << '(';
    for (std::size_t i = 0; i < R * C; ++i)
        *os << (i ? ", " : "") << m[i];
    *os << ')';
}

} // namespace ov

namespace ov::measurement::testing {

/// Element-wise comparison of two vectors within `tolerance`.
template <typename T, std::size_t R, std::size_t C>
::testing::AssertionResult near(
    const ov::MatrixT<T, R, C>& actual, const ov::MatrixT<T, R, C>& expected, double tolerance)
{
    for (std::size_t i = 0; i < R * C; ++i)
        if (!(std::abs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure()
                << ::testing::PrintToString(actual) << " differs from "
                << ::testing::PrintToString(expected) << " in component " << i << " by more than "
                << tolerance;
    return ::testing::AssertionSuccess();
}

} // namespace ov::measurement::testing
