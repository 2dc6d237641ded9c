#include "GlossStandard.h"

#include <cmath>
#include <stdexcept>

namespace ov::measurement::gloss_standard {

namespace {

constexpr float refractiveIndex = 1.567f;
// 1 / 1.567^2, as Snell's law needs it for cos^2 of the refraction angle.
constexpr float inverseIndexSquared = 0.40725082f;
// Below this cosine the light grazes the surface and is fully reflected.
constexpr float grazingCosine = 0.008f;
// About 1.15 degrees between the pickup and the mirror direction.
constexpr double minimumMirrorAlignment = 0.9998;

} // namespace

float reflectance(const geometry::Direction& light)
{
    const auto mu = static_cast<float>(light[2]);
    if (mu < grazingCosine)
        return 1.0f;
    const float refractedCosineSquared = 1.0f - (1.0f - mu * mu) * inverseIndexSquared;
    if (refractedCosineSquared < 0.0f)
        return 1.0f;
    const float t = std::sqrt(refractedCosineSquared);
    const float perpendicular = (mu - refractiveIndex * t) / (mu + refractiveIndex * t);
    const float parallel = (t - refractiveIndex * mu) / (t + refractiveIndex * mu);
    return 0.5f * (perpendicular * perpendicular + parallel * parallel);
}

const geometry::SingleDirection& checkedLight(
    const geometry::SampleSource& emitter, const geometry::SampleSource& pickup)
{
    const auto* light = dynamic_cast<const geometry::SingleDirection*>(&emitter);
    const auto* view = dynamic_cast<const geometry::SingleDirection*>(&pickup);
    if (!light || !view)
        throw std::runtime_error("invalid gloss geometry");
    // The mirror image about the normal (0, 0, 1): 2 (l . n) n - l.
    const geometry::Direction& l = light->getDirection();
    const geometry::Direction mirror { -l[0], -l[1], l[2] };
    // Written so that a NaN fails as well.
    if (!(ov::dot(view->getDirection(), mirror) >= minimumMirrorAlignment))
        throw std::runtime_error("invalid gloss geometry");
    return *light;
}

} // namespace ov::measurement::gloss_standard
