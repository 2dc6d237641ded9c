#pragma once

#include <ov/base/NotNull.h>
#include <ov/measurement/AnyMeasurement.h>
#include <ov/measurement/Export.h>

#include <exception>

namespace ov::measurement {

/// A measurement of a file that could not be turned into samples: its name
/// and the exception that explains why. It has no samples.
class OV_MEASUREMENT_EXPORT UnsupportedMeasurement final : public AnyMeasurement {
public:
    /// Keeps the message, narrowed to Latin-1 ("?" for what it cannot hold),
    /// as a std::runtime_error.
    UnsupportedMeasurement(const std::wstring& name, const std::wstring& errorMessage);
    UnsupportedMeasurement(const std::wstring& name, ov::not_null<std::exception_ptr> exception);

    /// Both the name.
    std::wstring getIdentifier() const override { return m_name; }
    std::wstring getName() const override { return m_name; }
    std::size_t getNumSamples() const override { return 0; }

    const ov::not_null<std::exception_ptr>& getException() const { return m_exception; }
    /// The text of a standard exception, or "measurement unsupported" for
    /// any other; never throws for the stored exception.
    std::wstring getErrorMessage() const;

private:
    std::wstring m_name;
    ov::not_null<std::exception_ptr> m_exception;
};

} // namespace ov::measurement
