/*
 * Implements Levenberg-Marquardt fitting as class templates: a functor presents the cost function
 * to Eigen's engine, and a minimizer derived from that functor runs the engine on itself.
 * minimize() first screens its input, then steps the engine until it stops, copies the accepted
 * point back and translates the engine's status into a summary. The engine works on residuals in
 * the norm's least-squares form, whereas evaluateCost() applies the norm to the raw residuals.
 */
#pragma once

// The Levenberg-Marquardt minimizer's definitions, included by one source per precision: each
// precision instantiates Eigen's engine and its QR in a unit of its own, so the two compile
// side by side and neither holds both in memory.
#include <miravel/minimizer/LevenbergMarquardtMinimizer.h>
#include <miravel/minimizer/Norm.h>

#include <unsupported/Eigen/NonLinearOptimization>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace MIRAVEL::minimizer {

// --- functor -------------------------------------------------------------------------------

template <typename T>
LevenbergMarquardtNS<T>::LevenbergMarquardtNS(NonlinearCostFunction<T>* function,
    int parameterCount, std::int64_t valueCount, IterationCallback<T>* iterationCallback,
    LeastSquaresForm residualForm)
    : m_costFunction(function)
    , m_numParameters(parameterCount)
    , m_valuesPerResidual(valueCount)
    , m_callback(iterationCallback)
    , m_leastSquaresForm(residualForm)
{
}

template <typename T> Eigen::Index LevenbergMarquardtNS<T>::values() const
{
    return static_cast<Eigen::Index>(m_costFunction->getNumResiduals() * m_valuesPerResidual);
}

// The engine minimizes the sum of squares of what is left in out, so the norm enters the fit
// through its per-value form here. Eigen reads a negative return value as a request to stop, hence
// the 0.
template <typename T> int LevenbergMarquardtNS<T>::operator()(const Vector& x, Vector& out) const
{
    m_costFunction->setParameters(x.data());
    m_costFunction->evaluateResiduals(out.data(), static_cast<int>(m_valuesPerResidual));
    // The L2 form is the value itself: skip m indirect calls per evaluation.
    if (m_leastSquaresForm != &NormL<2>::leastSquaresForm<T>)
        for (Eigen::Index i = 0; i < out.size(); ++i)
            out[i] = m_leastSquaresForm(out[i]);
    return 0;
}

// The result is the number of evaluations spent: one at x and one per parameter. Eigen adds a
// positive count to nfev, so Jacobians use up the same budget as trial steps.
template <typename T> int LevenbergMarquardtNS<T>::df(const Vector& x, Jacobian& jacobian)
{
    if (m_callback) {
        m_callback->onIteration(m_iterationCounter, T(-1), x.data());
        ++m_iterationCounter;
    }
    // Forward differences as Eigen's NumericalDiff forms them; f(x) is evaluated afresh
    // because the cost function may hold a rejected trial point.
    const T eps = std::sqrt(std::max(m_finiteDifferenceEpsilon, std::numeric_limits<T>::epsilon()));
    const Eigen::Index m = values();
    Vector f0(m), f1(m);
    (*this)(x, f0);
    // One coordinate of probe is displaced at a time and restored by copying x[j] rather than
    // subtracting h, so no rounding error carries over into later columns.
    Vector probe = x;
    for (Eigen::Index j = 0; j < x.size(); ++j) {
        T h = eps * std::abs(x[j]);
        if (h == T(0))
            h = eps;
        probe[j] = x[j] + h;
        (*this)(probe, f1);
        probe[j] = x[j];
        jacobian.col(j) = (f1 - f0) / h;
    }
    return 1 + m_numParameters;
}

// --- minimizer -----------------------------------------------------------------------------

template <typename T, typename Norm>
NonlinearMinimizerLevenbergMarquardt<T, Norm>::NonlinearMinimizerLevenbergMarquardt(
    NonlinearCostFunction<T>* function, int parameterCount, int valueCount, bool auxiliaryFlag,
    IterationCallback<T>* iterationCallback)
    : LevenbergMarquardtNS<T>(function, parameterCount, valueCount, iterationCallback,
        &Norm::template leastSquaresForm<T>)
    , m_auxFlag(auxiliaryFlag)
{
}

