#pragma once

#include <miravel/numerics/NumericsError.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::multiflux::layersolver {

/// The groups of EngineException, as GetKind() reports them.
enum EngineErrorKind : std::int32_t {
    UnknownPhaseFunctionKind = 0,
    EigenDecompositionKind = 1, ///< the eigen-decomposition failed or was given non-finite input
    SizeOrSetupKind = 2, ///< mismatched sizes, incomplete set-up, an argument outside its range
    UnknownIntegrandKind = 3,
};

/// The layer solver's one exception: a fixed message, a small kind that groups the errors and
/// the values for the message's placeholders ("%1", "%2"), which nobody substitutes here.
///
/// Kinds: 0 an unknown phase-function type, 1 a failed eigen-decomposition, 2 mismatched sizes,
/// incomplete set-up or an argument outside its range, 3 an unknown integrand. A value type,
/// copied deeply; no shared state. Also of the numerics error family, so one catch takes
/// every refusal of the engine, the layer solver and the minimizers.
class EngineException : public numerics::NumericsErrorOf<std::runtime_error> {
public:
    EngineException(std::int32_t errorKind, const std::string& message);
    EngineException(std::int32_t errorKind, const std::string& message, std::string argument1);
    EngineException(std::int32_t errorKind, const std::string& message, std::string argument1,
        std::string argument2);

    std::int32_t GetKind() const noexcept { return m_kind; }
    /// The placeholder values, "%1" first.
    const std::vector<std::string>& GetArguments() const noexcept { return m_arguments; }

private:
    std::int32_t m_kind;
    std::vector<std::string> m_arguments;
};

/// A number as it appears in an exception argument: up to 15 significant digits, "nan", "inf".
std::string formatArgument(double value);

} // namespace MIRAVEL::multiflux::layersolver
