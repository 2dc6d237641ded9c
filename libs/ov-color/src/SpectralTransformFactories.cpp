#include <ov/color/ColorTransform.h>

#include <ov/color/CIEData.h>
#include <ov/color/GenericMatrixColorTransform.h>
#include <ov/color/IdentityColorTransform.h>
#include <ov/color/SpectralResampleColorTransform.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

namespace ov {

ColorTransformPtr ColorTransform::makeSpectralToSpectral(
    const VectorXf& source, const VectorXf& target)
{
    if (source.size() == target.size() && (source.array() == target.array()).all())
        return std::make_shared<const IdentityColorTransform>(
            static_cast<std::size_t>(source.size()));
    return std::make_shared<const SpectralResampleColorTransform>(source, target, nullptr);
}

ColorTransformPtr ColorTransform::makeSpectralToCIEXYZ_1931(const VectorXf& source)
{
    const SpectrumArray observer = getCIEXYZ_1931();
    // Integrate on a 1 nm grid over the overlap, whatever the source spacing.
    const VectorXf common
        = getCommonWavelengths(source, observer.wavelengths, WavelengthInterval(1.0f));
    const ColorTransformPtr toCommon = makeSpectralToSpectral(source, common);

    RowMajorMatrixXf weights = rectangularIntegrationMatrix(resampled(observer, common), false);
    // Normalise so that a spectrum of ones over the common range gives Y = 1.
    weights /= weights.col(1).sum();

    return toCommon->makeComposedWith(
        toCommon, GenericMatrixColorTransform::makeFromSpectral(weights, nullptr));
}

} // namespace ov
