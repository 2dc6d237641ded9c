#pragma once

#include <miravel/minimizer/NonlinearCostFunction.h>
#include <miravel/numerics/NumericsError.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::minimizer::detail {

/// Refuses, with `refusal` as the start of the message, a cost function that is not
/// real-valued: more than one value (the product of residuals and values per residual), or a
/// negative residual count. Returns the room its evaluateResiduals(out, 1) writes into:
/// one value per residual, so a product of 0 with several residuals (values per residual 0)
/// still finds room for all it writes.
template <typename T>
std::size_t checkRealValued(
    NonlinearCostFunction<T>& costFunction, int valuesPerResidual, const char* refusal)
{
    const std::int64_t residuals = costFunction.getNumResiduals();
    if (residuals * static_cast<std::int64_t>(valuesPerResidual) > 1)
        throw numerics::NumericsErrorOf<std::invalid_argument>(refusal);
    if (residuals < 0)
        throw numerics::NumericsErrorOf<std::invalid_argument>(
            std::string(refusal) + ": " + std::to_string(residuals) + " residuals");
    return static_cast<std::size_t>(std::max<std::int64_t>(residuals, 1));
}

/// The norm of a real-valued cost function's one value at `parameters`; with `residualsOut`
/// the value is asked for as residual 0 and left there. `values` holds the room
/// checkRealValued() returned; its first value is the one that counts.
template <typename T, typename Norm>
T evaluateScalarCost(NonlinearCostFunction<T>& costFunction, std::vector<T>& values,
    const T* parameters, T* residualsOut)
{
    costFunction.setParameters(parameters);
    if (residualsOut) {
        costFunction.evaluateResidual(0, residualsOut);
        return Norm::evaluate(residualsOut, 1);
    }
    values.front() = 0;
    costFunction.evaluateResiduals(values.data(), 1);
    return Norm::evaluate(values.data(), 1);
}

} // namespace MIRAVEL::minimizer::detail