namespace detail {

namespace Status = Eigen::LevenbergMarquardtSpace;

/// Why the engine would refuse these settings, or empty when it accepts them. Asked before
/// the engine runs: a residual count below 0 would reach Eigen's resize, which asserts.
inline std::string refusedInput(
    int numParameters, std::int64_t numValues, double tolerance, int maxIterations)
{
    // The order matters: once numParameters is known to be positive, the next test also catches
    // zero and negative value counts. Two residuals of three values each support at most 6
    // parameters.
    if (numParameters <= 0)
        return "no parameters to move (" + std::to_string(numParameters) + ")";
    if (numValues < numParameters)
        return "fewer residual values (" + std::to_string(numValues) + ") than parameters ("
            + std::to_string(numParameters) + ")";
    if (maxIterations <= 0)
        return "no iterations allowed (" + std::to_string(maxIterations) + ")";
    if (tolerance < 0)
        return "a tolerance below 0";
    return {};
}

/// The engine's end as a status of the minimizer interface, with the test that ended it.
inline std::pair<MinimizationStatus, std::string> describe(Status::Status status)
{
    switch (status) {
    case Status::RelativeReductionTooSmall:
        return { MinimizationStatus::Converged, "relative reduction of the cost below ftol" };
    case Status::RelativeErrorTooSmall:
        return { MinimizationStatus::Converged, "relative change of the parameters below xtol" };
    case Status::RelativeErrorAndReductionTooSmall:
        return { MinimizationStatus::Converged,
            "relative reduction of the cost and change of the parameters below their tolerances" };
    // minimize() sets gtol to 0, so the engine ends this way only when its gradient measure is
    // exactly 0, as it is for residuals that are all zero.
    case Status::CosinusTooSmall:
        return { MinimizationStatus::Converged, "residuals orthogonal to the Jacobian" };
    case Status::TooManyFunctionEvaluation:
        return { MinimizationStatus::IterationLimit, "evaluation budget used up" };
    // The engine tests these against machine epsilon rather than the caller's tolerance, so they
    // count as a stall and not as convergence.
    case Status::FtolTooSmall:
    case Status::XtolTooSmall:
    case Status::GtolTooSmall:
        return { MinimizationStatus::NoProgress,
            "no further reduction possible at the working precision" };
    // minimize() steps until the status is no longer Running, and the functor never returns a
    // negative value, so ImproperInputParameters is what can still arrive here.
    default:
        return { MinimizationStatus::InvalidInput, "refused by the engine" };
    }
}

} // namespace detail

template <typename T, typename Norm>
int NonlinearMinimizerLevenbergMarquardt<T, Norm>::minimize(
    T* parameters, T* finalCost, T* residualsOut, T tolerance, int maxIterations)
{
    using Engine = Eigen::LevenbergMarquardt<LevenbergMarquardtNS<T>, T>;

    int evaluations = 0;
    const std::string refusal = detail::refusedInput(this->m_numParameters,
        this->m_costFunction->getNumResiduals() * this->m_valuesPerResidual,
        static_cast<double>(tolerance), maxIterations);
    // A refusal leaves the parameters as they were and returns 0 evaluations, but finalCost is
    // still computed below when requested.
    if (!refusal.empty()) {
        this->setSummary(MinimizationStatus::InvalidInput, "refused: " + refusal);
    } else {
        typename LevenbergMarquardtNS<T>::Vector x
            = Eigen::Map<const typename LevenbergMarquardtNS<T>::Vector>(
                parameters, this->m_numParameters);
        Engine engine(static_cast<LevenbergMarquardtNS<T>&>(*this));
        engine.parameters.factor = T(100);
        // The product is formed in 64 bits, as it can exceed int. With 3 parameters and 50
        // iterations the budget is 200; the first evaluation takes 1 and a step with one trial
        // takes 5, so 40 such steps use it up.
        engine.parameters.maxfev = static_cast<Eigen::Index>(
            static_cast<std::int64_t>(this->m_numParameters + 1) * maxIterations);
        engine.parameters.ftol = tolerance;
        engine.parameters.xtol = std::sqrt(std::numeric_limits<T>::epsilon());
        engine.parameters.gtol = T(0);
        engine.parameters.epsfcn = T(0);
        engine.useExternalScaling = false;

        detail::Status::Status status = engine.minimizeInit(x);
        if (status != detail::Status::ImproperInputParameters) {
            // minimizeInit() reports NotStarted on success, not Running, so the first step has to
            // be taken before the status is tested.
            do
                status = engine.minimizeOneStep(x);
            while (status == detail::Status::Running);
        }
        std::copy(x.data(), x.data() + x.size(), parameters);
        evaluations = static_cast<int>(engine.nfev);
        auto [ending, message] = detail::describe(status);
        this->setSummary(ending, std::move(message));
    }
    // Evaluating again puts the cost function back on the accepted point, since its last call may
    // have been a rejected trial. Without finalCost, residualsOut stays unwritten.
    if (finalCost)
        *finalCost = this->evaluateCost(parameters, residualsOut);
    return evaluations;
}

template <typename T, typename Norm>
T NonlinearMinimizerLevenbergMarquardt<T, Norm>::evaluateCost(const T* parameters, T* residualsOut)
{
    const std::int64_t count = this->m_costFunction->getNumResiduals() * this->m_valuesPerResidual;
    std::vector<T> scratch;
    // A caller's buffer must hold count values. The local one is clamped at 0 elements because a
    // negative count would convert to a huge size.
    if (!residualsOut) {
        scratch.resize(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
        residualsOut = scratch.data();
    }
    this->m_costFunction->setParameters(parameters);
    this->m_costFunction->evaluateResiduals(
        residualsOut, static_cast<int>(this->m_valuesPerResidual));
    return Norm::evaluate(residualsOut, count);
}

template <typename T, typename Norm>
T NonlinearMinimizerLevenbergMarquardt<T, Norm>::evaluateMeanCost(
    const T* parameters, T* residualsOut)
{
    const T count
        = static_cast<T>(this->m_costFunction->getNumResiduals() * this->m_valuesPerResidual);
    return this->evaluateCost(parameters, residualsOut) / Norm::meanDivisor(count);
}

} // namespace MIRAVEL::minimizer
