/*
 * Checks the trust-region quasi-Newton minimizer on cost functions small enough to follow by hand.
 * Tests cap the iterations at a few and then read the path from a RecordingCallback, the work done
 * from the evaluation counters or the probed points from the lambda. The callback runs at the
 * start of an iteration, before the gradient test, so entry k holds the point reached after k
 * steps. The norm is a template argument and also decides how the cost is reported.
 */
#include "TestCostFunctions.h"

#include <miravel/minimizer/Norm.h>
#include <miravel/minimizer/TrustRegionQuasiNewtonMinimizer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MIRAVEL::minimizer {
namespace {

using test::CallableCostFunction;
using test::RecordingCallback;

/// Residuals x - target, one per parameter.
template <typename T> CallableCostFunction<T> offsets(std::vector<double> target)
{
    const int n = static_cast<int>(target.size());
    return CallableCostFunction<T>(n, n, 1, [target, n](const double* x, double* f) {
        for (int i = 0; i < n; ++i)
            f[i] = x[i] - target[i];
    });
}

TEST(TrustRegion, NoIterationsStillEvaluatesTheStart)
{
    auto costFunction = offsets<double>({ 0, 0 });
    RecordingCallback<double> callback(2);
    TrustRegionQuasiNewtonMinimizer<double, NormL<2>> minimizer(&costFunction, 2, 1, &callback);
    double x[] = { 3, 4 };
    double cost = 0;
    double residuals[2] = {};
    // An iteration limit of 0 still yields cost and residuals at the unchanged start. The L2 norm
    // of (3, 4) is 5, and the reported cost is the root of that, about 2.236.
    EXPECT_EQ(minimizer.minimize(x, &cost, residuals, 1e-9, 0), 0);
    EXPECT_EQ(x[0], 3.0);
    EXPECT_DOUBLE_EQ(cost, std::sqrt(5.0)); // an L2 member reports the root of its norm
    EXPECT_EQ(residuals[1], 4.0);
    EXPECT_TRUE(callback.calls.empty());
    EXPECT_EQ(costFunction.evaluateResidualsCalls, 1 + 2 + 1); // cost, gradient, residuals
}

TEST(TrustRegion, SmallGradientStopsAtIterationZero)
{
    auto costFunction = offsets<double>({ 1 });
    RecordingCallback<double> callback(1);
    TrustRegionQuasiNewtonMinimizer<double, NormL<1>> minimizer(&costFunction, 1, 1, &callback);
    double x = 1;
    // The start is already the minimum of |x - 1|, but a forward difference sees slope 1 there.
    // The run stops only because the tolerance 2 exceeds that slope.
    EXPECT_EQ(minimizer.minimize(&x, nullptr, nullptr, 2.0, 100), 0);
    ASSERT_EQ(callback.calls.size(), 1u);
    EXPECT_EQ(callback.calls[0].iteration, 0);
    EXPECT_EQ(x, 1.0);
}

TEST(TrustRegion, FirstStepIsClippedSteepestDescent)
{
    auto costFunction = offsets<double>({ 0, 0 });
    RecordingCallback<double> callback(2);
    TrustRegionQuasiNewtonMinimizer<double, NormL<1>> minimizer(&costFunction, 2, 1, &callback);
    double x[] = { 3, 4 };
    // Two iterations are needed to see one step: the first records the start and moves, the second
    // records the new point, about (2.9646, 3.9646).
    minimizer.minimize(x, nullptr, nullptr, 1e-12, 2);
    ASSERT_EQ(callback.calls.size(), 2u);
    // L1 gradient (1, 1): the trial moves 0.05 along -(1, 1)/sqrt(2) and is accepted.
    EXPECT_NEAR(callback.calls[1].parameters[0], 3 - 0.05 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(callback.calls[1].parameters[1], 4 - 0.05 / std::sqrt(2.0), 1e-6);
}

TEST(TrustRegion, ReportsCostPerNormAndFindsTheMinimum)
{
    auto costFunction = offsets<double>({ 1, -2 });
    TrustRegionQuasiNewtonMinimizer<double, NormL<2>> l2(&costFunction, 2, 1, nullptr);
    double x[] = { 0, 0 };
    double cost = 0;
    l2.minimize(x, &cost, nullptr, 1e-10, 500);
    EXPECT_NEAR(x[0], 1, 1e-4);
    EXPECT_NEAR(x[1], -2, 1e-4);

    // A constant residual of 4 isolates the reporting: the L2 norm is 4 and its root 2 is
    // reported, while L1 reports 4 itself.
    auto constant
        = CallableCostFunction<double>(1, 1, 1, [](const double*, double* f) { f[0] = 4; });
    TrustRegionQuasiNewtonMinimizer<double, NormL<2>> rootReported(&constant, 1, 1, nullptr);
    TrustRegionQuasiNewtonMinimizer<double, NormL<1>> plainReported(&constant, 1, 1, nullptr);
    double y = 0;
    rootReported.minimize(&y, &cost, nullptr, 1e-9, 5);
    EXPECT_EQ(cost, 2.0);
    plainReported.minimize(&y, &cost, nullptr, 1e-9, 5);
    EXPECT_EQ(cost, 4.0);
}

TEST(TrustRegion, WithoutParametersEndsAtTheGradientTest)
{
    auto costFunction
        = CallableCostFunction<float>(0, 1, 1, [](const double*, double* f) { f[0] = 1; });
    RecordingCallback<float> callback(0);
    TrustRegionQuasiNewtonMinimizer<float, NormL<1>> minimizer(&costFunction, 0, 1, &callback);
    float cost = 0;
    // With no parameters the gradient is empty and its length 0, which has to pass the test even
    // at tolerance 0. The null x is acceptable because there is nothing to read.
    EXPECT_EQ(minimizer.minimize(nullptr, &cost, nullptr, 0.0f, 10), 0);
    EXPECT_EQ(callback.calls.size(), 1u);
    EXPECT_EQ(cost, 1.0f);
}

TEST(TrustRegion, ProbeStepGrowsUntilItChangesTheParameter)
{
    std::vector<double> probes;
    CallableCostFunction<float> costFunction(1, 1, 1, [&](const double* x, double* f) {
        probes.push_back(x[0]);
        f[0] = x[0];
    });
    TrustRegionQuasiNewtonMinimizer<float, NormL<1>> minimizer(&costFunction, 1, 1, nullptr);
    float x = 1000;
    // One evaluation at the start and one probe are expected, so the step must grow without
    // evaluating the cost on the way.
    minimizer.minimize(&x, nullptr, nullptr, 1e-3f, 0);
    ASSERT_EQ(probes.size(), 2u);
    // Neighbouring floats near 1000 are 2^-14 = 6.103515625e-05 apart, so this is the smallest
    // change x can show.
    EXPECT_EQ(probes[1] - 1000.0, 6.103515625e-05);

    // A zero first step would double forever: it starts from the smallest normal value.
    probes.clear();
    // This sets the first probe step, apart from the tolerance given to minimize(). Doubling from
    // 2^-126 first alters 1.0f at 2^-23, because 1 + 2^-24 rounds back to 1.
    minimizer.setTolerance(0.0f);
    x = 1;
    minimizer.minimize(&x, nullptr, nullptr, 1e-3f, 0);
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_GT(probes[1], 1.0);
}

TEST(TrustRegion, NonFiniteUpdateEndsWithTheLastGoodPoint)
{
    // A cost flat in x makes y.s = 0 and the inverse update infinite.
    CallableCostFunction<double> costFunction(
        1, 1, 1, [](const double* x, double* f) { f[0] = x[0] < 0.9 ? 1.0 - x[0] : 0.1; });
    TrustRegionQuasiNewtonMinimizer<double, NormL<1>> minimizer(&costFunction, 1, 1, nullptr);
    double x = 0.0;
    const int iterations = minimizer.minimize(&x, nullptr, nullptr, 0.0, 1000);
    // Fewer than 1000 iterations shows that the run ended early, and a finite x that the broken
    // step was never stored in it.
    EXPECT_LT(iterations, 1000);
    EXPECT_TRUE(std::isfinite(x));
}

TEST(TrustRegion, RejectedTrialKeepsTheUpdateAndQuartersTheRadius)
{
    // |x| from 0.01: the first step (-0.05, the initial radius) overshoots to -0.04 and is
    // rejected; the BFGS update from it (H = 0.025, B = 40) still shapes the next step, which
    // the radius 0.0125 = 0.05 / 4 clips.
    CallableCostFunction<double> costFunction(
        1, 1, 1, [](const double* x, double* f) { f[0] = std::abs(x[0]); });
    RecordingCallback<double> callback(1);
    TrustRegionQuasiNewtonMinimizer<double, NormL<1>> minimizer(&costFunction, 1, 1, &callback);
    double x = 0.01;
    minimizer.minimize(&x, nullptr, nullptr, 1e-12, 3);
    ASSERT_EQ(callback.calls.size(), 3u);
    EXPECT_EQ(callback.calls[1].parameters[0], 0.01);
    // Without the clip the step would be H times the gradient, 0.025, leading to -0.015, farther
    // from 0 than the start. Clipped to 0.0125 it reaches -0.0025, which lowers the cost and is
    // accepted.
    EXPECT_NEAR(callback.calls[2].parameters[0], 0.01 - 0.0125, 1e-9);
}

} // namespace
} // namespace MIRAVEL::minimizer
