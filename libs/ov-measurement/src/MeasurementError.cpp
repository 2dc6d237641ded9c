#include <ov/measurement/MeasurementError.h>

namespace ov::measurement {

// Out of line, so the type information of the measurement errors lives in
// this library alone.
MeasurementError::~MeasurementError() = default;

} // namespace ov::measurement
