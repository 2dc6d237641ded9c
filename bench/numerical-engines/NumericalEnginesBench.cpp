// Prints, single-threaded:
//  - the multi-flux engine's compute() against the same decomposition, factorisation and 13
//    solves done by LAPACK (dgeev, dgeqp3, dormqr + dtrtrs), and the decoder's 15 x 31 calls;
//  - whole Levenberg-Marquardt solves of a 4-lobe Gaussian fit to the same tolerance, in
//    double and float, against MINPACK's lmdif, with their evaluation counts;
//  - evaluations until F is within 1e-8 of its minimum: simplex against nlopt's Nelder-Mead,
//    Powell against nlopt's PRAXIS.
#include <BenchTiming.h>

#include <miravel/minimizer/MinimizerFactory.h>
#include <miravel/multiflux/MultiFluxEngineImpl.h>

#include <cminpack.h>
#include <lapacke.h>
#include <nlopt.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

// Being weak, this symbol resolves to null instead of failing the link when the BLAS in use is not
// OpenBLAS; main tests it before calling.
extern "C" void openblas_set_num_threads(int) __attribute__((weak));

using namespace MIRAVEL;

namespace {

// --- multi-flux engine -------------------------------------------------------------------

struct DecoderLayer {
    // The engine's inputs are kept beside the engine so that lapackSeconds can build its matrices
    // from the same channels, phase function and setups.
    std::shared_ptr<const multiflux::Channels> channels;
    std::shared_ptr<multiflux::MultiFluxEngine> engine;
    std::shared_ptr<const multiflux::PhaseFunction> phase;
    std::vector<multiflux::LayerSetup> setups;
};

// Builds one layer with index 1.5, a smooth Fresnel boundary on both sides and one observation per
// exterior channel. The setup must be complete before the engine is constructed from it.
DecoderLayer decoderLayer()
{
    using namespace multiflux;
    DecoderLayer layer;
    layer.channels = std::make_shared<Channels>(1.5);
    const double g = 0.3;
    // The Henyey-Greenstein shape, which favours forward scattering for positive g. With g = 0.3
    // it gives 0.91 / 0.343 = 2.65 at x = 1 and 0.91 / 2.197 = 0.41 at x = -1.
    layer.phase = std::make_shared<LegendrePhaseFunction>(
        [g](double x) { return (1 - g * g) / std::pow(1 + g * g - 2 * g * x, 1.5); });
    LayerSetup setup;
    setup.top = std::make_shared<SmoothFresnelBoundary>(layer.channels);
    setup.bottom = std::make_shared<SmoothFresnelBoundary>(layer.channels);
    auto pickup = std::make_shared<DirectionalPickup>(layer.channels);
    // All observations share the pickup, but each needs its own illumination because the direction
    // is stored in it. Their number sets how many right-hand sides lapackSeconds solves.
    for (const Channel& exterior : layer.channels->exteriorChannels) {
        auto illumination = std::make_shared<DirectionalIllumination>(layer.channels);
        illumination->setDirection(exterior.thetaCenter);
        setup.observations.push_back({ pickup, illumination });
    }
    layer.setups.push_back(setup);
    layer.engine
        = std::make_shared<MultiFluxEngineImpl>(layer.channels, 1.5, layer.phase, layer.setups);
    return layer;
}

/// The engine's linear algebra done by LAPACK on the same matrices.
double lapackSeconds(const DecoderLayer& layer, double a, double b, double t, int repetitions)
{
    // The sizes are fixed, so the layer must offer at least 13 channels and a phase function
    // defined for indices 0 to 25. Rows 0 to 12 and 13 to 25 form the two halves used below.
    const int n = 26, h = 13;
    Eigen::MatrixXd m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m(i, j) = layer.phase->value(*layer.channels, i, j) * (i == j ? a : b);
    // Takes the sum of the other entries in the column off the diagonal: a column of 5, 1, 2 with
    // 5 on the diagonal ends with 5 - 3 = 2 there.
    for (int j = 0; j < n; ++j)
        m(j, j) -= m.col(j).sum() - m(j, j);
    // The sign flip has to follow the diagonal step, whose column sums need the entries of both
    // halves with their original signs.
    m.bottomRows(h) *= -1;
    Eigen::MatrixXd boundary = Eigen::MatrixXd::Zero(n, n);
    for (int r = 0; r < h; ++r) {
        // Couples each index with its mirror on the anti-diagonal: r = 0 pairs 0 with 25, and r =
        // 12 pairs 12 with 13. All other entries stay zero.
        boundary(r, n - 1 - r) = layer.channels->channels[r].reflectance;
        boundary(n - 1 - r, r) = layer.channels->channels[r].reflectance;
    }
    std::vector<Eigen::VectorXd> fluxes;
    for (const auto& observation : layer.setups[0].observations)
        fluxes.push_back(observation.illumination->flux());

    // Workspaces are allocated once, ahead of the timed lambda, so the sizing of these arrays is
    // not measured.
    Eigen::MatrixXd work(n, n), vl(1, 1), vr(n, n), s(n, n);
    Eigen::VectorXd wr(n), wi(n), tau(n), rhs(n);
    std::vector<lapack_int> pivots(n);
    return ov::bench::bestSeconds(repetitions, [&] {
        // dgeev destroys its input, so every repetition starts from a fresh copy of m.
        work = m;
        // Only right eigenvectors are requested ('N', 'V'), which is why vl can be a 1 x 1 dummy.
        LAPACKE_dgeev(LAPACK_COL_MAJOR, 'N', 'V', n, work.data(), n, wr.data(), wi.data(),
            vl.data(), 1, vr.data(), n);
        s = vr - boundary * vr;
        // Scales the lower half of each eigenvector's column by its exponential. The exponent is
        // capped at 30, so the factor stays below about 1.1e13: with t = 1, an eigenvalue of 40
        // still gives exp(30).
        for (int k = 0; k < n; ++k)
            s.col(k).tail(h) *= std::exp(std::min(t * wr[k], 30.0));
        // A nonzero entry tells dgeqp3 to move that column to the front and keep it there. The
        // previous repetition leaves its permutation here, so without the reset the pivoting would
        // change from run to run.
        std::fill(pivots.begin(), pivots.end(), 0);
        LAPACKE_dgeqp3(LAPACK_COL_MAJOR, n, n, s.data(), n, pivots.data(), tau.data());
        for (const Eigen::VectorXd& flux : fluxes) {
            // Both solve steps overwrite rhs, so each flux is copied in first and stays intact for
            // the next repetition.
            rhs = flux;
            // With s = QR, this multiplies by the transpose of Q and the next call solves with R.
            // The result stays in the pivoted column order, and nothing reads it.
            LAPACKE_dormqr(
                LAPACK_COL_MAJOR, 'L', 'T', n, 1, n, s.data(), n, tau.data(), rhs.data(), n);
            LAPACKE_dtrtrs(LAPACK_COL_MAJOR, 'U', 'N', 'N', n, 1, s.data(), n, rhs.data(), n);
        }
    });
}

void benchEngine()
{
    DecoderLayer layer = decoderLayer();
    // compute writes through a bare pointer, so the buffer is sized by the engine's own output
    // count.
    std::vector<double> out(layer.engine->getNumOutputs());
    const double a = 0.5, b = 2, t = 1;
    const int repetitions = 200;
    // The same a, b and t go to lapackSeconds below, so both sides work on the same problem.
    const double engine
        = ov::bench::bestSeconds(repetitions, [&] { layer.engine->compute(a, b, t, out.data()); });
    const double lapack = lapackSeconds(layer, a, b, t, repetitions);
    std::printf(
        "multi-flux compute          %9.1f us   LAPACK %9.1f us   ratio %.2f (target <= 1.5)\n",
        engine * 1e6, lapack * 1e6, engine / lapack);
    // One run makes 465 calls. The first argument goes from 0.01 to 0.31, and the third grows
    // geometrically: k = 1 gives 16^(1/15) - 1, about 0.20, and k = 15 gives 15.
    const double table = ov::bench::bestSeconds(5, [&] {
        for (int channel = 0; channel < 31; ++channel)
            for (int k = 1; k <= 15; ++k)
                layer.engine->compute(
                    0.01 * (channel + 1), 2.0, std::pow(16.0, k / 15.0) - 1, out.data());
    });
    std::printf("decoder table, 15 x 31 calls %8.1f ms\n", table * 1e3);
}

// --- Levenberg-Marquardt overhead --------------------------------------------------------

/// Samples of four Gaussian lobes over [0, 1]; residuals |sample - model|.
struct LobeData {
    static constexpr int lobes = 4;
    static constexpr int samples = 10000;
    std::vector<double> x, y;
    // Three values per lobe, in the order height, centre, width; the first lobe has height 1.0 at
    // 0.15 with width 0.05. model reads them at 3l, 3l + 1 and 3l + 2.
    std::vector<double> truth { 1.0, 0.15, 0.05, 0.6, 0.35, 0.08, 0.8, 0.6, 0.04, 0.4, 0.85, 0.1 };
    // Same layout as truth, moved slightly off it, so each start lobe lies close to its true one.
    std::vector<double> start { 0.8, 0.17, 0.06, 0.5, 0.33, 0.1, 0.7, 0.62, 0.05, 0.5, 0.83, 0.12 };

