#include <ov/measurement/StandardEnumerations.h>

// Instantiated here so both dictionaries are built while the library loads.
template class ov::SmartEnum<ov::measurement::StandardIlluminationBase>;
template class ov::SmartEnum<ov::measurement::StandardGeometryBase>;
