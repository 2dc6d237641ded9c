/*
 * Builds the 3x3 matrix that corrects the colour of the environment's light. The scene overload
 * converts the brightest light's colour to XYZ and hands it to the XYZ overload, which adapts that
 * white to D65, scales by its brightness, or does both.
 */
#include <ViewerLibrary/ViewModel/Basics/EnvironmentColorMatrix.h>

#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>

#include <ov/color/CIEData.h>
#include <ov/color/ChromaticAdaptation.h>

namespace Libraries::ViewerLibrary::ViewModel::Basics {

using MIRAVEL::mview::Matrix3f;

Matrix3f environmentColorMatrix(
    const std::array<float, 3>& xyz, bool chromaticAdaptation, bool brightnessNormalization)
{
    const float sum = xyz[0] + xyz[1] + xyz[2];
    // Written as a negated comparison so that a NaN sum also ends in the identity, as black does;
    // the divisions by sum below rely on it.
    if ((!chromaticAdaptation && !brightnessNormalization) || !(sum > 1e-6f))
        return MIRAVEL::mview::identityMatrix3f();
    Matrix3f result = MIRAVEL::mview::identityMatrix3f();
    if (chromaticAdaptation) {
        const ov::Chromaticity white { xyz[0] / sum, xyz[1] / sum };
        const ov::ColorMatrix adaptation = ov::getChromaticAdaptationMatrix(white,
            ov::getCIEIlluminantChromaticity(ov::CIEIlluminant::D65),
            ov::ChromaticAdaptation::Bradford);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                result[row * 3 + column] = adaptation(row, column);
    }
    // With XYZ (1, 1, 2) the sum is 4 and each element is divided by 4; without adaptation that
    // leaves a diagonal of 0.25.
    if (brightnessNormalization)
        for (float& element : result)
            element /= sum;
    return result;
}

Matrix3f environmentColorMatrix(const MIRAVEL::mview::Scene& scene,
    const MIRAVEL::mview::RenderSettings& settings, bool chromaticAdaptation,
    bool brightnessNormalization)
{
    // The light's colour is in render space; the settings' matrix takes a
    // row vector of it to XYZ.
    const auto color = scene.getBrightestLightColor(settings);
    const Matrix3f& toXYZ = settings.colorMatrix;
    std::array<float, 3> xyz {};
    // Row vector times matrix: X is color[0] * toXYZ[0] + color[1] * toXYZ[3] + color[2] *
    // toXYZ[6].
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            xyz[column] += color[row] * toXYZ[row * 3 + column];
    return environmentColorMatrix(xyz, chromaticAdaptation, brightnessNormalization);
}

} // namespace Libraries::ViewerLibrary::ViewModel::Basics
