#pragma once

#include <cstdint>
#include <vector>

namespace ov {
class ProgressListener;
}

namespace MIRAVEL::utils {
template <typename T> class Texture;
}

namespace MIRAVEL::mview {

/// Level 0 is the full lat-long picture, each further level a box
/// reduction of the one before.
using LatLongPyramid = std::vector<utils::Texture<float>>;

enum class SphericalKernel { Diffuse, GGX, Gaussian };

/// The Gaussian kernel's width in radians with its reciprocal, and its norm
/// with its reciprocal (the norm cancels in the normalisation).
struct GaussParams {
    double sigma = 0;
    double inverseSigma = 0;
    double norm = 1;
    double inverseNorm = 1;
};

/// One kernel with its parameter: `ggxAlphaSquared` is read by GGX only,
/// `gauss` by Gaussian only.
struct SphericalKernelSettings {
    SphericalKernel kind = SphericalKernel::Diffuse;
    double ggxAlphaSquared = 0;
    GaussParams gauss;
};

/// All channels of slice 0 at the continuous position (x, y), texel
/// centres at integers; weights in double precision. A wrapped axis wraps
/// around, a clamped one holds the edge texel.
void sampleLatLongBilinear(
    const utils::Texture<float>& picture, double x, double y, bool wrapX, bool wrapY, float* out);

/// Fills levels 1.. of a pyramid whose level 0 holds the picture; does
/// nothing with fewer than two levels or when level 1 already has pixels.
void buildLatLongPyramid(LatLongPyramid& pyramid, ov::ProgressListener* progress);

/// Convolves the sphere held by the complete pyramid `source` with the
/// kernel into every pixel of `target`, which the caller sizes (depth 1,
/// the source's channels). Rows run on OpenMP workers; each pixel depends
/// only on the source, so the result does not depend on the thread count.
/// Throws ov::ErrorOf<std::runtime_error> "Spherical Filter: Not applicable
/// to 3D images", "Spherical Filter: Input and out #channels mismatch", or
/// "Filter Texture: <worker texts>" when a row failed.
void sphericalFilter(const SphericalKernelSettings& kernel, const LatLongPyramid& source,
    utils::Texture<float>& target, ov::ProgressListener* progress);

} // namespace MIRAVEL::mview
