/*
 * Carries an error kind, a message and up to two text arguments; the constructors delegate to one
 * another, so the arguments are stored in the order of the placeholders %1 and %2.
 */
#include <miravel/multiflux/layersolver/EngineException.h>

#include <iomanip>
#include <sstream>

namespace MIRAVEL::multiflux::layersolver {

EngineException::EngineException(std::int32_t errorKind, const std::string& message)
    : numerics::NumericsErrorOf<std::runtime_error>(message)
    , m_kind(errorKind)
{
}

EngineException::EngineException(
    std::int32_t errorKind, const std::string& message, std::string argument1)
    : EngineException(errorKind, message)
{
    m_arguments.push_back(std::move(argument1));
}

EngineException::EngineException(std::int32_t errorKind, const std::string& message,
    std::string argument1, std::string argument2)
    : EngineException(errorKind, message, std::move(argument1))
{
    m_arguments.push_back(std::move(argument2));
}

std::string formatArgument(double value)
{
    // Fifteen significant digits hide binary rounding: 0.1 prints as 0.1, not as
    // 0.10000000000000001.
    std::ostringstream text;
    text << std::setprecision(15) << value;
    return text.str();
}

} // namespace MIRAVEL::multiflux::layersolver
