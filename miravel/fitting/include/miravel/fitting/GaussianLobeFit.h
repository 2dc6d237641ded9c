#pragma once

#include <memory>

// Fits a small mixture of Gaussian lobes to a BRDF model's specular lobe,
// one view angle at a time, over a stereographic grid of lights around the
// normal; only the brighter samples enter the fit.

namespace MIRAVEL::brdf {
template <typename T> class LambertBasedBrdfModel;
struct BrdfModelInfo;
} // namespace MIRAVEL::brdf

namespace MIRAVEL::fitting::gaussian {

using LobeModelPointer = std::shared_ptr<const brdf::LambertBasedBrdfModel<float>>;

/// Writes the lobe records of the view at polar angle theta (azimuth phi)
/// to `out` and returns the fit error sqrt(sum r^2) / N over the N kept
/// samples. Without `fit`: out = (sqrt 2, 1), error 0.
float fitGaussianLobes(const LobeModelPointer& model, float* out, const float* modelParams,
    const brdf::BrdfModelInfo& info, bool fit, float theta, float phi);

/// fitGaussianLobes for every fit angle of `info`, each at its stride of
/// numGaussParams * numGaussLobes floats; the mean error, 0 without angles.
float fitGaussianLobesForAngles(const LobeModelPointer& model, float* out, const float* modelParams,
    const brdf::BrdfModelInfo& info, bool fit);

} // namespace MIRAVEL::fitting::gaussian
