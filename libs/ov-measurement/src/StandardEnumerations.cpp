#include <ov/measurement/StandardEnumerations.h>

// Instantiated here so both dictionaries are built while the library loads,
// and exported so every library and program shares this one dictionary each.
template class OV_MEASUREMENT_EXPORT ov::SmartEnum<ov::measurement::StandardIlluminationBase>;
template class OV_MEASUREMENT_EXPORT ov::SmartEnum<ov::measurement::StandardGeometryBase>;
