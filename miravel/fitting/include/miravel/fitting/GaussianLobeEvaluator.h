#pragma once

#include <miravel/fitting/Vector3.h>

#include <cstdint>
#include <memory>

// A small mixture of Gaussian lobes standing for a BRDF model's specular lobe
// at one view angle. The mixture borrows the model's normalisation, geometry
// and grazing terms and its own value near the horizon.

namespace MIRAVEL::brdf {
template <typename T> class LambertBasedBrdfModel;
}

namespace MIRAVEL::fitting::gaussian {

/// One lobe. Anisotropic records are (offsetX, offsetY, width, scale), lobe 0
/// centred; isotropic records use the first two floats as (width, scale).
struct GaussianLobeRecord {
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float width = 0.0f;
    float scale = 0.0f;
};

struct GaussianLobeEvaluator {
    std::shared_ptr<const brdf::LambertBasedBrdfModel<float>> model;
    std::int32_t numLobes = 0;
    bool anisotropic = false;

    GaussianLobeEvaluator(
        std::shared_ptr<const brdf::LambertBasedBrdfModel<float>> model, std::uint32_t numLobes);

    /// World-space unit vectors; rotation of the anisotropy frame about the
    /// normal. `lobes` holds 4 floats per lobe (anisotropic) or 2.
    float evaluate(Vector3 normal, float rotation, const float* modelParams, const float* lobes,
        Vector3 light, Vector3 view) const;
    /// The same in the tangent frame, without the model's normalisation.
    float evaluateLocal(float rotation, const float* modelParams, const float* lobes, Vector3 light,
        Vector3 view, float cosLight) const;
};

/// One lobe about `axis` (tangent frame).
float evaluateGaussianLobe(const GaussianLobeEvaluator& evaluator, Vector3 axis, float rotation,
    const float* modelParams, bool isGGX, float width, float scale, Vector3 light, Vector3 view,
    float cosLight);

/// The approximate integral over the sphere of a lobe of width a.
float gaussianLobeIntegral(float a);

} // namespace MIRAVEL::fitting::gaussian
