/*
 * Turns a runtime choice of norm and algorithm into one of the minimizer template classes.
 * createMinimizer() picks the norm type, then createForNorm() resolves the default algorithm and
 * constructs the object, which the caller owns through the base class. The cost function and
 * callback are handed on as raw pointers.
 */
#include <miravel/minimizer/DownhillSimplexMinimizer.h>
#include <miravel/minimizer/LevenbergMarquardtMinimizer.h>
#include <miravel/minimizer/MinimizerFactory.h>
#include <miravel/minimizer/Norm.h>
#include <miravel/minimizer/PowellConjugateDirectionsMinimizer.h>
#include <miravel/minimizer/TrustRegionQuasiNewtonMinimizer.h>

namespace MIRAVEL::minimizer {

namespace {

template <typename T, typename Norm>
std::unique_ptr<NonlinearMinimizer<T>> createForNorm(NonlinearCostFunction<T>* costFunction,
    int numParameters, int valuesPerResidual, bool auxFlag, IterationCallback<T>* callback,
    int kind)
{
    // Resolved before the switch, which has no case for the default: order 1 gets the trust-region
    // method, the other norm Levenberg-Marquardt.
    if (kind == DefaultMinimizer)
        kind = Norm::order == 1 ? TrustRegionMinimizer : LevenbergMarquardtMinimizer;
    switch (kind) {
    case LevenbergMarquardtMinimizer:
        return std::make_unique<NonlinearMinimizerLevenbergMarquardt<T, Norm>>(
            costFunction, numParameters, valuesPerResidual, auxFlag, callback);
    case TrustRegionMinimizer:
        return std::make_unique<TrustRegionQuasiNewtonMinimizer<T, Norm>>(
            costFunction, numParameters, valuesPerResidual, callback);
    case DownhillSimplexMinimizer:
        return std::make_unique<CDownhillSimplexT<T, Norm>>(
            costFunction, numParameters, valuesPerResidual, callback);
    case PowellMinimizer:
        return std::make_unique<PowellConjugateDirectionsMinimizer<T, Norm>>(
            costFunction, numParameters, valuesPerResidual, callback);
    // An unknown kind yields null rather than an exception, as an unknown norm does in
    // createMinimizer(), so callers have to check the result.
    default:
        return nullptr;
    }
}

} // namespace

// std::type_identity_t keeps callback out of template argument deduction, so T comes from
// costFunction alone and a plain nullptr can be passed as the callback.
template <typename T>
std::unique_ptr<NonlinearMinimizer<T>> createMinimizer(int norm,
    NonlinearCostFunction<T>* costFunction, int numParameters, int valuesPerResidual, bool auxFlag,
    std::type_identity_t<IterationCallback<T>>* callback, int kind)
{
    switch (norm) {
    case 1:
        return createForNorm<T, NormL<1>>(
            costFunction, numParameters, valuesPerResidual, auxFlag, callback, kind);
    case 2:
        return createForNorm<T, NormL<2>>(
            costFunction, numParameters, valuesPerResidual, auxFlag, callback, kind);
    default:
        return nullptr;
    }
}

template std::unique_ptr<NonlinearMinimizer<float>> createMinimizer<float>(
    int, NonlinearCostFunction<float>*, int, int, bool, IterationCallback<float>*, int);
template std::unique_ptr<NonlinearMinimizer<double>> createMinimizer<double>(
    int, NonlinearCostFunction<double>*, int, int, bool, IterationCallback<double>*, int);

} // namespace MIRAVEL::minimizer
