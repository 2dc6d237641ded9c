#pragma once

#include <cstdint>

namespace MIRAVEL::minimizer {

/// A residual vector to be minimised, implemented by the caller of a minimizer.
///
/// The residual vector holds m = getNumResiduals() x valuesPerResidual values; residual i
/// occupies positions i * valuesPerResidual to i * valuesPerResidual + valuesPerResidual - 1.
/// valuesPerResidual is chosen by whoever creates the minimizer and passed back on every
/// evaluateResiduals() call.
///
/// Ownership: the caller owns the object and keeps it alive for as long as a minimizer borrows
/// it; it is never deleted through this interface (hence the protected destructor).
/// Thread safety: none; setParameters() changes state read by the evaluations.
template <typename T> class NonlinearCostFunction {
public:
    /// Takes the numParameters values the following evaluations use.
    virtual void setParameters(const T* parameters) = 0;
    /// Number of residuals; does not depend on the parameters.
    virtual std::int64_t getNumResiduals() = 0;
    /// Whether evaluateJacobian() supplies analytic derivatives.
    virtual bool hasJacobian() = 0;
    /// Derivatives of residual i, parameter-major: out[j * valuesPerResidual + l] is the
    /// derivative of value l with respect to parameter j.
    virtual void evaluateJacobian(std::int64_t i, T* out) = 0;
    /// Writes all m values for the parameters last set.
    virtual void evaluateResiduals(T* out, int valuesPerResidual) = 0;
    /// Writes the valuesPerResidual values of residual i.
    virtual void evaluateResidual(std::int64_t i, T* out) = 0;

protected:
    ~NonlinearCostFunction() = default;
};

} // namespace MIRAVEL::minimizer
