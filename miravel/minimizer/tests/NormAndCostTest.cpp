/*
 * Checks the norms by themselves and then the cost functions that the four minimizers build on
 * them. Constant residuals make the parameter value irrelevant, so the expected costs follow from
 * the listed numbers alone. The least-squares minimizers take the norm over all values, while
 * simplex and Powell reduce a single residual to its magnitude.
 */
#include "TestCostFunctions.h"

#include <miravel/minimizer/DownhillSimplexMinimizer.h>
#include <miravel/minimizer/LevenbergMarquardtMinimizer.h>
#include <miravel/minimizer/Norm.h>
#include <miravel/minimizer/PowellConjugateDirectionsMinimizer.h>
#include <miravel/minimizer/TrustRegionQuasiNewtonMinimizer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace MIRAVEL::minimizer {
namespace {

using test::constantResiduals;

TEST(Norm, SumsAbsoluteValuesOrSquares)
{
    // L1 gives 3 + 4 = 7 and L2 gives sqrt(9 + 16) = 5, so the L2 norm includes the root. No
    // values give 0 in both.
    const double values[] = { 3.0, -4.0 };
    EXPECT_EQ(NormL<1>::evaluate(values, 2), 7.0);
    EXPECT_EQ(NormL<2>::evaluate(values, 2), 5.0);
    EXPECT_EQ(NormL<1>::evaluate(values, 0), 0.0);
    EXPECT_EQ(NormL<2>::evaluate(values, 0), 0.0);
    // The L1 form is the square root of the magnitude, so that squaring it again gives back 9; the
    // L2 form keeps the sign.
    EXPECT_EQ(NormL<1>::leastSquaresForm(-9.0f), 3.0f);
    EXPECT_EQ(NormL<2>::leastSquaresForm(-9.0f), -9.0f);
}

// The mean cost divides by m (L1) or sqrt(m) (L2), m counting values, not residuals.
struct MeanCostCase {
    // Flat list of values, with the values of one residual next to each other.
    std::vector<double> residuals;
    int valuesPerResidual;
    double l1;
    double l2;
};

class LeastSquaresMeanCost : public testing::TestWithParam<MeanCostCase> { };

TEST_P(LeastSquaresMeanCost, DividesByTheValueCount)
{
    const MeanCostCase& c = GetParam();
    auto costFunction = constantResiduals<double>(c.residuals, c.valuesPerResidual);
    NonlinearMinimizerLevenbergMarquardt<double, NormL<1>> l1(
        &costFunction, 1, c.valuesPerResidual, false, nullptr);
    NonlinearMinimizerLevenbergMarquardt<double, NormL<2>> l2(
        &costFunction, 1, c.valuesPerResidual, false, nullptr);
    TrustRegionQuasiNewtonMinimizer<double, NormL<1>> trustL1(
        &costFunction, 1, c.valuesPerResidual, nullptr);
    TrustRegionQuasiNewtonMinimizer<double, NormL<2>> trustL2(
        &costFunction, 1, c.valuesPerResidual, nullptr);
    const double x = 0;
    EXPECT_DOUBLE_EQ(l1.evaluateMeanCost(&x, nullptr), c.l1);
    EXPECT_DOUBLE_EQ(l2.evaluateMeanCost(&x, nullptr), c.l2);
    EXPECT_DOUBLE_EQ(trustL1.evaluateMeanCost(&x, nullptr), c.l1);
    EXPECT_DOUBLE_EQ(trustL2.evaluateMeanCost(&x, nullptr), c.l2);
}

// The second case adds two zeros, which leave the norms at 7 and 5 but raise the value count to 4,
// giving 7 / 4 and 5 / sqrt(4). Dividing by its two residuals instead would give 3.5 and 5 /
// sqrt(2), the results of the first case.
INSTANTIATE_TEST_SUITE_P(Cases, LeastSquaresMeanCost,
    testing::Values(MeanCostCase { { 3, -4 }, 1, 3.5, 5 / std::sqrt(2.0) },
        MeanCostCase { { 3, -4, 0, 0 }, 2, 7.0 / 4, 5.0 / 2 }));

TEST(LeastSquaresCost, LeavesRawResidualsAndDividesByZeroWithoutResiduals)
{
    auto costFunction = constantResiduals<float>({ 4, -9 });
    NonlinearMinimizerLevenbergMarquardt<float, NormL<1>> l1(&costFunction, 1, 1, false, nullptr);
    float out[2] = {};
    const float x = 0;
    // The cost is 4 + 9 = 13, yet the output array keeps 4 and -9: the square roots used for
    // solving must not leak into what callers receive.
    EXPECT_EQ(l1.evaluateCost(&x, out), 13.0f);
    EXPECT_EQ(out[0], 4.0f);
    EXPECT_EQ(out[1], -9.0f);

    // With no values the mean is 0 / 0, which is not finite, so callers have to check for an empty
    // cost function themselves.
    auto empty = constantResiduals<double>({});
    NonlinearMinimizerLevenbergMarquardt<double, NormL<2>> l2(&empty, 1, 1, false, nullptr);
    const double y = 0;
    EXPECT_FALSE(std::isfinite(l2.evaluateMeanCost(&y, nullptr)));
}

template <typename Minimizer> void expectScalarCostBehaviour()
{
    auto costFunction = constantResiduals<double>({ -2.5 });
    Minimizer minimizer(&costFunction, 1, 1, nullptr);
    const double x = 0;
    double out = 0;
    // A plain cost goes through the single-residual call and a mean cost through the bulk call.
    // The counters are compared between the two calls because they keep adding up.
    EXPECT_EQ(minimizer.evaluateCost(&x, &out), 2.5);
    EXPECT_EQ(out, -2.5);
    EXPECT_EQ(costFunction.evaluateResidualCalls, 1);
    EXPECT_EQ(costFunction.evaluateResidualsCalls, 0);
    EXPECT_EQ(minimizer.evaluateMeanCost(&x, nullptr), 2.5);
    EXPECT_EQ(costFunction.evaluateResidualsCalls, 1);

    auto empty = constantResiduals<double>({});
    Minimizer onEmpty(&empty, 1, 1, nullptr);
    // Without residuals the scalar cost is 0, unlike the least-squares mean above.
    EXPECT_EQ(onEmpty.evaluateCost(&x, nullptr), 0.0);
}

// One value has the same magnitude under L1 and L2, so the same expectations hold for both norms.
TEST(ScalarCost, SimplexAndPowellUseOneResidual)
{
    expectScalarCostBehaviour<CDownhillSimplexT<double, NormL<1>>>();
    expectScalarCostBehaviour<CDownhillSimplexT<double, NormL<2>>>();
    expectScalarCostBehaviour<PowellConjugateDirectionsMinimizer<double, NormL<1>>>();
    expectScalarCostBehaviour<PowellConjugateDirectionsMinimizer<double, NormL<2>>>();
}

} // namespace
} // namespace MIRAVEL::minimizer
