#pragma once

#include <miravel/fitting/GaussianLobeFit.h>
#include <miravel/utils/Texture.h>

#include <lumf/resource/Resource.h>

#include <vector>

// Turns a material's analytic specular lobe into textures a shader samples:
// per mip level of the lobe resource, Gaussian lobe records per texel and
// fit angle. Large textures fit one representative texel per k-means
// cluster.

namespace MIRAVEL::utils {
class ProgressListener;
}

namespace MIRAVEL::fitting::gaussian {

struct LobeResourceSet {
    /// One channel, or two for an anisotropic lobe; required.
    lumf::resource::ResourceConstPtr lobe;
    lumf::resource::ResourceConstPtr fresnel;
    /// The Fresnel values are indices of refraction.
    bool fresnelIsIor = false;
    lumf::resource::ResourceConstPtr fresnelColor;
    lumf::resource::ResourceConstPtr fresnelAverageScale;
};

/// Fills gaussianOut (and, with integration angles, integralOut) level by
/// level and returns the mean fit error of level 0; 0 for a lobe resource
/// without levels and when the user cancels. `appliedPhysicalSizeMM` gets
/// the size every conversion of the call uses.
/// Throws std::runtime_error "Input has no valid lobe resource!" without a
/// lobe texture of one layer, "Gaussian Fitting: <texts>" when fits fail.
float precomputeLobeTextures(const LobeModelPointer& model, const LobeResourceSet& resources,
    std::vector<utils::Texture<float>>& gaussianOut,
    std::vector<utils::Texture<float>>& integralOut,
    lumf::resource::PhysicalSize& appliedPhysicalSizeMM, const brdf::BrdfModelInfo& info, bool fit,
    const lumf::resource::PhysicalSize& physicalSizeMM, utils::ProgressListener* progress);

/// Joins each level's Gaussian and integral texels into numGaussParams-wide
/// layers: the Gaussian layers, then whole groups of integral channels.
void packLobeTextures(std::vector<utils::Texture<float>>& outputs,
    const std::vector<float>& fitAngles, int numGaussLobes, int numGaussParams,
    const std::vector<utils::Texture<float>>& gaussianOut,
    const std::vector<utils::Texture<float>>& integralOut);

} // namespace MIRAVEL::fitting::gaussian
