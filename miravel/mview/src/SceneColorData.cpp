/*
 * Takes over colour metadata and derives from them the colour space, resampled spectra, XYZ
 * matrix, spectral transform and system response.
 */
#include <miravel/mview/SceneColorData.h>

#include <lumf/resource/ColorSpec.h>

#include <ov/base/Error.h>
#include <ov/color/SpectrumResampler.h>

#include <stdexcept>

namespace MIRAVEL::mview {

void SceneColorData::set(
    const utils::ColorMetaData& meta, const ov::VectorXf& wavelengths, const char* invalidText)
{
    metaData = meta;
    colorSpec = metaData.getColorSpace(1, false, "custom");
    resampledSpectra = metaData.spectra.values.size() == 0
        ? Eigen::MatrixXd()
        : Eigen::MatrixXd(ov::resampled(metaData.spectra, wavelengths).values.cast<double>());
    // The members assigned above are already replaced when this throws; the catch block in
    // Scene::setEnvironmentMap then reads the resampled spectra.
    if (!colorSpec || !colorSpec->isValid())
        throw ov::ErrorOf<std::runtime_error>(invalidText);
    toXYZ = metaData.getMatrixCameraToXYZ(1);
    spectralTransform = metaData.getSpectralTransform(wavelengths, 1);
    systemResponse = metaData.getSystemResponse(wavelengths, 1);
}

} // namespace MIRAVEL::mview
