#pragma once

#include <miravel/multiflux/layersolver/MfMatrix.h>

#include <cstdint>
#include <vector>

namespace MIRAVEL::multiflux::layersolver {

/// The solvers of a layer's boundary-value systems (see SystemAssembly.h). Channel indices count
/// from 1: incidence channel i is the downward flux i - 1, detection channel j the upward flux
/// K + j - 1. W, the Lambertian reference (geometry list entry 0, n_ext x n_ext), normalises the
/// reflectance factors rho(i, j) = (u_j T(j - 1) + sigma) / W(j - 1, i - 1), with T = 1 - R and
/// sigma the specular R(i - 1) where j = i in the solvers that include it.
///
/// Channel indices below 1 (or NaN) throw EngineException kind 2 "Channel index %1 is outside the
/// range 1 to %2" (the index, n_ext) before anything is computed. The four geometry and list
/// solvers lower indices above n_ext to n_ext (the list solvers in the caller's lists); the two
/// substrate-term solvers refuse them with the same error. A singular system only prints its
/// notice (LinearSolvers.h). Each call works on its own temporaries.

/// rho(i, j) + offset with the specular term, or the total reflectance when offset < 0.
double SolveGeometryReflectance(double absorption, double scattering, const MfMatrix& signedCosines,
    const MfMatrix& fresnel, const MfMatrix& scatteringMatrix, const MfMatrix& boundary,
    const MfMatrixList& geometryData, std::uint64_t incidence, std::uint64_t detection,
    double offset);

/// {total reflectance with boundary1, transmitted flux at the bottom with boundary2}.
std::vector<double> SolveReflectanceTransmittance(double absorption, double scattering,
    const MfMatrix& signedCosines, const MfMatrix& fresnel, const MfMatrix& scatteringMatrix,
    const MfMatrix& boundary1, const MfMatrix& boundary2, const MfMatrixList& geometryData,
    std::uint64_t incidence);

/// 1 x (n + 1): rho of every (incidence, detection) entry without the specular term, then the
/// total reflectance under the last solved incidence; n is the incidence list's column count and
/// the detection list must have as many entries ("Detection list has %1 entries, fewer than %2").
/// One solve per change of incidence; repeated pairs come from a per-call cache.
MfMatrix SolveFlakeReflectances(const MfMatrix& fresnel, const MfMatrix& fluxMatrix,
    const MfMatrix& boundary, const MfMatrix& lambertReference, MfMatrix& incidenceChannels,
    MfMatrix& detectionChannels);

/// 1 x n: rho of every entry without the specular term, with the fluxes of one solve for the
/// first incidence; each entry is normalised by its own W(j - 1, i - 1). The lower sub-layer's
/// thickness and flux matrix come first.
MfMatrix SolveTwoMatrixReflectances(double lowerThickness, double upperThickness,
    const MfMatrix& fresnel, const MfMatrix& lowerFluxMatrix, const MfMatrix& upperFluxMatrix,
    const MfMatrix& boundary, const MfMatrix& lambertReference, MfMatrix& incidenceChannels,
    MfMatrix& detectionChannels);

/// 1 x 4 substrate terms of one layer of thickness d: t0 = rho(i, j), t1 the downward flux
/// reaching the bottom, t2 the diffuse-from-below to detection j transmittance factor, t3 the
/// diffuse flux returned to the bottom. flippedBoundary is the layer turned upside down.
MfMatrix SolveOnePairSubstrateTerms(double absorption, double scattering, double thickness,
    const MfMatrix& solidAngles, const MfMatrix& signedCosines, const MfMatrix& fresnel,
    const MfMatrix& scatteringMatrix, const MfMatrix& flippedBoundary, const MfMatrix& boundary,
    const MfMatrixList& geometryData, std::uint64_t incidence, std::uint64_t detection);

/// The substrate terms of two sub-layers of thickness d each, upper pair first.
MfMatrix SolveTwoPairSubstrateTerms(double absorption1, double scattering1, double absorption2,
    double scattering2, double thickness, const MfMatrix& solidAngles,
    const MfMatrix& signedCosines, const MfMatrix& fresnel, const MfMatrix& scatteringMatrix,
    const MfMatrix& boundary, const MfMatrixList& geometryData, std::uint64_t incidence,
    std::uint64_t detection);

} // namespace MIRAVEL::multiflux::layersolver
