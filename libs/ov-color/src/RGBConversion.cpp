/*
 * Derives the matrix from RGB to XYZ from three primaries and a white point, and the reverse
 * matrix by inverting it. The primaries form the columns, each scaled so that RGB (1, 1, 1) lands
 * on the white.
 */
#include <ov/color/RGBConversion.h>

#include "NameTables.h"
#include "UnitLuminanceXYZ.h"

namespace ov {

namespace {

bool near(const Chromaticity& a, float x, float y)
{
    return name_tables::chromaticitiesMatch(a, { x, y });
}

} // namespace

ColorMatrix conversion_to_XYZ(const Primaries& primaries, const Chromaticity& whitePoint)
{
    using name_tables::oneThird;
    const bool equalEnergyWhite = near(whitePoint, oneThird, oneThird);
    // The XYZ space converts to itself exactly, without the rounding of the
    // general path.
    if (equalEnergyWhite && near(primaries[0], 1, 0) && near(primaries[1], 0, 1)
        && near(primaries[2], 0, 0))
        return ColorMatrix::identity();

    ColorMatrix P;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto column = unitLuminanceXYZ(primaries[i]);
        for (std::size_t r = 0; r < 3; ++r)
            P(r, i) = column[r];
    }
    // Exact ones avoid the rounding of a third stored as a float.
    const MatrixT<float, 3, 1> W = equalEnergyWhite ? MatrixT<float, 3, 1> { 1.0f, 1.0f, 1.0f }
                                                    : unitLuminanceXYZ(whitePoint);
    // Solves P · S = W for the scale of each primary. The primaries must not lie on one line, or P
    // has no inverse.
    const auto S = inverse(P) * W;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t r = 0; r < 3; ++r)
            P(r, i) *= S[i];
    return P;
}

ColorMatrix conversion_from_XYZ(const Primaries& primaries, const Chromaticity& whitePoint)
{
    return inverse(conversion_to_XYZ(primaries, whitePoint));
}

} // namespace ov
