/*
 * Defines the destructor of AnyMeasurement with the default behaviour.
 */
#include <ov/measurement/AnyMeasurement.h>

namespace ov::measurement {

AnyMeasurement::~AnyMeasurement() = default;

} // namespace ov::measurement
