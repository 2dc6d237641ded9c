#pragma once

#include <miravel/multiflux/layersolver/MfMatrix.h>

#include <cstdint>

namespace MIRAVEL::multiflux::layersolver {

/// The 2K x 2K boundary matrix (K = N / 2) with U' top right, sending upward fluxes at the top
/// back down, and L' bottom left, sending downward fluxes at the bottom back up; zero elsewhere.
/// U and L are K x K blocks, or 1 x N rows whose second (U) or first (L) K entries become the
/// diagonal.
MfMatrix BoundaryBlockMatrix(std::uint64_t N, const MfMatrix& U, const MfMatrix& L);

/// Orientation 0: the interface (Fresnel row, channel list entry 2) at the top over a black
/// bottom; orientation 1: the layer upside down, black top and the interface at the bottom. The
/// channel list is a geometry layer's [solid angles, signed cosines, Fresnel reflectances, ...].
MfMatrix BlackBackedBoundary(std::int32_t orientation, const MfMatrixList& channelData);

} // namespace MIRAVEL::multiflux::layersolver
