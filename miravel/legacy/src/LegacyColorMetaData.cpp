/*
 * Turns the colour entries of parsed legacy XML metadata into one utils::ColorMetaData. A colour
 * space name is settled first and decides the path: system spaces take spectral responses or an
 * XYZ matrix together with the light spectra, while other names go through the colour space
 * parser. The material spectra are copied on both paths.
 */
#include <miravel/legacy/LegacyColorMetaData.h>

#include <lumf/resource/ColorSpaceString.h>

#include <ov/color/SpectrumResampler.h>

#include <stdexcept>
#include <vector>

namespace MIRAVEL::legacy::common {

namespace {

// Two strings count as equal when neither is less than the other, so "CCRGB" matches "ccRGB" under
// the case-insensitive order.
bool isSystemSpace(const std::string& name)
{
    const CaseInsensitiveLess less;
    for (const char* system : { "system", "cRGB", "ccRGB" })
        if (!less(name, system) && !less(system, name))
            return true;
    return false;
}

// The result points into the given map, so it must not outlive that entry; null means there is no
// XYZ matrix.
const Matrix3* xyzMatrix(const ColorMatrixMap& matrices)
{
    const auto found = matrices.find("XYZ");
    return found == matrices.end() ? nullptr : &found->second;
}

// A light spectrum stored for the whole file wins over the spectra of the single lights. With
// neither, the result stays empty.
ov::SpectrumArray lightSpectra(const XmlMetaData& meta)
{
    ov::SpectrumArray result;
    if (!meta.lightSpectrum.values.empty()) {
        // The number of values sizes both maps, so there must be at least as many wavelengths as
        // values.
        const auto count = static_cast<Eigen::Index>(meta.lightSpectrum.values.size());
        result.wavelengths
            = Eigen::Map<const ov::VectorXf>(meta.lightSpectrum.wavelengths.data(), count);
        result.values
            = Eigen::Map<const ov::RowMajorMatrixXf>(meta.lightSpectrum.values.data(), 1, count);
        return result;
    }
    std::vector<const ov::Spectrum*> spectra;
    for (const auto& [id, light] : meta.lights)
        if (!light.spectrum.wavelengths.empty())
            spectra.push_back(&light.spectrum);
    if (spectra.empty())
        return result;
    // The first light that has wavelengths sets the grid for every row: lights with 31 and 61
    // samples, in this order, give a 2 x 31 matrix.
    const ov::Spectrum& first = *spectra.front();
    result.wavelengths = Eigen::Map<const ov::VectorXf>(
        first.wavelengths.data(), static_cast<Eigen::Index>(first.wavelengths.size()));
    result.values.resize(static_cast<Eigen::Index>(spectra.size()), result.wavelengths.size());
    for (std::size_t i = 0; i < spectra.size(); ++i) {
        const ov::Spectrum resampled = ov::resampled(*spectra[i], result.wavelengths);
        // Grid points beyond the end of a resampled spectrum are filled with zero, because resize
        // leaves the matrix uninitialised.
        for (Eigen::Index k = 0; k < result.wavelengths.size(); ++k)
            result.values(static_cast<Eigen::Index>(i), k)
                = k < static_cast<Eigen::Index>(resampled.values.size())
                ? resampled.values[static_cast<std::size_t>(k)]
                : 0.0f;
    }
    return result;
}

} // namespace

utils::ColorMetaData makeColorMetaData(const XmlMetaData& meta)
{
    utils::ColorMetaData result;
    // This name holds only if the metadata has neither entry; spectral_colorspace takes precedence
    // over colorspace.
    std::string name = "sRGB,E";
    if (meta.entries.count(L"spectral_colorspace"))
        name = meta.entryText(L"spectral_colorspace");
    else if (meta.entries.count(L"colorspace"))
        name = meta.entryText(L"colorspace");
    result.name = name;

    if (isSystemSpace(name)) {
        // The sources are tried in order: spectral responses, the file's own XYZ matrix, then that
        // of the first camera. If none exists, hasCameraToXYZ is not set here.
        if (meta.spectralResponse.values.rows() > 0) {
            result.responses = meta.spectralResponse;
        } else if (const Matrix3* matrix = xyzMatrix(meta.colorMatrices)) {
            result.cameraToXYZ = *matrix;
            result.hasCameraToXYZ = true;
        } else if (!meta.cameras.empty()) {
            if (const Matrix3* cameraMatrix
                = xyzMatrix(meta.cameras.begin()->second.colorMatrices)) {
                result.cameraToXYZ = *cameraMatrix;
                result.hasCameraToXYZ = true;
            }
        }
        result.spectra = lightSpectra(meta);
    } else {
        const std::optional<lumf::resource::TrichromaticSpace> space
            = lumf::resource::parseColorSpaceString(name, false);
        // A name the parser does not know ends the conversion with an exception instead of falling
        // back to the default space.
        if (!space)
            throw std::runtime_error("unsupported color space \"" + name + "\"");
        result.colorSpace = *space;
        result.hasColorSpace = true;
    }
    result.materialSpectra = meta.spectra;
    return result;
}

} // namespace MIRAVEL::legacy::common
