#pragma once

#include <miravel/multiflux/layersolver/MfMatrix.h>

namespace MIRAVEL::multiflux::layersolver {

/// n x n reflection of a substrate with reflectance w of which the fraction x is specular; a and
/// b are rows of 2n solid angles and signed mean cosines, of which the first n are read. Row l is
/// the outgoing channel: (1 - x) w |b_l a_l| / pi, plus x w on the diagonal. Mismatched halves of
/// a and b throw the size errors of ElementwiseMultiply.
MfMatrix SubstrateMatrix(const double& w, const double& x, const MfMatrix& a, const MfMatrix& b);

/// The same substrate seen through a smooth interface with the per-channel Fresnel reflectances R
/// (2n entries, first n read), including every bounce between interface and substrate. Nothing
/// is guarded: an R(0) of 1 or more gives infinities or NaN.
MfMatrix InterfaceBackedSubstrateMatrix(
    const double& w, const double& x, const MfMatrix& a, const MfMatrix& b, const MfMatrix& R);

} // namespace MIRAVEL::multiflux::layersolver
