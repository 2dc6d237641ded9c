/*
 * Fits parameters by Levenberg-Marquardt, with Eigen's engine driving a functor that wraps the
 * cost function. The engine asks the functor for its size, for residuals in the norm's
 * least-squares form and for a forward-difference Jacobian; minimize() sets the engine up on the
 * functor base of the same object and steps it until it reports an end. Evaluations share one cost
 * function and set its parameters first, so it holds the last point tried. The reported cost comes
 * from a separate evaluation of the raw residuals.
 */
#include <miravel/minimizer/LevenbergMarquardtMinimizer.h>
#include <miravel/minimizer/Norm.h>

#include <unsupported/Eigen/NonLinearOptimization>

#include <algorithm>
#include <cmath>
#include <limits>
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

// out must already have values() elements, as the cost function writes through its raw pointer.
// The return value of 0 matters because Eigen takes a negative one as a request to stop.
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

// Fills one column per parameter at the price of n + 1 evaluations. The returned count is
// positive, so Eigen adds it to nfev and thereby charges it to the maxfev budget.
template <typename T> int LevenbergMarquardtNS<T>::df(const Vector& x, Jacobian& jacobian)
{
    // Runs once per Jacobian, before anything is evaluated here, so the callback gets -1 in place
    // of a cost.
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
    Vector probe = x;
    for (Eigen::Index j = 0; j < x.size(); ++j) {
        // The step scales with the parameter and falls back to eps at 0, which avoids a division
        // by 0. In float at the epsilon floor, eps is about 3.5e-4, so x[j] = 2 gives h of about
        // 6.9e-4.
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

template <typename T, typename Norm>
int NonlinearMinimizerLevenbergMarquardt<T, Norm>::minimize(
    T* parameters, T* finalCost, T* residualsOut, T tolerance, int maxIterations)
{
    using Engine = Eigen::LevenbergMarquardt<LevenbergMarquardtNS<T>, T>;
    namespace Status = Eigen::LevenbergMarquardtSpace;

    int evaluations = 0;
    // A negative count would reach Eigen's resize before the engine's own input check.
    if (this->m_numParameters > 0) {
        typename LevenbergMarquardtNS<T>::Vector x
            = Eigen::Map<const typename LevenbergMarquardtNS<T>::Vector>(
                parameters, this->m_numParameters);
        Engine engine(static_cast<LevenbergMarquardtNS<T>&>(*this));
        engine.parameters.factor = T(100);
        // The budget counts evaluations, not steps, and is formed in 64 bits. With 6 parameters
        // and 100 iterations it is 700; the first evaluation takes 1 and a step with one trial
        // takes 8, so 88 such steps use it up.
        engine.parameters.maxfev = static_cast<Eigen::Index>(
            static_cast<std::int64_t>(this->m_numParameters + 1) * maxIterations);
        engine.parameters.ftol = tolerance;
        engine.parameters.xtol = std::sqrt(std::numeric_limits<T>::epsilon());
        engine.parameters.gtol = T(0);
        engine.parameters.epsfcn = T(0);
        engine.useExternalScaling = false;

        Status::Status status = engine.minimizeInit(x);
        if (status != Status::ImproperInputParameters) {
            do
                status = engine.minimizeOneStep(x);
            while (status == Status::Running);
        }
        std::copy(x.data(), x.data() + x.size(), parameters);
        evaluations = static_cast<int>(engine.nfev);
    }
    // The cost function may still hold a rejected trial, so the accepted point is evaluated again.
    // residualsOut is filled only when finalCost is given too.
    if (finalCost)
        *finalCost = this->evaluateCost(parameters, residualsOut);
    return evaluations;
}

template <typename T, typename Norm>
T NonlinearMinimizerLevenbergMarquardt<T, Norm>::evaluateCost(const T* parameters, T* residualsOut)
{
    const std::int64_t count = this->m_costFunction->getNumResiduals() * this->m_valuesPerResidual;
    std::vector<T> scratch;
    // A local buffer serves when the caller wants no residuals; the clamp to 0 keeps a negative
    // count from turning into a huge unsigned size.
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

template class LevenbergMarquardtNS<float>;
template class LevenbergMarquardtNS<double>;
template class NonlinearMinimizerLevenbergMarquardt<float, NormL<1>>;
template class NonlinearMinimizerLevenbergMarquardt<float, NormL<2>>;
template class NonlinearMinimizerLevenbergMarquardt<double, NormL<1>>;
template class NonlinearMinimizerLevenbergMarquardt<double, NormL<2>>;

} // namespace MIRAVEL::minimizer
