/*
 * Gives the minimizer tests a cost function driven by a lambda and a callback that remembers what
 * it was told. Parameters arrive in T through setParameters() and are stored as double; an
 * evaluation runs the callable on the stored values and converts its output to T, so it reflects
 * the latest setParameters() call. The public counters and the list of calls are there for tests
 * to read after a run.
 */
#pragma once

#include <miravel/minimizer/IterationCallback.h>
#include <miravel/minimizer/NonlinearCostFunction.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace MIRAVEL::minimizer::test {

/// A cost function computing its residual vector in double from a callable, converted to T,
/// counting how it is called. Stands in for the program's own cost functions, which also
/// report no Jacobian.
template <typename T> class CallableCostFunction final : public NonlinearCostFunction<T> {
public:
    using Residuals = std::function<void(const double* x, double* out)>;

    CallableCostFunction(
        int parameterCount, std::int64_t residualCount, int valueCount, Residuals function)
        : parameters(parameterCount)
        , numResiduals(residualCount)
        , valuesPerResidual(valueCount)
        , residuals(std::move(function))
    {
    }

    void setParameters(const T* values) override
    {
        ++setParametersCalls;
        for (std::size_t i = 0; i < parameters.size(); ++i)
            parameters[i] = values[i];
    }
    std::int64_t getNumResiduals() override
    {
        ++getNumResidualsCalls;
        return numResiduals;
    }
    // With false here and an empty evaluateJacobian(), derivatives can come only from differences
    // of residuals, which the evaluation counters then include.
    bool hasJacobian() override { return false; }
    void evaluateJacobian(std::int64_t, T*) override { }
    void evaluateResiduals(T* out, int) override
    {
        ++evaluateResidualsCalls;
        // Zero-filled on each call, so entries the callable leaves alone read as 0.
        std::vector<double> values(static_cast<std::size_t>(numResiduals * valuesPerResidual));
        residuals(parameters.data(), values.data());
        for (std::size_t i = 0; i < values.size(); ++i)
            out[i] = static_cast<T>(values[i]);
    }
    // Computes the whole vector to return one residual. Values of a residual lie together: with 3
    // per residual, residual 2 is entries 6 to 8.
    void evaluateResidual(std::int64_t i, T* out) override
    {
        ++evaluateResidualCalls;
        std::vector<double> values(static_cast<std::size_t>(numResiduals * valuesPerResidual));
        residuals(parameters.data(), values.data());
        for (int l = 0; l < valuesPerResidual; ++l)
            out[l] = static_cast<T>(values[static_cast<std::size_t>(i * valuesPerResidual + l)]);
    }

    std::vector<double> parameters;
    std::int64_t numResiduals;
    int valuesPerResidual;
    Residuals residuals;
    int setParametersCalls = 0;
    int getNumResidualsCalls = 0;
    int evaluateResidualsCalls = 0;
    int evaluateResidualCalls = 0;
};

/// Residuals that do not depend on the parameters.
template <typename T>
CallableCostFunction<T> constantResiduals(
    std::vector<double> values, int valuesPerResidual = 1, int numParameters = 1)
{
    // The number of values must be a multiple of valuesPerResidual, since the lambda copies all of
    // them into a buffer sized from this quotient.
    const auto count = static_cast<std::int64_t>(values.size()) / valuesPerResidual;
    return CallableCostFunction<T>(numParameters, count, valuesPerResidual,
        [values](const double*, double* out) { std::copy(values.begin(), values.end(), out); });
}

/// Records every onIteration call.
template <typename T> class RecordingCallback final : public IterationCallback<T> {
public:
    struct Call {
        int iteration;
        T cost;
        std::vector<T> parameters;
    };
    explicit RecordingCallback(int parameterCount)
        : numParameters(parameterCount)
    {
    }
    void onIteration(int iteration, T cost, const T* parameters) override
    {
        // Copies the parameters, so later changes to the caller's array leave earlier records
        // intact.
        calls.push_back(
            { iteration, cost, std::vector<T>(parameters, parameters + numParameters) });
    }
    int numParameters;
    std::vector<Call> calls;
};

} // namespace MIRAVEL::minimizer::test
