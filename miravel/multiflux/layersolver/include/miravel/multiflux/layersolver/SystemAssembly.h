#pragma once

#include <miravel/multiflux/layersolver/MfMatrix.h>

namespace MIRAVEL::multiflux::layersolver {

/// Boundary-value systems of a layer whose N fluxes obey dI/dz = F I, with
/// F = S P - diag((K_a + S) / mu) for an absorption K_a and scattering S. The general solution
/// V diag(exp(lambda z)) c is bound at the top (rows 0 to K - 1) and the bottom (rows K to N - 1,
/// or, for two sub-layers, the interface rows K to K + N - 1 and the bottom rows) through the
/// boundary matrices C. Sizes are not checked beyond what the matrix operations check; without a
/// clamp a large lambda * depth overflows exp to infinity. Each call works on its own copies.

/// {Lambda clamped to [-300, 300], V, A}, bottom at depth 1.
MfMatrixList AssembleLayerSystem(const double& absorption, const double& scattering,
    const MfMatrix& signedCosines, const MfMatrix& scatteringMatrix, const MfMatrix& boundary);
/// {Lambda clamped to [-300, 300], V, A1, A2}, bottom at depth 1.
MfMatrixList AssembleLayerSystemTwoBoundaries(const double& absorption, const double& scattering,
    const MfMatrix& signedCosines, const MfMatrix& scatteringMatrix, const MfMatrix& boundary1,
    const MfMatrix& boundary2);
/// {Lambda, V, A1, A2}, bottom at depth d, no clamp.
MfMatrixList AssembleLayerSystemThickness(const double& absorption, const double& scattering,
    const double& thickness, const MfMatrix& signedCosines, const MfMatrix& scatteringMatrix,
    const MfMatrix& boundary1, const MfMatrix& boundary2);
/// {lambda (2N x 1), V_b, A} of two sub-layers of thickness d each, upper pair first; the
/// interface between them reflects nothing. No clamp.
MfMatrixList AssembleTwoPairSystem(const double& absorption1, const double& scattering1,
    const double& absorption2, const double& scattering2, const double& thickness,
    const MfMatrix& signedCosines, const MfMatrix& scatteringMatrix, const MfMatrix& boundary);
/// {lambda (2N x 1), V_b, A} of two given flux matrices, upper first: interface at d1, bottom at
/// d1 + d2, eigenvalues clamped to [-250, 250].
MfMatrixList AssembleTwoMatrixSystem(const double& upperThickness, const double& lowerThickness,
    const MfMatrix& upperFluxMatrix, const MfMatrix& lowerFluxMatrix, const MfMatrix& boundary);
/// {V, A, s} of a given flux matrix at depth 1: a column whose eigenvalue exceeds 700 has its top
/// rows scaled by s_j = exp(-lambda_j) and its bottom rows by 1; the coefficients are s (.) c'.
MfMatrixList AssembleScaledSystem(const MfMatrix& fluxMatrix, const MfMatrix& boundary);

/// F = S P - diag((K_a + S) / mu).
MfMatrix LayerFluxMatrix(const double& absorption, const double& scattering,
    const MfMatrix& signedCosines, const MfMatrix& scatteringMatrix);

} // namespace MIRAVEL::multiflux::layersolver
