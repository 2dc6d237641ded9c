#pragma once

namespace MIRAVEL::minimizer {

/// The interface of every minimizer: minimises the norm of a borrowed cost function's residual
/// vector over a caller-owned parameter array.
///
/// Ownership: a minimizer borrows its cost function and callback; whoever obtained it from
/// createMinimizer() owns it and deletes it through this class.
/// Thread safety: one thread at a time per minimizer and cost function.
/// Errors: minimize() reports none; the concrete constructors document what they refuse.
template <typename T> class NonlinearMinimizer {
public:
    virtual ~NonlinearMinimizer() = default;

    /// Moves `parameters` from the start point to the result. `finalCost` and `residualsOut`
    /// may be null. The meaning of `tolerance`, `maxIterations` and of the returned count
    /// belongs to each algorithm.
    virtual int minimize(
        T* parameters, T* finalCost, T* residualsOut, T tolerance, int maxIterations)
        = 0;
    virtual void setTolerance(T value) = 0;
    virtual void setInitialStepSize(T initialRadius, T stepSize) = 0;
    /// Norm of the residuals at `parameters`; the raw residuals go to `residualsOut` if given.
    virtual T evaluateCost(const T* parameters, T* residualsOut) = 0;
    virtual T evaluateMeanCost(const T* parameters, T* residualsOut) = 0;

    /// The minimizers that honour it end as soon as the cost falls strictly below it.
    T costThreshold = 0;

protected:
    NonlinearMinimizer() = default;
    NonlinearMinimizer(const NonlinearMinimizer&) = delete;
    NonlinearMinimizer& operator=(const NonlinearMinimizer&) = delete;
};

} // namespace MIRAVEL::minimizer
