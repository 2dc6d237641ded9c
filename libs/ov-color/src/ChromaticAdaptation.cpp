/*
 * Builds the matrix that carries XYZ colours seen under one white point to matching colours under
 * another, by scaling cone responses. Both whites are taken at unit luminance, so the result
 * depends on their chromaticities and the chosen method alone.
 */
#include <ov/color/ChromaticAdaptation.h>

#include "UnitLuminanceXYZ.h"

namespace ov {

namespace {

// XYZ -> cone responses of each method.
ColorMatrix coneMatrix(ChromaticAdaptation method)
{
    switch (method) {
    case ChromaticAdaptation::Sharp:
        return ColorMatrix::fromRows({ 1.2694f, -0.0988f, -0.1706f, -0.8364f, 1.8006f, 0.0357f,
            0.0297f, -0.0315f, 1.0018f });
    case ChromaticAdaptation::CMCCAT2000:
        return ColorMatrix::fromRows(
            { 0.7982f, 0.3389f, -0.1371f, -0.5918f, 1.5512f, 0.0406f, 0.0008f, 0.0239f, 0.9753f });
    case ChromaticAdaptation::CAT02:
        return ColorMatrix::fromRows(
            { 0.7328f, 0.4296f, -0.1624f, -0.7036f, 1.6975f, 0.0061f, 0.0030f, 0.0136f, 0.9834f });
    // Any value without a case of its own gets the Bradford matrix. NoAdaptation would land here
    // too, but the caller returns before asking for a cone matrix.
    case ChromaticAdaptation::Bradford:
    default:
        return ColorMatrix::fromRows(
            { 0.8951f, 0.2664f, -0.1614f, -0.7502f, 1.7135f, 0.0367f, 0.0389f, -0.0685f, 1.0296f });
    }
}

} // namespace

ColorMatrix getChromaticAdaptationMatrix(const Chromaticity& sourceWhite,
    const Chromaticity& destinationWhite, ChromaticAdaptation method)
{
    if (method == ChromaticAdaptation::NoAdaptation || sourceWhite == destinationWhite)
        return ColorMatrix::identity();
    const ColorMatrix M = coneMatrix(method);
    const auto source = M * unitLuminanceXYZ(sourceWhite);
    const auto destination = M * unitLuminanceXYZ(destinationWhite);
    ColorMatrix D;
    // Each cone response gets its own gain: a source white response of 0.8 and a destination
    // response of 1.0 give 1.25.
    for (std::size_t i = 0; i < 3; ++i)
        D(i, i) = destination[i] / source[i];
    // Applied to a column vector from right to left: into cone space, scale, back to XYZ. The
    // source white thus lands on the destination white, up to rounding.
    return inverse(M) * D * M;
}

} // namespace ov
