/*
 * Moves images between resources and measurement samples. In one direction a resource is converted
 * to a float image with its origin at the top left. In the other a sample's preview and spot size
 * become a PreviewImage, whose colour spec is XYZ_E for integral samples and otherwise comes from
 * the sample's own specification.
 */
#include <lumf/resource/MeasurementSamples.h>

#include <lumf/MaterialFileError.h>

#include <lumf/resource/PreviewImage.h>
#include <lumf/resource/Resource.h>

#include <ov/measurement/Sample.h>

#include <stdexcept>
#include <utility>

namespace lumf::resource {

namespace {

/// Channel 0 of one layer spread over three channels: an integral value v
/// becomes the neutral X = Y = Z = v.
PreviewImage::Texture greyFromFirstChannel(const ov::Image<float>& source)
{
    PreviewImage::Texture grey(ov::Image<float>(source.getWidth(), source.getHeight(), 1, 3));
    for (std::uint64_t y = 0; y < source.getHeight(); ++y)
        for (std::uint64_t x = 0; x < source.getWidth(); ++x) {
            const float value = source(x, y, 0, 0);
            for (std::uint64_t c = 0; c < 3; ++c)
                grey(x, y, 0, c) = value;
        }
    return grey;
}

} // namespace

ov::Image<float> imageFromResource(const Resource& resource)
{
    // Storage that toTexture may fill. The returned pointer tells the outcome: null for failure,
    // the address of this local for a converted image, anything else for a level the resource
    // owns.
    FloatTexture texture;
    const FloatTexture* converted = resource.toTexture(&texture, ImageOrigin(ImageOrigin::TOP_LEFT),
        0, false, std::nullopt, std::nullopt, ColorSpecPtr(), false);
    if (!converted)
        throw lumf::MaterialFileErrorOf<std::runtime_error>("invalid measurement sample value");
    if (converted == &texture)
        return texture;
    // The resource's own level, which must stay with it.
    return ov::Image<float>(*converted);
}

std::shared_ptr<PreviewImage> previewImageFromSample(const ov::measurement::Sample& sample)
{
    const ov::RectT<double> spot = sample.getMeasurementSpot();
    const PreviewImage::SizeMM sizeMM { static_cast<float>(spot.width),
        static_cast<float>(spot.height) };
    // Not const, so that the non-integral branch can move the image instead of copying it.
    ov::Image<float> preview = sample.getPreview();
    // An integral sample needs no colour spec conversion: its one value is repeated in three
    // channels, which matches the channel count of XYZ_E.
    if (sample.isIntegral())
        return makePreviewImage(
            greyFromFirstChannel(preview), sizeMM, ImageOrigin(), ColorSpec::XYZ_E());
    return makePreviewImage(PreviewImage::Texture(std::move(preview)), sizeMM, ImageOrigin(),
        colorSpecFromSampleColorSpecification(sample.getColorSpecification()));
}

} // namespace lumf::resource
