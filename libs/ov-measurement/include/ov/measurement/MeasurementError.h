#pragma once

#include <ov/base/Error.h>
#include <ov/measurement/Export.h>

namespace ov::measurement {

/// Base of every error that says a value given to a device description
/// names nothing the instrument offers: an unknown geometry name
/// (`MeasurementErrorOf<std::runtime_error>` "unknown ... geometry name
/// \"...\""), an aperture diameter or key, or a normal index
/// (`MeasurementErrorOf<std::invalid_argument>`). `catch (const
/// MeasurementError&)` tells such a value from a bug. Errors of archived
/// measurements are archive errors (ov/serialization/Exceptions.h).
class OV_MEASUREMENT_EXPORT MeasurementError : public ov::Error {
public:
    ~MeasurementError() override;

protected:
    MeasurementError() = default;
    MeasurementError(const MeasurementError&) = default;
    MeasurementError& operator=(const MeasurementError&) = default;
};

/// A measurement error that is also the standard exception the function
/// documents, e.g. `MeasurementErrorOf<std::invalid_argument>` for an
/// aperture the instrument does not have.
template <class StdException>
using MeasurementErrorOf = ov::ErrorOf<StdException, MeasurementError>;

} // namespace ov::measurement
