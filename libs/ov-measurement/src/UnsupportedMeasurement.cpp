/*
 * Records why a measurement is unsupported, as an exception kept under a name. A plain message is
 * wrapped in a std::runtime_error first, so both constructors end in the same state.
 */
#include <ov/measurement/UnsupportedMeasurement.h>

#include <ov/base/StringConversion.h>

#include <stdexcept>

namespace ov::measurement {

UnsupportedMeasurement::UnsupportedMeasurement(
    const std::wstring& name, const std::wstring& errorMessage)
    : UnsupportedMeasurement(name,
        ov::not_null<std::exception_ptr>(std::make_exception_ptr(
            std::runtime_error(ov::wstring_to_latin1_strict(errorMessage)))))
{
}

UnsupportedMeasurement::UnsupportedMeasurement(
    const std::wstring& name, ov::not_null<std::exception_ptr> exception)
    : m_name(name)
    , m_exception(std::move(exception))
{
}

std::wstring UnsupportedMeasurement::getErrorMessage() const
{
    // An exception_ptr gives no direct access to its object, so it is rethrown and caught here.
    // Exceptions not derived from std::exception carry no what() and get the fixed text.
    try {
        std::rethrow_exception(m_exception.get());
    } catch (const std::exception& error) {
        return ov::latin1_to_wstring(error.what());
    } catch (...) {
        return L"measurement unsupported";
    }
}

} // namespace ov::measurement
