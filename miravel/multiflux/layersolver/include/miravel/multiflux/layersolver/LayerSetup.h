#pragma once

#include <miravel/multiflux/layersolver/MfMatrix.h>

namespace MIRAVEL::multiflux::layersolver {

/// The measurement geometry a geometry layer serves.
enum class GeometryVariant {
    Incidence0Detection45, ///< incidence channel 1, detection channel 4
    Incidence45Detection0, ///< incidence channel 4, detection channel 1
};

/// Fills the channel list [solid angles, signed cosines, Fresnel reflectances, isotropic
/// scattering] of a geometry layer of index n, and its geometry list [Lambertian reference 8 x 8,
/// incidence, detection, offset]. The internal grid is the nine refracted external angles, then
/// 52, 63, 73, 82, 90 (K = 13); at n = 1 it is the external grid itself (K = 8). The lists are
/// only written when everything succeeded. Throws EngineException kind 2 "Refractive index %1
/// is not a positive finite number" and the errors of the parts it uses.
void SetupGeometryLayer(double n, const MfMatrix& offset, GeometryVariant variant,
    MfMatrixList& channelData, MfMatrixList& geometryData);

/// Fills the lists of a flake layer of index n: channel [solid angles, signed cosines, sines,
/// Fresnel reflectances, isotropic scattering], geometry (nine fixed tables, the Lambertian
/// reference 15 x 15 first), the 41 flake phase matrices, and the grid [external angles,
/// internal angles, spreads, external cosines, sines, solid angles]. Costs about 23 million
/// integrand evaluations at n = 1.5. Throws as SetupGeometryLayer.
void SetupFlakeLayer(double n, MfMatrixList& channelData, MfMatrixList& geometryData,
    MfMatrixList& flakePhaseList, MfMatrixList& gridData);

} // namespace MIRAVEL::multiflux::layersolver
