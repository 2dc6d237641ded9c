#pragma once

#include <ov/measurement/Export.h>

#include <random>

namespace ov::measurement {

/// Seeds `engine` from 624 values of the platform's non-deterministic random
/// device, put through std::seed_seq.
OV_MEASUREMENT_EXPORT void seedFromRandomDevice(std::mt19937& engine);

} // namespace ov::measurement

namespace ov::measurement::geometry {

/// The engine of every random draw of sample sources and apertures.
using RandomEngine = std::mt19937;

/// A uniform number in [0, 1] from two engine outputs w1, w2:
/// (w1 + w2 * 2^32) / 2^64 in double precision. Spelled out rather than
/// taken from std::generate_canonical so a fixed seed gives the same numbers
/// with every standard library.
OV_MEASUREMENT_EXPORT double drawCanonical(RandomEngine& engine);

/// drawCanonical times 2 pi.
OV_MEASUREMENT_EXPORT double drawAngle(RandomEngine& engine);

} // namespace ov::measurement::geometry
