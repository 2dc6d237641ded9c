/*
 * Checks linear interpolation, cubic splines and a heap sort that carries indices along. Small
 * helpers wrap the pointer interfaces so that a test can pass vectors and get one value back.
 * Expected values come from straight lines, a known cubic or short lists, and the sort is also run
 * on pseudo-random values from a fixed seed.
 */
#include "CheckCapture.h"

#include <kelvane/Core/Common/Interpolate/CubicSpline.h>
#include <kelvane/Core/Common/Interpolate/HeapSort.h>
#include <kelvane/Core/Common/Interpolate/LinearInterpolate.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace kelvane {
namespace {

double linearAt(const std::vector<double>& x, const std::vector<double>& y, double xq)
{
    // The start value -7 matches no expected result, so a call that leaves the output unwritten is
    // noticed.
    double out = -7.0;
    linearInterpolate(x.data(), y.data(), nullptr, static_cast<int>(x.size()), xq, &out);
    return out;
}

TEST(LinearInterpolate, InterpolatesAndExtendsTheEndIntervals)
{
    const std::vector<double> x = { 0, 1, 2 };
    const std::vector<double> y = { 0, 10, 30 };
    struct Case {
        double at;
        double value;
    };
    // Queries outside the knots extend the nearest interval: at 3 the last slope of 20 gives 30 +
    // 20 = 50, and at -1 the first slope of 10 gives -10.
    for (const Case c : { Case { 1.5, 20 }, Case { -1, -10 }, Case { 3, 50 }, Case { 0, 0 },
             Case { 2, 30 }, Case { 0.25, 2.5 } })
        EXPECT_DOUBLE_EQ(linearAt(x, y, c.at), c.value) << c.at;
}

TEST(LinearInterpolate, ZeroWidthIntervalGivesZeroAndOneKnotFailsItsCheck)
{
    // Both knots lie at 1, so the slope would divide by zero; the result is 0, not one of the two
    // y values.
    EXPECT_EQ(linearAt({ 1, 1 }, { 5, 6 }, 0.5), 0.0);
    EXPECT_EQ(test::failedCheckOf([] { linearAt({ 1 }, { 5 }, 0.5); }), "n >1");
}

// Works in two steps that must keep this order: the second derivatives are computed from the knots
// and end slopes, then used for the evaluation. A slope of 1e30 asks for a natural end, one
// without curvature.
double splineAt(const std::vector<double>& x, const std::vector<double>& y, double slope0,
    double slopeN, double xq)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> second(x.size());
    splineSecondDerivatives(x.data(), y.data(), n, slope0, slopeN, second.data());
    double out = -7.0;
    splineEvaluate(x.data(), y.data(), second.data(), n, xq, &out);
    return out;
}

TEST(CubicSpline, NaturalSplineReproducesAStraightLine)
{
    const std::vector<double> x = { 0, 1, 2.5, 4 };
    const std::vector<double> y = { 0, 2, 5, 8 };
    for (const double at : { 0.3, 1.7, 3.9 })
        EXPECT_NEAR(splineAt(x, y, 1e30, 1e30, at), 2.0 * at, 1e-12) << at;
    // Outside the knots the end knots' line continues, as linear interpolation does.
    EXPECT_DOUBLE_EQ(splineAt(x, y, 1e30, 1e30, 5.0), 10.0);
}

TEST(CubicSpline, ClampedSplineReproducesACubic)
{
    const std::vector<double> x = { -1, 0, 0.5, 2, 3 };
    std::vector<double> y;
    for (const double v : x)
        y.push_back(v * v * v - v);
    // The end slopes 2 and 26 are the derivative 3 * v * v - 1 at -1 and 3. With true slopes at
    // both ends the spline is the cubic itself, even across uneven knots.
    for (const double at : { -0.5, 0.25, 1.0, 2.7 })
        EXPECT_NEAR(splineAt(x, y, 2.0, 26.0, at), at * at * at - at, 1e-9) << at;
}

TEST(CubicSpline, NaturalEndsHaveNoCurvature)
{
    const std::vector<double> x = { 0, 50, 100 };
    const std::vector<double> y = { 0, 35, 100 };
    std::vector<double> second(3);
    splineSecondDerivatives(x.data(), y.data(), 3, 1e30, 1e30, second.data());
    EXPECT_EQ(second[0], 0.0);
    EXPECT_EQ(second[2], 0.0);
    EXPECT_EQ(test::failedCheckOf([&] {
        splineSecondDerivatives(x.data(), y.data(), 1, 1e30, 1e30, second.data());
    }),
        "n >1");
}

TEST(HeapSort, SortsValuesAndCarriesTheirIndices)
{
    double up[] = { 3, 1, 2 };
    int upIndices[] = { 0, 1, 2 };
    heapSortAscending(3, up, upIndices);
    EXPECT_EQ(std::vector<double>(up, up + 3), (std::vector<double> { 1, 2, 3 }));
    // An index tells where the value stood before sorting: 1 came from position 1, 2 from position
    // 2 and 3 from position 0.
    EXPECT_EQ(std::vector<int>(upIndices, upIndices + 3), (std::vector<int> { 1, 2, 0 }));

    double down[] = { 3, 1, 2 };
    int downIndices[] = { 0, 1, 2 };
    heapSortDescending(3, down, downIndices);
    EXPECT_EQ(std::vector<double>(down, down + 3), (std::vector<double> { 3, 2, 1 }));
    EXPECT_EQ(std::vector<int>(downIndices, downIndices + 3), (std::vector<int> { 0, 2, 1 }));
}

TEST(HeapSort, RandomValuesEndSortedWithTheirOwnIndices)
{
    std::mt19937 engine(14);
    // Only 21 different values can occur, so the runs with 64 and 101 values are sure to contain
    // equal ones.
    std::uniform_int_distribution<int> pick(0, 20); // with repeats
    for (const int n : { 2, 7, 64, 101 }) {
        std::vector<double> original(static_cast<std::size_t>(n));
        for (double& v : original)
            v = pick(engine);
        for (const bool ascending : { true, false }) {
            std::vector<double> values = original;
            std::vector<int> indices(values.size());
            for (int i = 0; i < n; ++i)
                indices[i] = i;
            (ascending ? heapSortAscending : heapSortDescending)(n, values.data(), indices.data());
            // Reading backwards turns a descending order into an ascending one, so the same test
            // serves both directions.
            EXPECT_TRUE(ascending ? std::is_sorted(values.begin(), values.end())
                                  : std::is_sorted(values.rbegin(), values.rend()))
                << n;
            // Equal values may come out in either order, so the indices are checked through the
            // values they point to, not against a fixed list.
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(values[i], original[indices[i]]) << n << " position " << i;
            // With repeats, one index could appear twice and still point to a matching value.
            // Sorted, the indices must be 0 to n - 1, each once. This comes last because it
            // destroys their pairing with the values.
            std::sort(indices.begin(), indices.end());
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(indices[i], i);
        }
    }
}

// Counts of 1 and 0 must leave both arrays alone; the index 9 would show if the sort renumbered
// it.
TEST(HeapSort, FewerThanTwoValuesStayAsTheyAre)
{
    double one[] = { 5 };
    int index[] = { 9 };
    heapSortAscending(1, one, index);
    heapSortDescending(0, one, index);
    EXPECT_EQ(one[0], 5.0);
    EXPECT_EQ(index[0], 9);
}

} // namespace
} // namespace kelvane
