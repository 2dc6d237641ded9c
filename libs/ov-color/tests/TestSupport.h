#pragma once

#include <ov/color/MatrixT.h>
#include <ov/color/Wavelengths.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <ostream>

namespace ov {

template <typename T, std::size_t R, std::size_t C>
void PrintTo(const MatrixT<T, R, C>& m, std::ostream* os)
{
    *os << "[";
    for (std::size_t r = 0; r < R; ++r) {
        for (std::size_t c = 0; c < C; ++c)
            *os << (c ? ", " : "") << m(r, c);
        *os << (r + 1 < R ? "; " : "");
    }
    *os << "]";
}

} // namespace ov

namespace ov::test {

/// The wavelengths from `first` to `last` nm in steps of `step` nm.
inline VectorXf range(float first, float last, float step)
{
    return getRegularWavelengths(first, last, WavelengthInterval(step));
}

/// Expects `call` to throw std::runtime_error whose text is exactly `text`.
template <typename Call> void expectRuntimeError(Call&& call, const std::string& text)
{
    try {
        call();
        ADD_FAILURE() << "no exception, expected \"" << text << "\"";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(e.what(), text);
    }
}

/// Expects every element of `actual` within `tolerance` of `expected`.
template <typename T, std::size_t R, std::size_t C>
void expectNear(const MatrixT<T, R, C>& actual, const MatrixT<T, R, C>& expected, double tolerance)
{
    for (std::size_t r = 0; r < R; ++r)
        for (std::size_t c = 0; c < C; ++c)
            EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << "at (" << r << ", " << c << ")";
}

} // namespace ov::test
