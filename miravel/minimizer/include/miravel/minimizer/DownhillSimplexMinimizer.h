#pragma once

#include <miravel/minimizer/IterationCallback.h>
#include <miravel/minimizer/NonlinearCostFunction.h>
#include <miravel/minimizer/NonlinearMinimizer.h>

#include <vector>

namespace MIRAVEL::minimizer {

/// Nelder-Mead downhill-simplex minimizer of a real-valued cost function (at most one residual
/// value), keeping a running vertex sum and ranking the vertices anew in every iteration.
///
/// Throws NumericsErrorOf<std::invalid_argument>("Downhill-simplex expects real-valued functions")
/// when valuesPerResidual x getNumResiduals() exceeds 1 or the residual count is negative (the
/// message then goes on with the count), and
/// NumericsErrorOf<std::invalid_argument>("Downhill-simplex needs at least one parameter") when
/// numParameters < 1. minimize() returns the number of completed iterations and writes the best
/// cost to finalCost and to residualsOut[0]; the tolerance is relative to the cost spread.
/// setInitialStepSize(_, s) sets every initial step (default 0.1); setTolerance has no effect.
/// Ownership: borrows the cost function and callback. Thread safety: one thread at a time.
template <typename T, typename Norm> class CDownhillSimplexT : public NonlinearMinimizer<T> {
public:
    CDownhillSimplexT(NonlinearCostFunction<T>* costFunction, int numParameters,
        int valuesPerResidual, IterationCallback<T>* callback);

    int minimize(
        T* parameters, T* finalCost, T* residualsOut, T tolerance, int maxIterations) override;
    void setTolerance(T) override { }
    void setInitialStepSize(T initialRadius, T stepSize) override;
    T evaluateCost(const T* parameters, T* residualsOut) override;
    T evaluateMeanCost(const T* parameters, T* residualsOut) override
    {
        return this->evaluateCost(parameters, residualsOut);
    }

private:
    int m_numParameters;
    NonlinearCostFunction<T>* m_costFunction;
    IterationCallback<T>* m_callback;
    /// Room for what the cost function writes when asked for its values.
    std::vector<T> m_scalarValues;
    std::vector<T> m_initialSteps;
    T m_expansion = 2.0;
    T m_reflection = 1.0;
    T m_contraction = 0.5;
};

template <int k> struct NormL;
extern template class CDownhillSimplexT<float, NormL<1>>;
extern template class CDownhillSimplexT<float, NormL<2>>;
extern template class CDownhillSimplexT<double, NormL<1>>;
extern template class CDownhillSimplexT<double, NormL<2>>;

} // namespace MIRAVEL::minimizer
