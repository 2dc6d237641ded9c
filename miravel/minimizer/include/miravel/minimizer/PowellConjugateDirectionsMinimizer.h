#pragma once

#include <miravel/minimizer/IterationCallback.h>
#include <miravel/minimizer/NonlinearCostFunction.h>
#include <miravel/minimizer/NonlinearMinimizer.h>

#include <Eigen/Core>

#include <vector>

namespace MIRAVEL::minimizer {

/// Powell's conjugate-directions minimizer of a real-valued cost function (at most one residual
/// value): sweeps of line minimisations (bracketing with golden magnification, then Brent's
/// method), replacing the direction of largest decrease by the sweep's net displacement.
///
/// Throws NumericsErrorOf<std::invalid_argument>("Powell minimizer expects real-valued functions")
/// when valuesPerResidual x getNumResiduals() exceeds 1 or the residual count is negative (the
/// message then goes on with the count). minimize() returns the number of line
/// minimisations (bounded by maxIterations) and writes the final cost to finalCost and to
/// residualsOut[0]; the tolerance is relative to the cost. setInitialStepSize(_, s) sets the
/// initial direction length to 5 s (default 0.1); setTolerance has no effect.
/// Ownership: borrows the cost function and callback. Thread safety: one thread at a time.
template <typename T, typename Norm>
class PowellConjugateDirectionsMinimizer : public NonlinearMinimizer<T> {
public:
    using Vector = Eigen::Matrix<T, Eigen::Dynamic, 1>;

    PowellConjugateDirectionsMinimizer(NonlinearCostFunction<T>* costFunction, int numParameters,
        int valuesPerResidual, IterationCallback<T>* callback);

    int minimize(
        T* parameters, T* finalCost, T* residualsOut, T tolerance, int maxIterations) override;
    void setTolerance(T) override { }
    void setInitialStepSize(T, T initialStepSize) override { m_stepSize = 5 * initialStepSize; }
    T evaluateCost(const T* parameters, T* residualsOut) override;
    T evaluateMeanCost(const T* parameters, T* residualsOut) override
    {
        return this->evaluateCost(parameters, residualsOut);
    }

private:
    struct Bracket {
        T ax, bx, cx, fa, fb, fc;
    };
    T costAlong(const Vector& point, const Vector& direction, T s);
    void bracketMinimum(const Vector& point, const Vector& direction, Bracket& bracket);
    T brentMinimize(
        const Vector& point, const Vector& direction, const Bracket& bracket, int limit, T& xmin);
    void lineMinimize(Vector& point, const Vector& direction, T& cost, int brentLimit);

    int m_numParameters;
    NonlinearCostFunction<T>* m_costFunction;
    IterationCallback<T>* m_callback;
    /// Room for what the cost function writes when asked for its values.
    std::vector<T> m_scalarValues;
    T m_stepSize = T(0.1);
};

template <int k> struct NormL;
extern template class PowellConjugateDirectionsMinimizer<float, NormL<1>>;
extern template class PowellConjugateDirectionsMinimizer<float, NormL<2>>;
extern template class PowellConjugateDirectionsMinimizer<double, NormL<1>>;
extern template class PowellConjugateDirectionsMinimizer<double, NormL<2>>;

} // namespace MIRAVEL::minimizer
