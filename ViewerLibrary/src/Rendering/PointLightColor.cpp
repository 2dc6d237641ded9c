/*
 * Gives a scene's point light the colour of an illuminant in two forms: colour metadata with the
 * spectrum, if there is one, and an RGB colour computed from the white point. Both refer to the
 * same colour space, sRGB with D65, which pointLightColorMetaData puts into the metadata and the
 * RGB conversion then takes from there.
 */
#include <ViewerLibrary/View/Rendering/PointLightColor.h>

#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/Illuminants.h>
#include <lumf/resource/TrichromaticSpace.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/Scene.h>
#include <miravel/utils/ColorMetaData.h>

#include <ov/color/Spectrum.h>

namespace Libraries::ViewerLibrary::View::Rendering {

namespace {

MIRAVEL::utils::ColorMetaData pointLightColorMetaData(const lumf::resource::Illuminant& illuminant)
{
    MIRAVEL::utils::ColorMetaData metaData;
    metaData.colorSpace = lumf::resource::TrichromaticSpace::sRGB_D65();
    metaData.hasColorSpace = true;
    // An illuminant that is not set yields the colour space without spectra, as does one whose
    // spectrum cannot be found.
    if (!illuminant.isSet())
        return metaData;
    ov::Spectrum spectrum;
    try {
        lumf::resource::getIlluminantSpectrum(illuminant, {}, spectrum);
    } catch (const std::runtime_error&) {
        // An illuminant without a table: the colour space alone.
        return metaData;
    }
    const auto count = static_cast<Eigen::Index>(spectrum.wavelengths.size());
    metaData.spectra.wavelengths
        = Eigen::Map<const ov::VectorXf>(spectrum.wavelengths.data(), count);
    // One row for the single spectrum, with one column per wavelength.
    metaData.spectra.values
        = Eigen::Map<const ov::RowMajorMatrixXf>(spectrum.values.data(), 1, count);
    return metaData;
}

} // namespace

// Handles only the light at index 0. Returns false, with the scene untouched, when there is no
// light or the first one is not a point light.
bool applyIlluminantToPointLight(
    MIRAVEL::mview::Scene& scene, const lumf::resource::Illuminant& illuminant)
{
    if (scene.getNumLights() == 0)
        return false;
    const auto light = scene.getLightAt(0);
    if (!dynamic_cast<const MIRAVEL::mview::PointLight*>(light.get()))
        return false;
    // The change is made on a clone, which replaceLight puts in place at the end, so the scene's
    // present light is not altered on the way.
    auto copy = light->clone();
    const MIRAVEL::utils::ColorMetaData metaData = pointLightColorMetaData(illuminant);
    scene.setPointLightColorMetaData(metaData);

    const ov::Chromaticity whitePoint = lumf::resource::whitePointOfIlluminant(illuminant);
    const float x = whitePoint[0];
    const float y = whitePoint[1];
    // The conversion below divides by y, so a white point with y at or near zero has to be kept
    // out of it.
    if (y < 1e-6f) {
        copy->color.resize(3, 1.0f);
    } else {
        // Scales the chromaticity to a luminance of 1, so the illuminant sets the hue and not the
        // brightness. For x = 0.4 and y = 0.4 this gives (1, 1, 0.5).
        const ov::MatrixT<float, 3, 1> xyz { x / y, 1.0f, (1.0f - x - y) / y };
        const auto target = lumf::resource::ColorSpec::fromTrichromaticSpace(
            metaData.colorSpace, true, std::string());
        const ov::MatrixT<float, 3, 1> rgb = lumf::resource::ColorSpec::trichromaticMatrix(
                                                 *lumf::resource::ColorSpec::XYZ_E(), *target)
            * xyz;
        copy->color = { rgb[0], rgb[1], rgb[2] };
    }
    scene.replaceLight(0, copy);
    return true;
}

} // namespace Libraries::ViewerLibrary::View::Rendering
