#pragma once

#include <miravel/multiflux/layersolver/MfMatrix.h>

#include <cstdint>

namespace MIRAVEL::multiflux::layersolver {

/// The 9 boundary angles (degrees) of a geometry layer's 8 external channels.
MfMatrix GeometryExternalAngles();
/// The 16 boundary angles of a flake layer's 15 external channels.
MfMatrix FlakeExternalAngles();
/// The 41 flake spreads 0.05, 0.055, ... 0.25.
MfMatrix FlakeSpreads();

/// The external boundary angles refracted into a layer of index n, followed by the multiples of
/// step above the last one up to 90. n = 1 gives a copy. Throws EngineException kind 2
/// "AddAnglesForOneLayer not initialized properly" when the steps do not end exactly at 90.
MfMatrix AddAnglesForOneLayer(const MfMatrix& externalAngles, double n, double step);

/// The refracted angles followed by equal steps from the last one to 90, T columns in all.
/// n = 1 gives a copy. T below the external count throws the Linspace column error.
MfMatrix AddAnglesForOneLayerLinspace(
    const MfMatrix& externalAngles, double n, std::uint64_t totalColumns);

/// [signed mean cosines, sines, solid angles], each 1 x 2K, of K channels between K + 1 boundary
/// angles; the second hemisphere repeats the first with negated cosines.
MfMatrixList ChannelGeometry(const MfMatrix& boundaryAngles);
/// [signed mean cosines, solid angles] as ChannelGeometry, without the sines.
MfMatrixList ChannelCosines(const MfMatrix& boundaryAngles);

} // namespace MIRAVEL::multiflux::layersolver
