/*
 * Helpers for the layer solver tests: they build small matrices from literals, compare matrices by
 * tolerance or by exact element, and check the contents of a thrown EngineException. The checks
 * report through GoogleTest, except the exact comparison, which returns a bool for the caller to
 * assert on.
 */
#pragma once

#include <miravel/multiflux/layersolver/EngineException.h>
#include <miravel/multiflux/layersolver/MfMatrix.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace MIRAVEL::multiflux::layersolver::test {

/// A matrix from its rows.
inline MfMatrix matrixOf(std::initializer_list<std::initializer_list<double>> rows)
{
    // The first row fixes the width, so no later row may be longer. An empty list gives a 0 x 0
    // matrix.
    const std::size_t cols = rows.size() == 0 ? 0 : rows.begin()->size();
    MfMatrix m(rows.size(), cols);
    std::size_t r = 0;
    for (const auto& row : rows) {
        std::size_t c = 0;
        for (const double value : row) {
            m(r, c++) = value;
        }
        ++r;
    }
    return m;
}

inline MfMatrix rowMatrix(const std::vector<double>& values)
{
    MfMatrix m(1, values.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
        m(0, k) = values[k];
    }
    return m;
}

inline void expectMatrixNear(const MfMatrix& expected, const MfMatrix& actual, double tolerance)
{
    // ASSERT_EQ returns from this helper only: on a shape mismatch no element is read, but the
    // calling test goes on.
    ASSERT_EQ(expected.rows(), actual.rows());
    ASSERT_EQ(expected.cols(), actual.cols());
    for (std::size_t c = 0; c < expected.cols(); ++c) {
        for (std::size_t r = 0; r < expected.rows(); ++r) {
            EXPECT_NEAR(expected(r, c), actual(r, c), tolerance) << "at (" << r << ", " << c << ")";
        }
    }
}

inline bool sameElements(const MfMatrix& a, const MfMatrix& b)
{
    if (a.rows() != b.rows() || a.cols() != b.cols()) {
        return false;
    }
    for (std::size_t k = 0; k < a.rows() * a.cols(); ++k) {
        const double x = a.data()[k];
        const double y = b.data()[k];
        // x != x holds only for NaN, so NaNs in the same place count as equal; 0.0 and -0.0 do
        // too.
        if (!(x == y || (x != x && y != y))) {
            return false;
        }
    }
    return true;
}

/// Runs `call` and checks that it throws EngineException with this kind, message and arguments.
template <typename Call>
void expectEngineException(Call&& call, int kind, const std::string& message,
    const std::vector<std::string>& arguments = {})
{
    try {
        // An exception of another type is not caught below and passes on to the caller.
        call();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    } catch (const EngineException& e) {
        EXPECT_EQ(kind, e.GetKind()) << message;
        EXPECT_EQ(message, e.what());
        EXPECT_EQ(arguments, e.GetArguments()) << message;
    }
}

} // namespace MIRAVEL::multiflux::layersolver::test
