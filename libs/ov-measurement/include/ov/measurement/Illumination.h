#pragma once

#include <ov/color/Spectrum.h>
#include <ov/measurement/StandardEnumerations.h>

#include <variant>

namespace ov::measurement {

/// The light of a measurement: a standard illumination condition
/// (alternative 0) or the spectral power distribution of the light
/// (alternative 1).
using Illumination = std::variant<StandardIllumination, ov::Spectrum>;

} // namespace ov::measurement
