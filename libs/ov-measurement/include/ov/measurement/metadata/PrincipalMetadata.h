#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/SpectralCorrectionMode.h>

#include <chrono>
#include <cstdint>
#include <ratio>
#include <string>

namespace ov::measurement::metadata {

/// A measurement's time: 100-nanosecond ticks since 1970-01-01 00:00:00 UTC.
using DateTime = std::chrono::time_point<std::chrono::system_clock,
    std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>;

/// The fixed metadata of a measurement: its name, date and time, and
/// spectral correction mode. The measurement that holds it sets the
/// defaults.
class PrincipalMetadata {
public:
    std::wstring getName() const { return m_name; }
    void setName(const std::wstring& name) { m_name = name; }
    const DateTime& getDateTime() const { return m_dateTime; }
    void setDateTime(const DateTime& dateTime) { m_dateTime = dateTime; }
    SpectralCorrectionMode getCorrectionMode() const { return m_correctionMode; }
    void setCorrectionMode(SpectralCorrectionMode mode) { m_correctionMode = mode; }

private:
    std::wstring m_name;
    DateTime m_dateTime {};
    SpectralCorrectionMode m_correctionMode = SpectralCorrectionMode::None;
};

} // namespace ov::measurement::metadata
