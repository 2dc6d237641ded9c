/*
 * Checks Levenberg-Marquardt at two levels: the functor, which turns parameters into transformed
 * residuals and a forward-difference Jacobian, and the minimizer, which steps with them and
 * reports through a callback. Counting cost functions tie the returned evaluation count to the
 * calls really made. The step number belongs to the minimizer and carries over from one minimize()
 * call to the next.
 */
#include "TestCostFunctions.h"

#include <miravel/minimizer/LevenbergMarquardtMinimizer.h>
#include <miravel/minimizer/Norm.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MIRAVEL::minimizer {
namespace {

using test::CallableCostFunction;
using test::RecordingCallback;

TEST(LevenbergMarquardt, RefusedInputLeavesEverythingAndReportsTheStartCost)
{
    struct Case {
        int numResidualValues;
        int maxIterations;
        float tolerance;
    };
    // One reason for refusal per case: 2 values for 3 parameters, no iterations allowed, and a
    // negative tolerance.
    for (Case c : { Case { 2, 10, 1e-6f }, Case { 4, 0, 1e-6f }, Case { 4, 10, -1.0f } }) {
        CallableCostFunction<float> costFunction(
            3, c.numResidualValues, 1, [&](const double* x, double* f) {
                // The index wraps so that the fourth value reuses x[0]. With x at 3 each value is
                // 2, which makes the L2 cost sqrt(4 * n): 4 for four values.
                for (int i = 0; i < c.numResidualValues; ++i)
                    f[i] = x[i % 3] - 1;
            });
        RecordingCallback<float> callback(3);
        NonlinearMinimizerLevenbergMarquardt<float, NormL<2>> minimizer(
            &costFunction, 3, 1, false, &callback);
        float x[] = { 3, 3, 3 };
        float cost = 0;
        EXPECT_EQ(minimizer.minimize(x, &cost, nullptr, c.tolerance, c.maxIterations), 0);
        EXPECT_EQ(x[0], 3.0f);
        EXPECT_EQ(x[2], 3.0f);
        EXPECT_FLOAT_EQ(cost, std::sqrt(4.0f * c.numResidualValues));
        EXPECT_TRUE(callback.calls.empty());
        EXPECT_EQ(minimizer.iterationCount(), 0);
    }
}

// The solver minimizes a sum of squares, so the L1 norm is fed in as square roots of magnitudes: 4
// and -9 become 2 and 3, whose squares add up to 4 + 9 = 13. The L2 form passes the values on with
// their signs.
TEST(LevenbergMarquardt, FunctorHandsOnLeastSquaresForms)
{
    CallableCostFunction<double> costFunction(1, 2, 1, [](const double*, double* f) {
        f[0] = 4;
        f[1] = -9;
    });
    LevenbergMarquardtNS<double>::Vector x(1), out(2);
    x[0] = 0;
    using Functor = LevenbergMarquardtNS<double>;
    Functor rootForm(&costFunction, 1, 1, nullptr, &NormL<1>::leastSquaresForm<double>);
    Functor plain(&costFunction, 1, 1, nullptr, &NormL<2>::leastSquaresForm<double>);
    rootForm(x, out);
    EXPECT_EQ(out[0], 2.0);
    EXPECT_EQ(out[1], 3.0);
    plain(x, out);
    EXPECT_EQ(out[0], 4.0);
    EXPECT_EQ(out[1], -9.0);
}

/// The forward-difference steps: relative eps * |x|, eps itself at 0.
TEST(LevenbergMarquardt, JacobianStepsFollowTheEpsilon)
{
    // Both coordinates are stored per evaluation, so entries 0-1 are the base point, 2-3 the point
    // with x0 moved and 4-5 the point with x1 moved.
    std::vector<double> seen;
    CallableCostFunction<float> costFunction(2, 2, 1, [&](const double* x, double* f) {
        seen.push_back(x[0]);
        seen.push_back(x[1]);
        f[0] = x[0];
        f[1] = x[1];
    });
    // Deriving lets the test set the epsilon directly, without going through a minimize() call.
    struct Functor : LevenbergMarquardtNS<float> {
        using LevenbergMarquardtNS<float>::LevenbergMarquardtNS;
        void setEpsilon(float value) { m_finiteDifferenceEpsilon = value; }
    };
    Functor functor(&costFunction, 2, 1, nullptr, &NormL<2>::leastSquaresForm<float>);
    LevenbergMarquardtNS<float>::Vector x(2);
    x << 0.0f, 1000.0f;
    LevenbergMarquardtNS<float>::Jacobian jacobian(2, 2);

    // One evaluation at the base point plus one per parameter gives 3, and 3 x 2 recorded
    // coordinates give the 6 entries checked next.
    EXPECT_EQ(functor.df(x, jacobian), 3);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_FLOAT_EQ(static_cast<float>(seen[2]), 3.4526698e-4f); // x0 = 0: h = eps
    EXPECT_NEAR(seen[5] - 1000.0, 1000.0 * 3.4526698e-4, 1e-4); // within the float spacing at 1000

    // The stored epsilon is squared because the step uses its square root, with the square root of
    // the float machine epsilon as floor. A tolerance of 0.01 stores 1e-4 and moves x1 = 1000 by
    // 10; 1e-12 falls below the floor and moves it by about 0.345.
    for (auto [tolerance, relative] : { std::pair { 0.01f, 0.01f }, { 1e-12f, 3.4526698e-4f } }) {
        seen.clear();
        functor.setEpsilon(tolerance * tolerance);
        functor.df(x, jacobian);
        EXPECT_NEAR(seen[5] - 1000.0, 1000.0 * relative, 1000.0 * relative * 1e-3) << tolerance;
    }
}

TEST(LevenbergMarquardt, CallbackCountsStepsAcrossCalls)
{
    CallableCostFunction<double> costFunction(2, 2, 1, [](const double* x, double* f) {
        f[0] = 10 * (x[1] - x[0] * x[0]);
        f[1] = 1 - x[0];
    });
    RecordingCallback<double> callback(2);
    NonlinearMinimizerLevenbergMarquardt<double, NormL<2>> minimizer(
        &costFunction, 2, 1, false, &callback);
    double x[] = { -1.2, 1.0 };
    const int evaluations = minimizer.minimize(x, nullptr, nullptr, 1e-15, 1000);
    const int steps = static_cast<int>(callback.calls.size());
    ASSERT_GT(steps, 0);
    for (int k = 0; k < steps; ++k) {
        EXPECT_EQ(callback.calls[k].iteration, k);
        // The callback receives -1 in place of a cost, so a listener cannot read progress from
        // that argument.
        EXPECT_EQ(callback.calls[k].cost, -1.0);
    }
    EXPECT_EQ(callback.calls[0].parameters, (std::vector<double> { -1.2, 1.0 }));
    // 1 start evaluation, 3 per Jacobian, at least one trial per step.
    EXPECT_GE(evaluations, 1 + 4 * steps);
    // The return value counts evaluations, not steps, and includes those spent on finite
    // differences.
    EXPECT_EQ(evaluations, costFunction.evaluateResidualsCalls);

    // The same start on the same minimizer repeats the same number of steps, but numbering goes on
    // from the first run: its first callback carries the number steps, not 0.
    double y[] = { -1.2, 1.0 };
    minimizer.minimize(y, nullptr, nullptr, 1e-15, 1000);
    ASSERT_EQ(static_cast<int>(callback.calls.size()), 2 * steps);
    EXPECT_EQ(callback.calls[steps].iteration, steps);
    EXPECT_EQ(minimizer.iterationCount(), 2 * steps);
}

TEST(LevenbergMarquardt, ReportsRawResidualsAtTheResult)
{
    // The two values are equal in size and opposite in sign, so the L1 cost is 2 * |x - 4|. A
    // residual reported as a square root or without its sign would fail the last two checks.
    CallableCostFunction<double> costFunction(1, 2, 1, [](const double* x, double* f) {
        f[0] = x[0] - 4;
        f[1] = -(x[0] - 4);
    });
    NonlinearMinimizerLevenbergMarquardt<double, NormL<1>> minimizer(
        &costFunction, 1, 1, false, nullptr);
    double x = 1;
    double cost = -1;
    double residuals[2];
    minimizer.minimize(&x, &cost, residuals, 1e-12, 200);
    EXPECT_NEAR(x, 4, 1e-6);
    EXPECT_NEAR(cost, 0, 1e-6);
    EXPECT_DOUBLE_EQ(residuals[0], x - 4);
    EXPECT_DOUBLE_EQ(residuals[1], 4 - x);
}

} // namespace
} // namespace MIRAVEL::minimizer
