#pragma once

#include <ov/measurement/Export.h>

#include <cstddef>
#include <string>

namespace ov::measurement {

/// Anything a measurement file yields for one measurement: a Measurement
/// with its samples, or an UnsupportedMeasurement that says why there are
/// none. Lists of measurements hold either through this base.
class OV_MEASUREMENT_EXPORT AnyMeasurement {
public:
    /// The version of this base's (empty) archive record.
    static constexpr int version = 1;

    AnyMeasurement() = default;
    AnyMeasurement(const AnyMeasurement&) = default;
    AnyMeasurement& operator=(const AnyMeasurement&) = default;
    virtual ~AnyMeasurement();

    virtual std::wstring getIdentifier() const = 0;
    virtual std::wstring getName() const = 0;
    virtual std::size_t getNumSamples() const = 0;
};

} // namespace ov::measurement
