// Published test problems (Moré, Garbow, Hillstrom 1981; NIST StRD Misra1a) through every
// minimizer in the settings the program uses them with, and through MINPACK's own lmdif.
#include "PublishedProblems.h"
#include "TestCostFunctions.h"

#include <miravel/minimizer/MinimizerFactory.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#ifdef MIRAVEL_TEST_WITH_CMINPACK
#include <cminpack.h>
#endif

namespace MIRAVEL::minimizer {
namespace {

using test::CallableCostFunction;
using test::PublishedProblem;
using test::publishedProblem;
using test::RecordingCallback;

/// What a run reaches: the sum of squares F at the result, or the result itself.
struct Expectation {
    // Serves both as the key for publishedProblem() and as the suffix of the test name, so it may
    // hold only letters, digits and underscores, which is what GoogleTest accepts there.
    const char* problem;
    // Zero makes the checks use an absolute bound, since a bound relative to zero would allow no
    // error.
    double sumOfSquares; ///< published minimum of F
    std::optional<std::vector<double>> x; ///< published minimizer, where the run must reach it
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Expectation; without it a failing parameter is printed as raw bytes.
void PrintTo(const Expectation& e, std::ostream* os)
{
    *os << e.problem;
}

// The result is held in double whatever T the minimizer works in, so the same published values and
// checks serve float and double runs.
template <typename T> struct Run {
    std::vector<double> x;
    double sumOfSquares;
    // The return value of minimize(). For Levenberg-Marquardt the lmdif comparison treats it as a
    // number of residual evaluations, not of iterations.
    int count;
    // The number of onIteration() calls.
    int steps;
};

/// Runs `kind` on the problem's residuals (or on a transform of them) from its start point.
template <typename T>
Run<T> runMinimizer(const PublishedProblem& p, int norm, int kind, T tolerance, int maxIterations,
    std::function<void(const double*, double*)> residuals, int numResiduals)
{
    // The minimizer receives raw pointers to the cost function and the callback, so both are
    // declared before it and destroyed after it.
    CallableCostFunction<T> costFunction(p.n, numResiduals, 1, std::move(residuals));
    RecordingCallback<T> callback(p.n);
    auto minimizer = createMinimizer<T>(norm, &costFunction, p.n, 1, false, &callback, kind);
    // A copy converted to T: minimize() overwrites its argument, and the problem is a shared
    // constant.
    std::vector<T> x(p.start.begin(), p.start.end());
    const int count = minimizer->minimize(x.data(), nullptr, nullptr, tolerance, maxIterations);
    std::vector<double> result(x.begin(), x.end());
    // F is recomputed in double from the returned x, because the cost a minimizer reports depends
    // on its norm and can be a root of the sum.
    return { result, p.sumOfSquares(result.data()), count,
        static_cast<int>(callback.calls.size()) };
}

template <typename T>
Run<T> runLeastSquares(
    const PublishedProblem& p, int norm, int kind, T tolerance, int maxIterations)
{
    return runMinimizer<T>(p, norm, kind, tolerance, maxIterations, p.residuals, p.m);
}

/// The cost F itself as one residual value, for the scalar minimizers.
template <typename T>
Run<T> runScalar(const PublishedProblem& p, int kind, T tolerance, int maxIterations)
{
    // The lambda fills one value, hence the residual count of 1. F is never negative, so shrinking
    // this single residual is the same as minimizing F. Capturing p by reference works because the
    // cost function does not outlive the call.
    return runMinimizer<T>(
        p, 2, kind, tolerance, maxIterations,
        [&p](const double* x, double* f) { f[0] = p.sumOfSquares(x); }, 1);
}

// The tolerance on x is absolute for components up to 1 and relative above: with absoluteX = 1e-6,
// the 10 in Box3D may be off by 1e-5 and a 0 by 1e-6.
void expectReached(const Expectation& e, const std::vector<double>& x, double sumOfSquares,
    double relative, double absoluteX)
{
    if (e.x) {
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_NEAR(x[i], (*e.x)[i], absoluteX * std::max(1.0, std::abs((*e.x)[i])))
                << "component " << i;
    }
    // For a nonzero minimum the bound scales with F: relative = 1e-5 lets 48.9842 differ by about
    // 4.9e-4, in keeping with the six digits of the published values.
    if (e.sumOfSquares == 0)
        EXPECT_LT(sumOfSquares, 1e-12);
    else
        EXPECT_NEAR(sumOfSquares, e.sumOfSquares, relative * e.sumOfSquares);
}

// --- Levenberg-Marquardt, double, L2 ---------------------------------------------------

const Expectation levenbergMarquardtCases[] = {
    { "Rosenbrock", 0, std::vector<double> { 1, 1 } },
    { "Beale", 0, std::vector<double> { 3, 0.5 } },
    { "HelicalValley", 0, std::vector<double> { 1, 0, 0 } },
    { "Box3D", 0, std::vector<double> { 1, 10, 1 } },
    { "Wood", 0, std::vector<double> { 1, 1, 1, 1 } },
    { "FreudensteinRoth", 48.9842, std::nullopt },
    { "JennrichSampson", 124.362, std::nullopt },
    { "Bard", 8.21487e-3, std::nullopt },
    { "KowalikOsborne", 3.07505e-4, std::nullopt },
};

// The parametrized tests register under the prefix "Problems/", so the plain TEST that reuses this
// name forms a suite of its own.
class LevenbergMarquardtDouble : public testing::TestWithParam<Expectation> { };

TEST_P(LevenbergMarquardtDouble, ReachesThePublishedMinimum)
{
    const Expectation& e = GetParam();
    // Norm 2 and kind 1 select Levenberg-Marquardt on the raw residuals, with tolerance 1e-15 and
    // at most 1000 iterations.
    const auto run = runLeastSquares<double>(publishedProblem(e.problem), 2, 1, 1e-15, 1000);
    expectReached(e, run.x, run.sumOfSquares, 1e-5, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Problems, LevenbergMarquardtDouble,
    testing::ValuesIn(levenbergMarquardtCases),
    [](const auto& testInfo) { return std::string(testInfo.param.problem); });

// Calls the factory directly instead of runLeastSquares(), which passes no cost pointer and so
// could not check the cost that the minimizer itself reports.
TEST(LevenbergMarquardtDouble, Misra1aMatchesTheCertifiedValues)
{
    const PublishedProblem& p = publishedProblem("Misra1a");
    CallableCostFunction<double> costFunction(p.n, p.m, 1, p.residuals);
    auto minimizer = createMinimizer<double>(2, &costFunction, p.n, 1, false, nullptr, 1);
    double b[] = { 500, 1e-4 };
    double finalCost = 0;
    minimizer->minimize(b, &finalCost, nullptr, 1e-15, 1000);
    // The two parameters differ by a factor of more than 10^5, so each gets a relative bound:
    // about 2.4e-6 for b[0] and 5.5e-12 for b[1].
    EXPECT_NEAR(b[0], 2.3894212918e+02, 1e-8 * 2.3894212918e+02);
    EXPECT_NEAR(b[1], 5.5015643181e-04, 1e-8 * 5.5015643181e-04);
    // The reported cost is the root of the residual sum of squares, not the sum:
    // sqrt(0.12455138894) = 0.35291839.
    EXPECT_NEAR(finalCost, std::sqrt(1.2455138894e-01), 1e-8);
    EXPECT_NEAR(finalCost, 0.35291839, 1e-8);
}

// --- the same problems through MINPACK's lmdif ------------------------------------------

#ifdef MIRAVEL_TEST_WITH_CMINPACK
struct LmdifRun {
    std::vector<double> x;
    int nfev;
    // Forward-difference Jacobians built; each costs n of the calls that nfev includes.
    int jacobians;
};

LmdifRun runLmdif(const PublishedProblem& p, double tolerance, int maxIterations)
{
    // lmdif takes a plain function pointer, so the callback cannot capture anything; its state
    // travels through the void pointer instead.
    struct Context {
        const PublishedProblem* problem;
        int jacobianCalls;
    } context { &p, 0 };
    auto function = [](void* data, int, int, const double* x, double* f, int flag) -> int {
        auto* c = static_cast<Context*>(data);
        // lmdif passes flag 2 when it evaluates a column of the forward-difference Jacobian, and 1
        // for an ordinary evaluation. The residuals are needed in both cases.
        if (flag == 2)
            ++c->jacobianCalls;
        c->problem->residuals(x, f);
        return 0;
    };
    const int m = p.m, n = p.n;
    std::vector<double> x = p.start, fvec(m), fjac(m * n), diag(n), qtf(n), wa1(n), wa2(n), wa3(n),
                        wa4(m);
    std::vector<int> ipvt(n);
    int nfev = 0;
    // The tolerance is applied to the reduction of F, sqrt(epsilon) to the step, and 0 to the
    // gradient. The limit counts evaluations, so maxIterations is scaled by n for a Jacobian plus
    // one trial: 3000 for n = 2 and 1000 iterations. Mode 1 lets lmdif scale the variables itself,
    // and the 0 after the factor 100 turns off its progress calls.
    lmdif(function, &context, m, n, x.data(), fvec.data(), tolerance,
        std::sqrt(std::numeric_limits<double>::epsilon()), 0.0, (n + 1) * maxIterations, 0.0,
        diag.data(), 1, 100.0, 0, &nfev, fjac.data(), m, ipvt.data(), qtf.data(), wa1.data(),
        wa2.data(), wa3.data(), wa4.data());
    // Each Jacobian makes exactly n flagged calls, so the division leaves no remainder.
    return { x, nfev, context.jacobianCalls / n };
}

class LevenbergMarquardtAgainstLmdif : public testing::TestWithParam<Expectation> { };

// Agreement in x is required for every problem, but the evaluation counts are compared only when
// both runs took equally many steps, since rounding may send them along different paths.
TEST_P(LevenbergMarquardtAgainstLmdif, SameResultAndOneMoreEvaluationPerStep)
{
    const PublishedProblem& p = publishedProblem(GetParam().problem);
    const auto ours = runLeastSquares<double>(p, 2, 1, 1e-15, 1000);
    const auto peer = runLmdif(p, 1e-15, 1000);
    for (int i = 0; i < p.n; ++i)
        EXPECT_NEAR(ours.x[i], peer.x[i], 1e-6 * std::max(1.0, std::abs(peer.x[i])))
            << "component " << i;
    // lmdif reuses f(x) for its Jacobian; ours evaluates it afresh once per step.
    if (ours.steps == peer.jacobians) {
        EXPECT_EQ(ours.count, peer.nfev + ours.steps);
    }
}

INSTANTIATE_TEST_SUITE_P(Problems, LevenbergMarquardtAgainstLmdif,
    testing::ValuesIn(levenbergMarquardtCases),
    [](const auto& testInfo) { return std::string(testInfo.param.problem); });

// Pins the counts on one problem, so the comparison of evaluations cannot be skipped here: 54
// evaluations plus one more for each of 16 steps gives 70.
TEST(LevenbergMarquardtAgainstLmdif, RosenbrockTakesTheSameSteps)
{
    const PublishedProblem& p = publishedProblem("Rosenbrock");
    const auto ours = runLeastSquares<double>(p, 2, 1, 1e-15, 1000);
    const auto peer = runLmdif(p, 1e-15, 1000);
    EXPECT_EQ(ours.steps, peer.jacobians);
    EXPECT_EQ(ours.count, peer.nfev + ours.steps);
    EXPECT_EQ(ours.count, 70);
    EXPECT_EQ(peer.nfev, 54);
}
#endif

// --- Levenberg-Marquardt, float: the Gaussian-lobe setting ------------------------------

TEST(LevenbergMarquardtFloat, ReachesThePublishedMinimaInSinglePrecision)
{
    // Only the minimizer's arithmetic is in float; the residuals and the final F are computed in
    // double, which is why a relative bound of 1e-5 can still be asked for.
    for (const char* name : { "Bard", "KowalikOsborne" }) {
        const PublishedProblem& p = publishedProblem(name);
        const auto run = runLeastSquares<float>(p, 2, 1, 1e-8f, 400);
        const double expected = std::string(name) == "Bard" ? 8.21487e-3 : 3.07505e-4;
        EXPECT_NEAR(run.sumOfSquares, expected, 1e-5 * expected) << name;
    }
    // The minimum of Box3D is zero, which leaves nothing to scale a relative bound by, so the
    // parameters are checked instead.
    const auto box = runLeastSquares<float>(publishedProblem("Box3D"), 2, 1, 1e-8f, 400);
    EXPECT_NEAR(box.x[0], 1, 1e-3);
    EXPECT_NEAR(box.x[1], 10, 1e-3);
    EXPECT_NEAR(box.x[2], 1, 1e-3);
}

// --- trust region, double: the rendering-matrix setting ----------------------------------

class TrustRegionL1 : public testing::TestWithParam<Expectation> { };

TEST_P(TrustRegionL1, ReachesThePublishedMinimumOverSquaredResiduals)
{
    const Expectation& e = GetParam();
    const PublishedProblem& p = publishedProblem(e.problem);
    // The L1 norm of the values f_i^2 is F itself.
    const auto run = runMinimizer<double>(
        p, 1, 2, 1e-9, 1000,
        [&p](const double* x, double* out) {
            // Squares in place after the residuals are written: values 3 and -4 become 9 and 16,
            // whose L1 norm 25 is F.
            p.residuals(x, out);
            for (int i = 0; i < p.m; ++i)
                out[i] *= out[i];
        },
        p.m);
    // The bound for a zero minimum is 1e-7 here, looser than the 1e-12 in expectReached(), and x
    // is held only to 1e-3.
    if (e.sumOfSquares == 0)
        EXPECT_LT(run.sumOfSquares, 1e-7);
    else
        EXPECT_NEAR(run.sumOfSquares, e.sumOfSquares, 1e-5 * e.sumOfSquares);
    if (e.x) {
        for (int i = 0; i < p.n; ++i)
            EXPECT_NEAR(run.x[i], (*e.x)[i], 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Problems, TrustRegionL1,
    testing::Values(Expectation { "Beale", 0, std::vector<double> { 3, 0.5 } },
        Expectation { "Bard", 8.21487e-3, std::nullopt },
        Expectation { "JennrichSampson", 124.362, std::nullopt }),
    [](const auto& testInfo) { return std::string(testInfo.param.problem); });

TEST(TrustRegionL2, SolvesALinearLeastSquaresProblem)
{
    CallableCostFunction<double> costFunction(2, 4, 1, [](const double* x, double* r) {
        r[0] = x[0] - 1;
        r[1] = x[1] - 2;
        r[2] = x[0] + x[1] - 4;
        r[3] = x[0] - x[1];
    });
    auto minimizer = createMinimizer<double>(2, &costFunction, 2, 1, false, nullptr, 2);
    double x[] = { 0, 0 };
    minimizer->minimize(x, nullptr, nullptr, 1e-9, 1000);
    // Setting the derivatives of the sum of squares to zero gives 3 x0 - 5 = 0 and 3 x1 - 6 = 0,
    // hence (5/3, 2). The residuals there are not all zero, so this is a true compromise between
    // the four equations.
    EXPECT_NEAR(x[0], 5.0 / 3, 1e-4);
    EXPECT_NEAR(x[1], 2.0, 1e-4);
}

// --- simplex and Powell on F as one residual ----------------------------------------------

/// A problem and the factory kind (3 simplex, 4 Powell).
class ScalarMinimizers : public testing::TestWithParam<std::tuple<const char*, int>> { };

TEST_P(ScalarMinimizers, ReachZero)
{
    const auto [problem, kind] = GetParam();
    // The simplex gets a tighter tolerance and ten times the iterations of Powell to reach the
    // same bound on F.
    const bool simplex = kind == 3;
    const auto run = runScalar<double>(
        publishedProblem(problem), kind, simplex ? 1e-14 : 1e-12, simplex ? 10000 : 1000);
    // Only F is checked: PowellSingular is so flat around its minimum that a tiny F still leaves x
    // loosely determined.
    EXPECT_LT(run.sumOfSquares, 1e-12);
}

// Combine() crosses the five problems with both kinds, giving ten tests.
INSTANTIATE_TEST_SUITE_P(Problems, ScalarMinimizers,
    testing::Combine(
        testing::Values("Rosenbrock", "Beale", "HelicalValley", "PowellSingular", "Wood"),
        testing::Values(3, 4)),
    [](const auto& testInfo) {
        // The suffix keeps names unique, as in WoodSimplex and WoodPowell; GoogleTest rejects
        // duplicates within a suite.
        return std::string(std::get<0>(testInfo.param))
            + (std::get<1>(testInfo.param) == 3 ? "Simplex" : "Powell");
    });

} // namespace
} // namespace MIRAVEL::minimizer
