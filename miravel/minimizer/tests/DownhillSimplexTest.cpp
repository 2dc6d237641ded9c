/*
 * Runs the downhill-simplex minimizer on small analytic costs and checks how a run starts, ranks
 * its vertices, counts iterations and stops. The tests build a counting cost function, in two
 * cases with a recording callback, and compare what minimize() returns or writes back into x with
 * values worked out by hand.
 */
#include "TestCostFunctions.h"

#include <miravel/minimizer/DownhillSimplexMinimizer.h>
#include <miravel/minimizer/Norm.h>

#include <gtest/gtest.h>

#include <vector>

namespace MIRAVEL::minimizer {
namespace {

using test::CallableCostFunction;
using test::RecordingCallback;

// The cost is 0 at its minimum (1, -0.5) and 1.5 at the start (0, 0) used below.
CallableCostFunction<double> bowl()
{
    return CallableCostFunction<double>(2, 1, 1, [](const double* x, double* f) {
        f[0] = (x[0] - 1) * (x[0] - 1) + 2 * (x[1] + 0.5) * (x[1] + 0.5);
    });
}

TEST(DownhillSimplex, NoIterationsReturnsTheBestInitialVertex)
{
    auto costFunction = bowl();
    RecordingCallback<double> callback(2);
    CDownhillSimplexT<double, NormL<2>> minimizer(&costFunction, 2, 1, &callback);
    double x[] = { 0, 0 };
    double cost = 0, residual = 0;
    EXPECT_EQ(minimizer.minimize(x, &cost, &residual, 1e-9, 0), 0);
    // Two parameters need three vertices, evaluated once each, and reporting the result costs no
    // further call. The vertex costs are 1.5, 1.31 and 1.72.
    EXPECT_EQ(costFunction.evaluateResidualsCalls, 3);
    ASSERT_EQ(callback.calls.size(), 1u);
    EXPECT_EQ(callback.calls[0].iteration, 0);
    // Vertex 1 = (0.1, 0) is the best of (0, 0), (0.1, 0), (0, 0.1).
    EXPECT_EQ(x[0], 0.1);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_DOUBLE_EQ(cost, 0.81 + 0.5);
    EXPECT_EQ(residual, cost);
}

TEST(DownhillSimplex, TiesRankTheLastVertexBest)
{
    auto costFunction
        = CallableCostFunction<float>(2, 1, 1, [](const double*, double* f) { f[0] = 3; });
    CDownhillSimplexT<float, NormL<1>> minimizer(&costFunction, 2, 1, nullptr);
    minimizer.setInitialStepSize(100.0f, 0.5f);
    float x[] = { 1, 1 };
    // All vertices cost 3, so there is no spread to reduce and the run ends with 0 iterations. The
    // 1.5 in x[1] is 1 + 0.5, the vertex displaced along the second axis.
    EXPECT_EQ(minimizer.minimize(x, nullptr, nullptr, 1e-6f, 100), 0);
    EXPECT_EQ(x[0], 1.0f);
    EXPECT_EQ(x[1], 1.5f);
}

TEST(DownhillSimplex, CallsBackBeforeEveryStopTestAndConverges)
{
    auto costFunction = bowl();
    RecordingCallback<double> callback(2);
    CDownhillSimplexT<double, NormL<1>> minimizer(&costFunction, 2, 1, &callback);
    double x[] = { 0, 0 };
    const int iterations = minimizer.minimize(x, nullptr, nullptr, 1e-14, 10000);
    // The pass whose stop test succeeds also calls back but does not count as an iteration, hence
    // the extra call.
    EXPECT_EQ(static_cast<int>(callback.calls.size()), iterations + 1);
    EXPECT_NEAR(x[0], 1, 1e-6);
    EXPECT_NEAR(x[1], -0.5, 1e-6);
}

TEST(DownhillSimplex, NonPositiveToleranceRunsToTheLimit)
{
    auto costFunction = bowl();
    CDownhillSimplexT<double, NormL<2>> minimizer(&costFunction, 2, 1, nullptr);
    double x[] = { 0, 0 };
    EXPECT_EQ(minimizer.minimize(x, nullptr, nullptr, 0.0, 50), 50);
}

TEST(DownhillSimplex, OneParameter)
{
    auto costFunction = CallableCostFunction<double>(
        1, 1, 1, [](const double* x, double* f) { f[0] = (x[0] - 2) * (x[0] - 2); });
    CDownhillSimplexT<double, NormL<2>> minimizer(&costFunction, 1, 1, nullptr);
    double x = 0;
    minimizer.minimize(&x, nullptr, nullptr, 1e-14, 1000);
    EXPECT_NEAR(x, 2, 1e-6);
}

} // namespace
} // namespace MIRAVEL::minimizer
