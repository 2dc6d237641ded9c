/*
 * Gives render settings their default colour matrix and an exact comparison, field by field. The
 * constructor takes the matrix from the equal-energy sRGB space, and operator== goes through the
 * fields in groups, leaving at the first group that differs. A field added to the class must be
 * added to the comparison as well, or two settings that differ in it alone still count as equal.
 */
#include <miravel/mview/RenderSettings.h>

#include <lumf/resource/TrichromaticSpace.h>

namespace MIRAVEL::mview {

namespace {

// The colour space keeps its matrix for column vectors; the renderer
// multiplies row vectors, so it takes the transpose.
Matrix3f sRGBEqualEnergyForRowVectors()
{
    const auto& space = lumf::resource::TrichromaticSpace::sRGB_EqualEnergy();
    Matrix3f matrix {};
    // The indices are swapped on reading: matrix[1] is rgbToXyz(1, 0), the share of red in Y. Each
    // row thus holds the XYZ of one primary.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            matrix[3 * row + column] = space.rgbToXyz(column, row);
    return matrix;
}

} // namespace

RenderSettings::RenderSettings()
    : colorMatrix(sRGBEqualEnergyForRowVectors())
{
}

bool RenderSettings::operator==(const RenderSettings& o) const
{
    // The order of 21.109: integers, the first flags, the tessellation
    // block, the matrix, the last flags.
    if (numAmbientPointLights != o.numAmbientPointLights
        || numEnvironmentLights != o.numEnvironmentLights
        || numShadowEnvironmentLights != o.numShadowEnvironmentLights || shLevels != o.shLevels
        || reserved0 != o.reserved0)
        return false;
    if (hasAmbient != o.hasAmbient || shadowsEnabled != o.shadowsEnabled
        || onlyMarkedShadowCasters != o.onlyMarkedShadowCasters
        || viewerNormalCorrection != o.viewerNormalCorrection
        || geometricNormalTest != o.geometricNormalTest
        || environmentLighting != o.environmentLighting
        || showEnvironmentBackground != o.showEnvironmentBackground
        || diffuseIgnoresEnvironment != o.diffuseIgnoresEnvironment)
        return false;
    if (spectralCalc != o.spectralCalc || !(tessGranularity == o.tessGranularity)
        || !(tessContourFactor == o.tessContourFactor) || tessFixedMax != o.tessFixedMax
        || displacementEnabled != o.displacementEnabled || shadowMapSize != o.shadowMapSize)
        return false;
    // The comparison has no tolerance, so even a rounding difference makes the settings unequal. A
    // NaN entry makes them unequal to their own copy.
    for (std::size_t i = 0; i < colorMatrix.size(); ++i)
        if (!(colorMatrix[i] == o.colorMatrix[i]))
            return false;
    // Reserved fields count like the others: a difference in reserved4 alone is enough for false.
    return alphaMainFunction == o.alphaMainFunction
        && noPointLightAttenuation == o.noPointLightAttenuation
        && lightSizeScale == o.lightSizeScale && silhouetteSelection == o.silhouetteSelection
        && parallaxCorrectedEnvMaps == o.parallaxCorrectedEnvMaps
        && noFullEnvEnergyConservation == o.noFullEnvEnergyConservation
        && specularAntialiasing == o.specularAntialiasing && wireframe == o.wireframe
        && debugShaderFiles == o.debugShaderFiles && reserved4 == o.reserved4
        && correctTransparencyOverPlane == o.correctTransparencyOverPlane;
}

} // namespace MIRAVEL::mview
