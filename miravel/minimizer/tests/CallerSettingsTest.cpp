// The two ways the program drives the minimizers, through stand-ins that behave as the
// program's cost functions do: the Gaussian-lobe fit (float, L2, Levenberg-Marquardt,
// tolerance 1e-8, 400 iterations, then the mean cost) and the rendering-matrix fit (double,
// L1, trust region, tolerance 1e-7, 100 iterations).
#include <miravel/minimizer/MinimizerFactory.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace MIRAVEL::minimizer {
namespace {

/// Like the Gaussian-lobe cost functions: residual i is |sample - model| and
/// evaluateResiduals() ignores valuesPerResidual.
class GaussianLobeStandIn final : public NonlinearCostFunction<float> {
public:
    // lobes holds the true parameters while the samples are computed, so the cost at truth is
    // zero. samples must be at least 2, because the positions run from 0 to 1 in steps of 1 /
    // (samples - 1).
    GaussianLobeStandIn(std::vector<float> truth, int samples)
        : lobes(truth)
    {
        for (int i = 0; i < samples; ++i) {
            x.push_back(i / float(samples - 1));
            y.push_back(model(x.back()));
        }
    }
    // Reads as many values as truth had, so p must hold at least that many.
    void setParameters(const float* p) override { std::copy(p, p + lobes.size(), lobes.begin()); }
    std::int64_t getNumResiduals() override { return static_cast<std::int64_t>(x.size()); }
    // Without a Jacobian a gradient-based minimizer has to use finite differences, and the empty
    // evaluateJacobian() has nothing to deliver.
    bool hasJacobian() override { return false; }
    void evaluateJacobian(std::int64_t, float*) override { }
    void evaluateResiduals(float* out, int) override
    {
        for (std::int64_t i = 0; i < getNumResiduals(); ++i)
            evaluateResidual(i, &out[i]);
    }
    void evaluateResidual(std::int64_t i, float* out) override
    {
        *out = std::abs(y[i] - model(x[i]));
    }

private:
    // Parameters come in threes: height, centre and width, where the width must not be 0. Writing
    // l + 2 < size() skips an incomplete last group and avoids the unsigned wrap-around that
    // size() - 2 would have for a short vector.
    float model(float at) const
    {
        float sum = 0;
        for (std::size_t l = 0; l + 2 < lobes.size(); l += 3) {
            const float d = (at - lobes[l + 1]) / lobes[l + 2];
            sum += lobes[l] * std::exp(-0.5f * d * d);
        }
        return sum;
    }
    std::vector<float> lobes, x, y;
};

// Exchanging the two lobes gives the same curve, so comparing p with truth index by index only
// works because the start lies close to the matching lobes: centres 0.32 and 0.68 for 0.3 and 0.7.
TEST(CallerSettings, GaussianLobeFit)
{
    const std::vector<float> truth { 1.0f, 0.3f, 0.08f, 0.5f, 0.7f, 0.12f };
    GaussianLobeStandIn costFunction(truth, 200);
    auto minimizer = createMinimizer<float>(2, &costFunction, 6, 1, false, nullptr, 1);
    std::vector<float> p { 0.8f, 0.32f, 0.1f, 0.6f, 0.68f, 0.1f };
    const float before = minimizer->evaluateMeanCost(p.data(), nullptr);
    minimizer->minimize(p.data(), nullptr, nullptr, 1e-8f, 400);
    const float after = minimizer->evaluateMeanCost(p.data(), nullptr);
    // The samples come from the model itself, so an exact fit exists and a drop to a thousandth is
    // a fair demand.
    EXPECT_LT(after, 1e-3f * before);
    for (std::size_t i = 0; i < p.size(); ++i)
        EXPECT_NEAR(p[i], truth[i], 1e-3f) << i;
}

/// Like the rendering-matrix cost function: nine parameters in storage order form a 3 x 3
/// matrix; residual i is the distance of the matrix times source i from target i.
class RenderingMatrixStandIn final : public NonlinearCostFunction<double> {
public:
    // The i % 5 term keeps the sources off a single line. Points on one line span at most two
    // dimensions and would leave part of the matrix undetermined.
    explicit RenderingMatrixStandIn(const std::array<double, 9>& truth)
    {
        for (int i = 0; i < 12; ++i) {
            const std::array<double, 3> s { 0.1 + 0.07 * i, 0.9 - 0.05 * i, 0.3 + 0.04 * (i % 5) };
            sources.push_back(s);
            targets.push_back(apply(truth, s));
        }
    }
    void setParameters(const double* p) override { std::copy(p, p + 9, matrix.begin()); }
    std::int64_t getNumResiduals() override { return static_cast<std::int64_t>(sources.size()); }
    bool hasJacobian() override { return false; }
    void evaluateJacobian(std::int64_t, double*) override { }
    // Writes one value at the start of a slot of valuesPerResidual and leaves the others in the
    // slot untouched.
    void evaluateResiduals(double* out, int valuesPerResidual) override
    {
        for (std::int64_t i = 0; i < getNumResiduals(); ++i, out += valuesPerResidual)
            evaluateResidual(i, out);
    }
    // Takes the root, so that an L1 norm adds up plain distances rather than their squares.
    void evaluateResidual(std::int64_t i, double* out) override
    {
        const auto r = apply(matrix, sources[i]);
        double sum = 0;
        for (int c = 0; c < 3; ++c)
            sum += (r[c] - targets[i][c]) * (r[c] - targets[i][c]);
        *out = std::sqrt(sum);
    }

private:
    static std::array<double, 3> apply(
        const std::array<double, 9>& m, const std::array<double, 3>& v)
    {
        // The braces zero the result, which the loops only add to. The matrix is read row by row:
        // row 1, column 2 is m[5].
        std::array<double, 3> r {};
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c)
                r[row] += m[row * 3 + c] * v[c];
        return r;
    }
    std::array<double, 9> matrix {};
    std::vector<std::array<double, 3>> sources, targets;
};

// Starts from the identity, which is near truth, and checks only that the cost falls to below a
// thousandth within the limit. The matrix entries themselves are not compared.
TEST(CallerSettings, RenderingMatrixFit)
{
    const std::array<double, 9> truth { 1.1, 0.1, -0.05, 0.02, 0.95, 0.08, -0.03, 0.04, 1.05 };
    RenderingMatrixStandIn costFunction(truth);
    auto minimizer = createMinimizer<double>(1, &costFunction, 9, 1, false, nullptr, 2);
    std::array<double, 9> p { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    const double before = minimizer->evaluateCost(p.data(), nullptr);
    const int iterations = minimizer->minimize(p.data(), nullptr, nullptr, 1e-7, 100);
    EXPECT_LE(iterations, 100);
    const double after = minimizer->evaluateCost(p.data(), nullptr);
    EXPECT_LT(after, 1e-3 * before);
}

} // namespace
} // namespace MIRAVEL::minimizer
