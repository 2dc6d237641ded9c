#pragma once

#include "FittingLoop.h"
#include "LobeClustering.h"

#include <miravel/fitting/GaussianFitDriver.h>

#include <vector>

// The integral stage of the fitting driver: per texel and integration angle
// the directional albedo of the texel's GGX lobe (main and grazing part) or,
// for a coloured Fresnel, the scale and bias of the split Schlick albedo,
// from tables built once per cluster and angle.

namespace MIRAVEL::fitting::gaussian {

struct LobeIntegralInputs {
    const utils::Texture<float>& lobes;
    bool anisotropicPair;
    const LobeResourceSet& resources;
    std::uint64_t level;
    lumf::resource::PhysicalSize sizeMM;
    int fresnelParameters;
    bool coloured;
    bool normalizedFresnel;
    bool separable;
    const std::vector<float>& angles;
};

/// Fills `integral` (W x H x 1 x (2 or 4) nInt); may replace the clusters by
/// Fresnel bins.
void precomputeLobeIntegrals(const LobeIntegralInputs& inputs, LobeClusters& clusters,
    utils::Texture<float>& integral, const FittingLoop& loop);

} // namespace MIRAVEL::fitting::gaussian
