#pragma once

#include <miravel/multiflux/layersolver/MfMatrix.h>

namespace MIRAVEL::multiflux::layersolver {

/// The four substrate terms (t0 with the offset of geometry list entry 3 added, t1, t2, t3) for
/// every element of equally sized coefficient matrices, over a geometry layer's channel and
/// geometry lists; absorptions below 1e-9 are raised to 1e-9. Channel indices outside 1 to n_ext
/// throw as the substrate-term solvers do (LayerSolvers.h), before the first solve.

/// Two sub-layers (K1, S1) over (K2, S2) of thickness d each, black-backed.
MfMatrixList SolveTwoPairGrid(const MfMatrix& absorption1, const MfMatrix& scattering1,
    const MfMatrix& absorption2, const MfMatrix& scattering2, double thickness,
    const MfMatrixList& channelData, const MfMatrixList& geometryData);

/// One layer (K, S) of thickness d.
MfMatrixList SolveOnePairGrid(const MfMatrix& absorption, const MfMatrix& scattering,
    double thickness, const MfMatrixList& channelData, const MfMatrixList& geometryData);

} // namespace MIRAVEL::multiflux::layersolver