    LobeData()
    {
        for (int i = 0; i < samples; ++i) {
            // Dividing by samples - 1 makes the last position exactly 1.
            x.push_back(i / double(samples - 1));
            // The small sine term is repeatable noise, the same in every run. It keeps the fit
            // from reaching zero: at the true parameters the sum of squares is about 10000 * 1e-6
            // / 2 = 0.005.
            y.push_back(model(truth.data(), x.back()) + 1e-3 * std::sin(37.0 * i));
        }
    }
    // The arithmetic is done in double whatever T is, so a float solve loses precision only in its
    // parameters and in the stored residuals. One width from its centre a lobe has exp(-0.5),
    // about 0.61, of its height.
    template <typename T> static double model(const T* p, double xi)
    {
        double sum = 0;
        for (int l = 0; l < lobes; ++l) {
            const double d = (xi - p[3 * l + 1]) / p[3 * l + 2];
            sum += p[3 * l] * std::exp(-0.5 * d * d);
        }
        return sum;
    }
    // Taking the absolute value leaves the sum of squares unchanged. out must have room for all
    // samples.
    template <typename T> void residuals(const T* p, T* out) const
    {
        for (int i = 0; i < samples; ++i)
            out[i] = static_cast<T>(std::abs(y[i] - model(p, x[i])));
    }
};

template <typename T> class LobeCost final : public minimizer::NonlinearCostFunction<T> {
public:
    // Only a reference to the lobes is kept, so they must outlive the cost object.
    explicit LobeCost(const LobeData& lobes)
        : data(lobes)
        , p(12)
    {
    }
    void setParameters(const T* values) override { std::copy(values, values + 12, p.begin()); }
    std::int64_t getNumResiduals() override { return LobeData::samples; }
    // With no Jacobian on offer, evaluateJacobian can stay empty, and derivatives have to come
    // from further residual evaluations.
    bool hasJacobian() override { return false; }
    void evaluateJacobian(std::int64_t, T*) override { }
    void evaluateResiduals(T* out, int) override
    {
        // Counts evaluations of the full residual vector; evaluateResidual, which computes a
        // single entry, does not add to it.
        ++evaluations;
        data.residuals(p.data(), out);
    }
    void evaluateResidual(std::int64_t i, T* out) override
    {
        *out = static_cast<T>(std::abs(data.y[i] - LobeData::model(p.data(), data.x[i])));
    }
    const LobeData& data;
    std::vector<T> p;
    long evaluations = 0;
};

template <typename T> class StepCounter final : public minimizer::IterationCallback<T> {
public:
    void onIteration(int, T, const T*) override { ++steps; }
    long steps = 0;
};

/// One whole solve from the common start: its evaluations of the residuals (a Jacobian by
/// forward differences counts its n + 1), its steps and the sum of squares it ends at.
struct Solve {
    long evaluations = 0;
    long steps = 0;
    double sumOfSquares = 0;
};

// Works in double and straight on LobeData, so float and double results are judged by the same
// measure and this check does not raise any evaluation count.
double sumOfSquares(const LobeData& data, const double* p)
{
    std::vector<double> r(LobeData::samples);
    data.residuals(p, r.data());
    double sum = 0;
    for (const double v : r)
        sum += v * v;
    return sum;
}

/// Our minimizer, run to the tolerance lmdif gets (ftol 1e-8, xtol sqrt(eps), gtol 0).
template <typename T> class OurSolve {
public:
    explicit OurSolve(const LobeData& data)
        : m_data(data)
        , m_cost(data)
        , m_minimizer(minimizer::createMinimizer<T>(2, &m_cost, 12, 1, false, &m_counter, 1))
    {
    }
    void operator()()
    {
        // The solve changes m_p in place, so each run must return to the start point, converted to
        // T. Clearing both counters makes result describe the latest run and not the sum of all
        // repetitions.
        m_p.assign(m_data.start.begin(), m_data.start.end());
        m_cost.evaluations = 0;
        m_counter.steps = 0;
        m_minimizer->minimize(m_p.data(), nullptr, nullptr, T(1e-8), 400);
    }
    Solve result() const
    {
        const std::vector<double> p(m_p.begin(), m_p.end());
        return { m_cost.evaluations, m_counter.steps, sumOfSquares(m_data, p.data()) };
    }

private:
    const LobeData& m_data;
    LobeCost<T> m_cost;
    StepCounter<T> m_counter;
    // Must stay declared after m_cost and m_counter: members are built in this order and destroyed
    // in reverse, so the objects whose addresses it was created with exist for its whole life.
    std::unique_ptr<minimizer::NonlinearMinimizer<T>> m_minimizer;
    std::vector<T> m_p;
};

class LmdifSolve {
public:
    explicit LmdifSolve(const LobeData& data)
        : m_data(data)
    {
    }
    void operator()()
    {
        // lmdif overwrites the start point with its solution, so every repetition copies it again.
        m_x = m_data.start;
        m_evaluations = m_jacobians = 0;
        const int m = LobeData::samples, n = 12;
        int nfev = 0;
        // The evaluation limit is 13 * 400 = 5200. An epsfcn of 0 makes lmdif take its difference
        // steps from machine precision, and mode 1 lets it scale the variables itself. Passing
        // this gives the static callback access to the data and counters.
        lmdif(&LmdifSolve::residuals, this, m, n, m_x.data(), m_fvec.data(), 1e-8,
            std::sqrt(std::numeric_limits<double>::epsilon()), 0.0, (n + 1) * 400, 0.0,
            m_diag.data(), 1, 100.0, 0, &nfev, m_fjac.data(), m, m_ipvt.data(), m_qtf.data(),
            m_wa1.data(), m_wa2.data(), m_wa3.data(), m_wa4.data());
    }
    Solve result() const
    {
        // A forward-difference Jacobian takes 12 flagged evaluations, one per parameter, so 60 of
        // them mean 5 steps. The lower bound of 1 covers a run with fewer than 12.
        return { m_evaluations, std::max(m_jacobians / 12, 1L), sumOfSquares(m_data, m_x.data()) };
    }

private:
    // Static because lmdif takes a plain function pointer; the object comes back through self. The
    // flag is 2 for evaluations that belong to a Jacobian. A negative return value would end the
    // solve, so it returns 0.
    static int residuals(void* self, int, int, const double* x, double* f, int flag)
    {
        auto* solve = static_cast<LmdifSolve*>(self);
        ++solve->m_evaluations;
        if (flag == 2)
            ++solve->m_jacobians;
        solve->m_data.residuals(x, f);
        return 0;
    }

