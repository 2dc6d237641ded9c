#pragma once

#include <miravel/minimizer/NonlinearCostFunction.h>

#include <cstdint>

namespace MIRAVEL::minimizer::detail {

/// Whether a cost function yields at most one value, as the derivative-free minimizers need.
template <typename T>
bool isRealValued(NonlinearCostFunction<T>& costFunction, int valuesPerResidual)
{
    return costFunction.getNumResiduals() * static_cast<std::int64_t>(valuesPerResidual) <= 1;
}

/// The norm of a real-valued cost function's one value at `parameters`; with `residualsOut`
/// the value is asked for as residual 0 and left there.
template <typename T, typename Norm>
T evaluateScalarCost(NonlinearCostFunction<T>& costFunction, const T* parameters, T* residualsOut)
{
    costFunction.setParameters(parameters);
    if (residualsOut) {
        costFunction.evaluateResidual(0, residualsOut);
        return Norm::evaluate(residualsOut, 1);
    }
    T local = 0;
    costFunction.evaluateResiduals(&local, 1);
    return Norm::evaluate(&local, 1);
}

} // namespace MIRAVEL::minimizer::detail
