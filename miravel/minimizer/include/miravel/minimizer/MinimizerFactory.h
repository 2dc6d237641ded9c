#pragma once

#include <miravel/minimizer/IterationCallback.h>
#include <miravel/minimizer/NonlinearCostFunction.h>
#include <miravel/minimizer/NonlinearMinimizer.h>

#include <memory>
#include <type_traits>

namespace MIRAVEL::minimizer {

/// Algorithm codes of createMinimizer().
enum MinimizerKind : int {
    DefaultMinimizer = 0, ///< trust region for norm 1, Levenberg-Marquardt for norm 2
    LevenbergMarquardtMinimizer = 1,
    TrustRegionMinimizer = 2,
    DownhillSimplexMinimizer = 3,
    PowellMinimizer = 4,
};

/// Builds the minimizer of `kind` for the L`norm` cost (norm 1 or 2), borrowing
/// `costFunction` and `callback` (which may be null). Returns null for any other norm or kind.
/// Throws NumericsErrorOf<std::invalid_argument> from kinds 3 and 4 for a cost function with
/// more than one residual value or a negative residual count ("Downhill-simplex expects real-valued
/// functions", "Powell minimizer expects real-valued functions"). Both precisions behave
/// identically; the precision follows from the cost function alone, so a null callback needs no
/// cast.
template <typename T>
std::unique_ptr<NonlinearMinimizer<T>> createMinimizer(int norm,
    NonlinearCostFunction<T>* costFunction, int numParameters, int valuesPerResidual, bool auxFlag,
    std::type_identity_t<IterationCallback<T>>* callback, int kind = DefaultMinimizer);

extern template std::unique_ptr<NonlinearMinimizer<float>> createMinimizer<float>(
    int, NonlinearCostFunction<float>*, int, int, bool, IterationCallback<float>*, int);
extern template std::unique_ptr<NonlinearMinimizer<double>> createMinimizer<double>(
    int, NonlinearCostFunction<double>*, int, int, bool, IterationCallback<double>*, int);

} // namespace MIRAVEL::minimizer
