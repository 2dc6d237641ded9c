#pragma once

#include <ov/measurement/geometry/SingleDirection.h>

namespace ov::measurement::gloss_standard {

/// The Fresnel reflectance, for unpolarised light, of the black glass of
/// refractive index 1.567 that defines 100 gloss units, lit from `light`
/// (z along the surface normal; used as stored, not normalised). Computed in
/// single precision; grazing light (cosine below 0.008) gives 1.
float reflectance(const geometry::Direction& light);

/// The light of a specular gloss geometry: the emitter, once the emitter and
/// the pickup are known to be single directions and the pickup lies in the
/// emitter's mirror direction (dot product at least 0.9998). Throws
/// std::runtime_error "invalid gloss geometry" otherwise.
const geometry::SingleDirection& checkedLight(
    const geometry::SampleSource& emitter, const geometry::SampleSource& pickup);

} // namespace ov::measurement::gloss_standard