    const LobeData& m_data;
    // lmdif allocates nothing itself, so its workspaces live here and are reused by all runs. The
    // Jacobian needs 10000 * 12 = 120,000 values, m_wa4 one per sample, and the others one per
    // parameter.
    std::vector<double> m_x, m_fvec = std::vector<double>(LobeData::samples),
                             m_fjac = std::vector<double>(std::size_t(LobeData::samples) * 12),
                             m_diag = std::vector<double>(12), m_qtf = std::vector<double>(12),
                             m_wa1 = std::vector<double>(12), m_wa2 = std::vector<double>(12),
                             m_wa3 = std::vector<double>(12),
                             m_wa4 = std::vector<double>(LobeData::samples);
    std::vector<int> m_ipvt = std::vector<int>(12);
    long m_evaluations = 0, m_jacobians = 0;
};

void printSolve(const char* name, double seconds, const Solve& solve)
{
    // The time per evaluation is the whole solve divided by its count, so it includes the
    // minimizer's own work: 0.050 s over 100 evaluations prints as 500.0 us. The lower bound of 1
    // avoids a division by zero.
    std::printf("  %-6s %8.2f ms per solve, %4ld steps, %5ld evaluations (%6.1f us each "
                "solve time), sum of squares %.9g\n",
        name, seconds * 1e3, solve.steps, solve.evaluations,
        seconds * 1e6 / static_cast<double>(std::max(solve.evaluations, 1L)), solve.sumOfSquares);
}

/// Whole solves to the same tolerance, ours and lmdif in turns (best of several), so the
/// time of the cost function is in both and nothing is subtracted.
void benchLevenbergMarquardt()
{
    const LobeData data;
    std::printf("Levenberg-Marquardt, 4 Gaussian lobes, m = 10000, n = 12, whole solves to "
                "ftol 1e-8:\n");
    OurSolve<double> ours(data);
    OurSolve<float> oursFloat(data);
    LmdifSolve peer(data);
    const int repetitions = 9;
    const auto [oursTime, peerTime] = ov::bench::bestOfAlternating(repetitions, ours, peer);
    const auto [floatTime, peerTime2] = ov::bench::bestOfAlternating(repetitions, oursFloat, peer);
    // lmdif is timed in both pairings, and the better result serves as the common denominator of
    // the two ratios.
    const double peerBest = std::min(peerTime, peerTime2);
    printSolve("double", oursTime, ours.result());
    printSolve("float", floatTime, oursFloat.result());
    printSolve("lmdif", peerBest, peer.result());
    std::printf("  ratio to lmdif (whole solve): double %.2f, float %.2f (target <= 1.5)\n",
        oursTime / peerBest, floatTime / peerBest);
}

// --- evaluations of the derivative-free minimizers ---------------------------------------

struct Problem {
    const char* name;
    std::vector<double> start;
    std::function<double(const double*)> f;
};

// Every function here is a sum of squares or even powers with minimum 0, which the fixed threshold
// in EvaluationCounter relies on; a new problem must keep this. The lambdas copy sq, so they stay
// valid after this function returns.
std::vector<Problem> problems()
{
    auto sq = [](double v) { return v * v; };
    return {
        { "Rosenbrock", { -1.2, 1 },
            [=](const double* x) { return sq(10 * (x[1] - x[0] * x[0])) + sq(1 - x[0]); } },
        { "Beale", { 1, 1 },
            [=](const double* x) {
                // Zero at (3, 0.5), where the products are 3 * 0.5 = 1.5, 3 * 0.75 = 2.25 and 3 *
                // 0.875 = 2.625.
                return sq(1.5 - x[0] * (1 - x[1])) + sq(2.25 - x[0] * (1 - x[1] * x[1]))
                    + sq(2.625 - x[0] * (1 - x[1] * x[1] * x[1]));
            } },
        { "HelicalValley", { -1, 0, 0 },
            [=](const double* x) {
                // atan covers only half a turn, so a negative x[0] adds the other half. At the
                // start (-1, 0, 0) theta becomes 0.5 and F is (10 * (0 - 5))^2 = 2500.
                double theta = std::atan(x[1] / x[0]) / (2 * std::numbers::pi);
                if (x[0] < 0)
                    theta += 0.5;
                return sq(10 * (x[2] - 10 * theta))
                    + sq(10 * (std::sqrt(x[0] * x[0] + x[1] * x[1]) - 1)) + sq(x[2]);
            } },
        { "PowellSingular", { 3, -1, 0, 1 },
            [=](const double* x) {
                // The fourth powers make F very flat near its minimum at the origin. The start
                // gives 49 + 5 + 1 + 160 = 215.
                return sq(x[0] + 10 * x[1]) + 5 * sq(x[2] - x[3]) + sq(sq(x[1] - 2 * x[2]))
                    + 10 * sq(sq(x[0] - x[3]));
            } },
        { "Wood", { -3, -1, -3, -1 },
            [=](const double* x) {
                // Zero where all four variables are 1. The start gives 10000 + 16 + 9000 + 16 +
                // 160 + 0 = 19192.
                return sq(10 * (x[1] - x[0] * x[0])) + sq(1 - x[0]) + 90 * sq(x[3] - x[2] * x[2])
                    + sq(1 - x[2]) + 10 * sq(x[1] + x[3] - 2) + 0.1 * sq(x[1] - x[3]);
            } },
    };
}

/// Counts evaluations until F first comes within 1e-8 of the minimum 0.
struct EvaluationCounter {
    // Not owned: the problem must outlive the counter.
    const Problem* problem;
    long evaluations = 0;
    long reached = -1;
    double operator()(const double* x)
    {
        const double f = problem->f(x);
        ++evaluations;
        // Only the first hit is stored: for values 1e-3, 5e-9, 1e-5 reached becomes 2 and stays 2.
        // It remains -1 if the threshold is not met.
        if (reached < 0 && f <= 1e-8)
            reached = evaluations;
        return f;
    }
};

// Presents a scalar function as a cost with a single residual, which is F itself. Both residual
// methods go through the counter, so an evaluation is counted whichever one the minimizer calls.
class ScalarCost final : public minimizer::NonlinearCostFunction<double> {
public:
    explicit ScalarCost(EvaluationCounter& evaluationCounter, int n)
        : counter(evaluationCounter)
        , p(n)
    {
    }
    void setParameters(const double* values) override
    {
        std::copy(values, values + p.size(), p.begin());
    }
    std::int64_t getNumResiduals() override { return 1; }
    bool hasJacobian() override { return false; }
    void evaluateJacobian(std::int64_t, double*) override { }
    void evaluateResiduals(double* out, int) override { *out = counter(p.data()); }
    void evaluateResidual(std::int64_t, double* out) override { *out = counter(p.data()); }
    // A reference, because oursUntilReached reads the count from its own counter after the solve.
    EvaluationCounter& counter;
    std::vector<double> p;
};

long oursUntilReached(const Problem& problem, int kind)
{
    EvaluationCounter counter { &problem };
    const int n = static_cast<int>(problem.start.size());
    ScalarCost cost(counter, n);
    auto minimizer = minimizer::createMinimizer<double>(2, &cost, n, 1, false, nullptr, kind);
    std::vector<double> x = problem.start;
    // Each kind gets its own tolerance and limit. Both tolerances lie far below the 1e-8
    // threshold, so that the search is not ended early by a loose setting.
    if (kind == 3)
        minimizer->minimize(x.data(), nullptr, nullptr, 1e-14, 10000);
    else
        minimizer->minimize(x.data(), nullptr, nullptr, 1e-12, 1000);
    return counter.reached;
}

long nloptUntilReached(const Problem& problem, nlopt_algorithm algorithm)
{
    EvaluationCounter counter { &problem };
    const unsigned n = static_cast<unsigned>(problem.start.size());
    nlopt_opt opt = nlopt_create(algorithm, n);
    // The lambda captures nothing, so it converts to the C function pointer nlopt expects, and the
    // counter travels through the data pointer. The gradient argument is ignored because both
    // algorithms used here are derivative-free.
    nlopt_set_min_objective(
        opt,
        [](unsigned, const double* x, double*, void* data) {
            return (*static_cast<EvaluationCounter*>(data))(x);
        },
        &counter);
    // The same threshold as in EvaluationCounter, so nlopt stops as soon as the count is known.
    // The next two settings end a run that does not get there.
    nlopt_set_stopval(opt, 1e-8);
    nlopt_set_ftol_rel(opt, 1e-14);
    nlopt_set_maxeval(opt, 100000);
    std::vector<double> steps(n, 0.1);
    // Sets the first step to 0.1 in every variable instead of leaving nlopt to choose one from the
    // start point.
    nlopt_set_initial_step(opt, steps.data());
    std::vector<double> x = problem.start;
    double f = 0;
    // The status and final point are not used; the answer is the count the callback gathered.
    nlopt_optimize(opt, x.data(), &f);
    nlopt_destroy(opt);
    return counter.reached;
}

void benchEvaluations()
{
    std::printf("Evaluations until F <= 1e-8 (-1: never):\n");
    std::printf("  %-15s %8s %10s %6s %8s %8s\n", "problem", "simplex", "NELDERMEAD", "ratio",
        "Powell", "PRAXIS");
    for (const Problem& p : problems()) {
        const long simplex = oursUntilReached(p, 3);
        const long neldermead = nloptUntilReached(p, NLOPT_LN_NELDERMEAD);
        const long powell = oursUntilReached(p, 4);
        const long praxis = nloptUntilReached(p, NLOPT_LN_PRAXIS);
        // 150 evaluations against 100 print a ratio of 1.50. When Nelder-Mead did not reach the
        // threshold its count is -1, and the ratio prints as 0.00.
        std::printf("  %-15s %8ld %10ld %6.2f %8ld %8ld\n", p.name, simplex, neldermead,
            neldermead > 0 ? double(simplex) / neldermead : 0.0, powell, praxis);
    }
    std::printf("  (simplex target <= 1.5 x Nelder-Mead; Powell against PRAXIS for the record)\n");
}

} // namespace

int main()
{
    // Tests the address of the weak symbol, not a result. It has to come before the benchmarks so
    // that LAPACK's calls into OpenBLAS run on one thread.
    if (openblas_set_num_threads)
        openblas_set_num_threads(1);
    benchEngine();
    benchLevenbergMarquardt();
    benchEvaluations();
    return 0;
}
