#pragma once

#include <miravel/multiflux/layersolver/MfMatrix.h>

#include <cstdint>

namespace MIRAVEL::multiflux::layersolver {

/// 1 x N flux-weighted mean Fresnel reflectances of the layer's top interface (index n over
/// air) per internal channel: channels 1 to M - 1 are the images of the external ones, the rest
/// lie beyond the critical angle and get 1; both hemispheres carry the same values; n = 1 gives
/// zeros. Boundary angles in degrees.
MfMatrix FresnelChannelTerms(double n, const MfMatrix& internalAngles, const MfMatrix& solidAngles,
    const MfMatrix& signedCosines, std::uint64_t externalAngleCount);

/// N x N: sigma_i Omega_i (1 + b mu_i mu_j) / (4 pi |mu_j|), sigma_i = -1 in the second
/// hemisphere.
MfMatrix IsotropicScatteringMatrix(
    const MfMatrix& solidAngles, const MfMatrix& signedCosines, double b);

/// The raw N x N phase matrix of mirror flakes whose normals spread with width sigma.
MfMatrix FlakePhaseMatrix(const MfMatrix& solidAngles, const MfMatrix& signedCosines,
    const MfMatrix& sines, double spread);

/// One normalised phase matrix per spread (columns' absolute sums 1 / |mu_j|), in the spreads'
/// order. Only phasefunctionType 0 exists; any other throws EngineException kind 0
/// "PhasefunctionType unknown".
MfMatrixList FlakePhaseMatrices(const MfMatrix& solidAngles, const MfMatrix& signedCosines,
    const MfMatrix& sines, std::int32_t phasefunctionType, const MfMatrix& spreads);

} // namespace MIRAVEL::multiflux::layersolver
