/*
 * Derives a 3x3 colour matrix from the XYZ colour of a light: an optional Bradford adaptation from
 * the light's chromaticity to D65, then an optional division by the light's component sum. Scene
 * passes in the colour of its brightest light under the given settings.
 */
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/WhiteBalance.h>

#include <ov/color/CIEData.h>
#include <ov/color/ChromaticAdaptation.h>

namespace MIRAVEL::mview {

Matrix3f whiteBalanceMatrix(const std::array<float, 3>& xyz, bool adapt, bool normalize)
{
    const float sum = xyz[0] + xyz[1] + xyz[2];
    // A black light has no chromaticity and no brightness to divide by.
    if ((!adapt && !normalize) || !(sum > 1e-6f))
        return identityMatrix3f();
    Matrix3f result = identityMatrix3f();
    if (adapt) {
        // For example, XYZ (1.0, 0.6, 0.4) sums to 2 and gives the chromaticity (0.5, 0.3).
        const ov::Chromaticity white { xyz[0] / sum, xyz[1] / sum };
        const ov::ColorMatrix adaptation = ov::getChromaticAdaptationMatrix(white,
            ov::getCIEIlluminantChromaticity(ov::CIEIlluminant::D65),
            ov::ChromaticAdaptation::Bradford);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                result[std::size_t(row * 3 + column)] = adaptation(row, column);
    }
    // The divisor is X + Y + Z, not Y alone: with a sum of 4 and no adaptation the diagonal
    // becomes 0.25.
    if (normalize)
        for (float& element : result)
            element *= 1.0f / sum;
    return result;
}

Matrix3f Scene::computeWhiteBalanceMatrix(
    const RenderSettings& settings, bool adapt, bool normalize) const
{
    return whiteBalanceMatrix(getBrightestLightColor(settings), adapt, normalize);
}

} // namespace MIRAVEL::mview
