#pragma once

#include <miravel/minimizer/IterationCallback.h>
#include <miravel/minimizer/NonlinearCostFunction.h>
#include <miravel/minimizer/NonlinearMinimizer.h>

#include <Eigen/Core>

#include <cstdint>

namespace MIRAVEL::minimizer {

/// The functor through which the Levenberg-Marquardt engine sees a cost function: residuals in
/// least-squares form and their forward-difference Jacobian. It also counts the engine's steps
/// for the iteration callback, across minimize() calls.
template <typename T> class LevenbergMarquardtNS {
public:
    using Vector = Eigen::Matrix<T, Eigen::Dynamic, 1>;
    using Jacobian = Eigen::Matrix<T, Eigen::Dynamic, Eigen::Dynamic>;
    using LeastSquaresForm = T (*)(T);

    LevenbergMarquardtNS(NonlinearCostFunction<T>* costFunction, int numParameters,
        std::int64_t valuesPerResidual, IterationCallback<T>* callback,
        LeastSquaresForm leastSquaresForm);

    /// Number of residual values m.
    Eigen::Index values() const;
    Eigen::Index inputs() const { return m_numParameters; }
    /// Residuals at x, each in least-squares form. Always succeeds (returns 0).
    int operator()(const Vector& x, Vector& out) const;
    /// Forward-difference Jacobian at x, with f(x) evaluated afresh; returns the number of
    /// evaluations made, 1 + n.
    int df(const Vector& x, Jacobian& jacobian);

protected:
    NonlinearCostFunction<T>* m_costFunction;
    int m_numParameters;
    std::int64_t m_valuesPerResidual;
    IterationCallback<T>* m_callback;
    int m_iterationCounter = 0;
    T m_finiteDifferenceEpsilon = 0;
    LeastSquaresForm m_leastSquaresForm;
};

/// Levenberg-Marquardt minimizer (MINPACK's lmder as Eigen implements it, driven step by step)
/// of the L1 or L2 cost; an L1 cost reaches the engine as residuals sqrt|r|.
///
/// minimize() returns the number of cost-function evaluations (1 + n per Jacobian); input the
/// engine refuses (n <= 0, fewer residual values than parameters, a negative count included,
/// maxIterations <= 0, negative tolerance) leaves the parameters unchanged and returns 0;
/// summary() then says InvalidInput and why, otherwise which test ended the engine. setTolerance(v)
/// sets the finite-difference epsilon to v * v; setInitialStepSize has no effect. Ownership:
/// borrows the cost function and callback. Thread safety: one thread at a time.
template <typename T, typename Norm>
class NonlinearMinimizerLevenbergMarquardt : public NonlinearMinimizer<T>,
                                             private LevenbergMarquardtNS<T> {
public:
    NonlinearMinimizerLevenbergMarquardt(NonlinearCostFunction<T>* costFunction, int numParameters,
        int valuesPerResidual, bool auxFlag, IterationCallback<T>* callback);

    int minimize(
        T* parameters, T* finalCost, T* residualsOut, T tolerance, int maxIterations) override;
    void setTolerance(T value) override { this->m_finiteDifferenceEpsilon = value * value; }
    void setInitialStepSize(T, T) override { }
    T evaluateCost(const T* parameters, T* residualsOut) override;
    T evaluateMeanCost(const T* parameters, T* residualsOut) override;

    /// The number the next iteration callback receives.
    int iterationCount() const { return this->m_iterationCounter; }

private:
    bool m_auxFlag;
};

template <int k> struct NormL;
extern template class LevenbergMarquardtNS<float>;
extern template class LevenbergMarquardtNS<double>;
extern template class NonlinearMinimizerLevenbergMarquardt<float, NormL<1>>;
extern template class NonlinearMinimizerLevenbergMarquardt<float, NormL<2>>;
extern template class NonlinearMinimizerLevenbergMarquardt<double, NormL<1>>;
extern template class NonlinearMinimizerLevenbergMarquardt<double, NormL<2>>;

} // namespace MIRAVEL::minimizer
