/*
 * Follows Powell's method through its line searches, which are what its iteration limit, return
 * value and callback count. Cost functions that record points or count calls reveal where a search
 * went and how many evaluations it took. The callback runs after a line search, so a run without
 * one stays silent.
 */
#include "TestCostFunctions.h"

#include <miravel/minimizer/Norm.h>
#include <miravel/minimizer/PowellConjugateDirectionsMinimizer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MIRAVEL::minimizer {
namespace {

using test::CallableCostFunction;
using test::RecordingCallback;

// A null pointer turns recording off. Otherwise the lambda keeps the pointer, so the vector must
// outlive the returned cost function.
CallableCostFunction<double> recordingBowl(std::vector<std::vector<double>>* points)
{
    return CallableCostFunction<double>(2, 1, 1, [points](const double* x, double* f) {
        if (points)
            points->push_back({ x[0], x[1] });
        f[0] = (x[0] - 1) * (x[0] - 1) + 2 * (x[1] + 0.5) * (x[1] + 0.5);
    });
}

TEST(Powell, NoIterationsEvaluatesOnce)
{
    auto costFunction = recordingBowl(nullptr);
    RecordingCallback<double> callback(2);
    PowellConjugateDirectionsMinimizer<double, NormL<2>> minimizer(&costFunction, 2, 1, &callback);
    double x[] = { 0, 0 };
    double cost = 0, residual = 0;
    EXPECT_EQ(minimizer.minimize(x, &cost, &residual, 1e-9, 0), 0);
    // The start is still evaluated, so cost and residual are valid: 1 + 2 * 0.25 = 1.5. Simplex
    // differs here, as it calls back once even with a limit of 0.
    EXPECT_EQ(costFunction.evaluateResidualsCalls, 1);
    EXPECT_TRUE(callback.calls.empty());
    EXPECT_EQ(cost, 1.5);
    EXPECT_EQ(residual, 1.5);
    EXPECT_EQ(x[0], 0.0);
}

TEST(Powell, OneIterationIsOneLineSearchAlongTheFirstAxis)
{
    std::vector<std::vector<double>> points;
    auto costFunction = recordingBowl(&points);
    RecordingCallback<double> callback(2);
    PowellConjugateDirectionsMinimizer<double, NormL<1>> minimizer(&costFunction, 2, 1, &callback);
    minimizer.setInitialStepSize(7.0, 0.02); // directions of length 0.1
    double x[] = { 0, 0 };
    EXPECT_EQ(minimizer.minimize(x, nullptr, nullptr, 1e-9, 1), 1);
    ASSERT_EQ(callback.calls.size(), 1u);
    EXPECT_EQ(callback.calls[0].iteration, 0);
    ASSERT_GE(points.size(), 2u);
    // Point 0 is the start and point 1 the first trial, one direction length along x0.
    EXPECT_DOUBLE_EQ(points[1][0], 0.1);
    for (const auto& p : points)
        EXPECT_EQ(p[1], 0.0);
    // With x1 held at 0 the line minimum is x0 = 1, where the cost is still 0.5; a second line
    // search would be needed to lower it.
    EXPECT_NEAR(x[0], 1, 1e-6);
}

TEST(Powell, WithoutParametersReturnsAtOnce)
{
    auto costFunction
        = CallableCostFunction<float>(0, 1, 1, [](const double*, double* f) { f[0] = 2; });
    PowellConjugateDirectionsMinimizer<float, NormL<2>> minimizer(&costFunction, 0, 1, nullptr);
    float cost = 0;
    // With zero parameters a null vector is accepted, and the cost is evaluated once so that it
    // can be reported.
    EXPECT_EQ(minimizer.minimize(nullptr, &cost, nullptr, 1e-6f, 100), 0);
    EXPECT_EQ(cost, 2.0f);
    EXPECT_EQ(costFunction.evaluateResidualsCalls, 1);
}

TEST(Powell, CountsEveryLineSearchAndConverges)
{
    // Both squares vanish where x0 = 2 * x1 and x0 + x1 = 1, that is at (2/3, 1/3). The product
    // term couples the parameters, so one search along each axis does not reach the minimum.
    auto costFunction = CallableCostFunction<double>(2, 1, 1, [](const double* x, double* f) {
        const double a = x[0] + x[1] - 1, b = x[0] - 2 * x[1];
        f[0] = a * a + 3 * b * b;
    });
    RecordingCallback<double> callback(2);
    PowellConjugateDirectionsMinimizer<double, NormL<2>> minimizer(&costFunction, 2, 1, &callback);
    double x[] = { 0, 0 };
    const int lines = minimizer.minimize(x, nullptr, nullptr, 1e-12, 1000);
    EXPECT_EQ(static_cast<int>(callback.calls.size()), lines);
    for (int k = 0; k < lines; ++k)
        EXPECT_EQ(callback.calls[k].iteration, k);
    EXPECT_NEAR(x[0], 2.0 / 3, 1e-6);
    EXPECT_NEAR(x[1], 1.0 / 3, 1e-6);
}

TEST(Powell, BrentLimitIsAFifthOfTheIterations)
{
    // A cusp Brent cannot fit a parabola to: every line search uses its whole limit.
    auto costFunction = CallableCostFunction<double>(
        1, 1, 1, [](const double* x, double* f) { f[0] = std::sqrt(std::abs(x[0] - 0.3137)); });
    // Keeps the evaluation count as it stands after the first line search and ignores later ones.
    // It refers to the cost function rather than copying it, since a copy would not see the
    // counter grow.
    struct FirstLine final : IterationCallback<double> {
        explicit FirstLine(const CallableCostFunction<double>& function)
            : cost(function)
        {
        }
        void onIteration(int iteration, double, const double*) override
        {
            if (iteration == 0)
                evaluations = cost.evaluateResidualsCalls;
        }
        const CallableCostFunction<double>& cost;
        int evaluations = 0;
    };
    auto evaluationsOfFirstLine = [&](int maxIterations) {
        // All runs share one cost function, so its counter must restart before each measurement.
        costFunction.evaluateResidualsCalls = 0;
        FirstLine callback(costFunction);
        PowellConjugateDirectionsMinimizer<double, NormL<2>> minimizer(
            &costFunction, 1, 1, &callback);
        double x = 0;
        minimizer.minimize(&x, nullptr, nullptr, 1e-12, maxIterations);
        return callback.evaluations;
    };
    // The limit is max(5, maxIterations / 5) in whole numbers: 100 gives 20, while 24 gives 4 and
    // is raised to 5. Subtracting two runs cancels the evaluations spent before Brent starts,
    // leaving 15.
    EXPECT_EQ(evaluationsOfFirstLine(100) - evaluationsOfFirstLine(24), 20 - 5);
    EXPECT_EQ(evaluationsOfFirstLine(3), evaluationsOfFirstLine(24)); // never below 5
}

} // namespace
} // namespace MIRAVEL::minimizer
