#pragma once

#include <string>
#include <utility>

namespace MIRAVEL::minimizer {

/// How the last minimize() call of a minimizer ended.
enum class MinimizationStatus {
    NotRun, ///< no minimize() call yet
    Converged, ///< a tolerance test of the algorithm was met
    CostBelowThreshold, ///< the cost fell strictly below costThreshold
    IterationLimit, ///< maxIterations (or the evaluation budget it sets) was used up
    NoProgress, ///< no further improvement possible at the working precision
    InvalidInput, ///< the input was refused: the parameters did not move
};

/// The ending of a minimize() call: the status and a sentence saying which test ended it (or
/// what was refused), for logs and error messages.
struct MinimizationSummary {
    MinimizationStatus status = MinimizationStatus::NotRun;
    std::string message = "not run";
};

/// The interface of every minimizer: minimises the norm of a borrowed cost function's residual
/// vector over a caller-owned parameter array.
///
/// Ownership: a minimizer borrows its cost function and callback; whoever obtained it from
/// createMinimizer() owns it and deletes it through this class.
/// Thread safety: one thread at a time per minimizer and cost function.
/// Errors: minimize() throws nothing of its own and returns a count; how it ended is in
/// summary() afterwards. The concrete constructors document what they refuse.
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

    /// How the last minimize() call ended. Not virtual: the interface's slots stay as they are.
    const MinimizationSummary& summary() const noexcept { return m_summary; }

    /// The minimizers that honour it end as soon as the cost falls strictly below it.
    T costThreshold = 0;

protected:
    NonlinearMinimizer() = default;
    void setSummary(MinimizationStatus status, std::string message)
    {
        m_summary = { status, std::move(message) };
    }
    NonlinearMinimizer(const NonlinearMinimizer&) = delete;
    NonlinearMinimizer& operator=(const NonlinearMinimizer&) = delete;

private:
    MinimizationSummary m_summary;
};

} // namespace MIRAVEL::minimizer
