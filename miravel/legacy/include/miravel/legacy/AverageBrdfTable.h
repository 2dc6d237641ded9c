#pragma once

#include <miravel/legacy/DecodeWrapper.h>
#include <miravel/utils/NonNegativeFactorization.h>

namespace MIRAVEL::legacy::btfdecode {

/// The decoder's luminance times the light's cosine, averaged over 128
/// pseudo-random surface positions (mt19937 with its default seed), for the
/// importance sampler. Rows are light-side cells (row p * nThetaIn + q for
/// azimuth cell p and polar cell q), columns view cells (j * nPhiOut + l).
/// With `halfVector` the light-side cells are half-vector cells (azimuth
/// measured from the view's, polar cells uniform in cos theta). Every
/// sample is at least 2^-23. A table of another shape is first replaced by
/// a zero-filled one of this shape; the averages are added to the table.
/// Throws std::invalid_argument "Average BRDF table: cell counts must be
/// positive" for a count below 1. Reentrant; uses the decoder's
/// evaluateDirections only.
void computeAverageBrdfTable(const DecodeWrapper& decoder, utils::FloatTable& table, int nThetaOut,
    int nPhiOut, int nThetaIn, int nPhiIn, bool halfVector);

} // namespace MIRAVEL::legacy::btfdecode
