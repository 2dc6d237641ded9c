#include <ov/measurement/StandardEnumerations.h>

// Instantiated here so both dictionaries are built while the library loads,
// exported by the extern declarations of the header, so every library and
// program shares this one dictionary each.
template class ov::SmartEnum<ov::measurement::StandardIlluminationBase>;
template class ov::SmartEnum<ov::measurement::StandardGeometryBase>;
