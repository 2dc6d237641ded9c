#pragma once

#include <ov/measurement/AnyMeasurement.h>
#include <ov/measurement/UnsupportedMeasurement.h>

#include <filesystem>
#include <memory>
#include <string>

namespace tinctra_test {

inline std::wstring fixture(const char* name)
{
    return (std::filesystem::path(TINCTRA_XML_FIXTURES) / name).wstring();
}

/// The reason of an unsupported measurement; "(read)" for a read one.
inline std::wstring errorOf(const std::shared_ptr<ov::measurement::AnyMeasurement>& measurement)
{
    const auto* unsupported
        = dynamic_cast<const ov::measurement::UnsupportedMeasurement*>(measurement.get());
    return unsupported ? unsupported->getErrorMessage() : L"(read)";
}

} // namespace tinctra_test
