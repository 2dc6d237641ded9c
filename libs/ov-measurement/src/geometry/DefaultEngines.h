#pragma once

#include <ov/measurement/geometry/RandomSampling.h>

namespace ov::measurement::geometry {

/// The process-wide engines of the sample sources and of the apertures, each
/// seeded once from the random device. Unguarded: the forms that use them
/// must not run on several threads at once.
RandomEngine& sampleSourceEngine();
RandomEngine& apertureEngine();

} // namespace ov::measurement::geometry
