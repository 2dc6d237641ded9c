/*
 * Builds the texture record of the Gaussian lobes from the stored lobe images.
 * fillGaussianLobeRecord() resets and names the record, then either converts one ready texture to
 * half floats or collects level 0 of the components, brings it to the requested origin and hands
 * the set to the packing methods. Problems are logged as warnings and the method returns true on
 * each path, so a caller has to look at the record's images to see whether there is a table.
 */
#include <miravel/decode/SvbrdfModel.h>

#include <lumf/node/ResourceSemantics.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/brdf/SaturatedHalf.h>
#include <miravel/utils/Logger.h>

#include <algorithm>

// The lobe table "gaussianTex" of the two Gaussian lobe kinds: the old kind
// packs one image per lobe with the lobes turned by the rotation, Gaussian2
// reads its converted lobe texture directly.

namespace MIRAVEL::brdf {

namespace {

using lumf::decoding::v1_9::detail::TextureRecord;
using lumf::resource::FloatTexture;
using Severity = base::logging::Severity;

// Largest finite half float.
constexpr float halfMaximum = 65504.0f;

void nameArrayRecord(TextureRecord& record)
{
    record = TextureRecord();
    record.name = "gaussianTex";
    record.isTextureArray = true;
    record.minFilter = 0x2703;
    record.magFilter = 0x2601;
    record.wrapS = 0x2901;
    record.wrapT = 0x2901;
}

/// Level 0 of a component as one single-layer image in `origin`.
FloatTexture lobeImage(const FloatTexture& stored, bool flip)
{
    FloatTexture image(stored.getWidth(), stored.getHeight(), 1, stored.getChannels());
    const std::uint64_t row = stored.getWidth() * stored.getChannels();
    for (std::uint64_t y = 0; y < stored.getHeight(); ++y) {
        // Reverses the row order when flipping: with a height of 4, row 0 is taken from row 3.
        const std::uint64_t from = flip ? stored.getHeight() - 1 - y : y;
        std::copy_n(stored.texel(0, from, 0), row, image.texel(0, y, 0));
    }
    return image;
}

} // namespace

bool svbrdf::fillGaussianLobeRecord(
    lumf::decoding::v1_9::detail::TextureRecord& record, const lumf::ImageOrigin& origin) const
{
    nameArrayRecord(record);
    const lumf::resource::ResourcePtr& lobes = parameters[lumf::SpecularGaussianLobes];
    if (modelInfo.modelKind == SpecularVariantBase::Gaussian2) {
        const std::pair<double, double> size = getSizeMM(false);
        record.widthMM = float(size.first);
        record.heightMM = float(size.second);
        FloatTexture image;
        getParameterTexture(1, lumf::SpecularGaussianLobes, image, origin, 0, false, std::nullopt,
            lumf::resource::PhysicalSize { size.first, size.second });
        // With more than four channels the record is returned with its name and size but no image.
        if (image.getChannels() > 4) {
            MIRAVEL_LOG(utils::getGlobalLogger(), Severity::warning)
                << L"Invalid or unsupported resources for Gaussian2 model encountered.";
            return true;
        }
        record.halfImages.emplace_back(image.getDimensions());
        std::transform(image.getData(), image.getData() + image.getElementCount(),
            record.halfImages.front().getData(), saturatedHalf);
        return true;
    }

    record.widthMM = float(lobes ? lobes->widthMM : getWidthMM(false));
    record.heightMM = float(lobes ? lobes->heightMM : getHeightMM(false));
    // The channel count a component must have: 2 theta angles with 4 parameters need 8.
    const std::uint64_t valuesPerTexel
        = modelInfo.gaussThetaAngles.size() * std::uint64_t(std::max(modelInfo.numGaussParams, 0));
    const std::uint64_t params = std::uint64_t(std::max(modelInfo.numGaussParams, 0));
    std::vector<FloatTexture> images;
    float largestFourth = 0.0f;
    const std::size_t count = lobes ? lobes->components.size() : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& levels = lobes->components[i];
        // A component with the wrong channel count is left out and the loop goes on, whereas a
        // differing image size ends it with the images found so far.
        if (!levels || levels->empty() || levels->front().getChannels() != valuesPerTexel) {
            MIRAVEL_LOG(utils::getGlobalLogger(), Severity::warning)
                << L"Invalid size of Gaussian lobe resource.";
            continue;
        }
        const FloatTexture& stored = levels->front();
        if (!images.empty()
            && (stored.getWidth() != images.front().getWidth()
                || stored.getHeight() != images.front().getHeight())) {
            MIRAVEL_LOG(utils::getGlobalLogger(), Severity::warning)
                << L"Gaussian lobe resources #0 and #" << i
                << L" do not match in size, which is not yet supported.";
            break;
        }
        // An unset origin counts as matching, so such rows keep their order.
        const bool flip = lobes->textureOrigin.isSet() && lobes->textureOrigin != origin;
        images.push_back(lobeImage(stored, flip));
        if (params > 3) {
            const FloatTexture& image = images.back();
            // The channel count is a multiple of params, so this stride meets the fourth parameter
            // of each angle in each texel: elements 3, 7, 11 and so on for params = 4.
            for (std::uint64_t e = 3; e < image.getElementCount(); e += params)
                largestFourth = std::max(largestFourth, image.getData()[e]);
        }
    }
    // A mismatch only warns; the images that passed are still packed. The second test catches
    // components left out above even if the remaining number equals numGaussLobes.
    if (images.size() != std::size_t(std::max(modelInfo.numGaussLobes, 0))
        || images.size() < count) {
        MIRAVEL_LOG(utils::getGlobalLogger(), Severity::warning)
            << L"Invalid or unsupported resources for Gaussian model encountered. (For Gaussian "
               L"lobes, only resource lookups with exactly one resource per lobe are supported "
               L"yet.)";
    }
    if (images.empty())
        return true;
    const std::uint64_t width = images.front().getWidth();
    const std::uint64_t height = images.front().getHeight();
    // Declared outside the condition because rotationImage may point to it until packing is done.
    // The rotation is requested in the size of the lobe images, so both share the same texel
    // positions.
    FloatTexture rotation;
    const FloatTexture* rotationImage = nullptr;
    if (brdfModel->isAnisotropic())
        rotationImage = &getParameterTexture(0, lumf::SpecularAnisoRotation, rotation, origin, 0,
            false, ov::ImageDimensions { width, height, 1, 1 }, std::nullopt);
    // Holds pointers into images, which must not grow from here on.
    std::vector<const FloatTexture*> inputs;
    for (const FloatTexture& image : images)
        inputs.push_back(&image);
    // One fourth parameter above 65504 switches the whole table to floats, as a half could not
    // hold it.
    if (largestFourth > halfMaximum) {
        record.floatImages.resize(1);
        packGaussianLobeTexture(width, height, inputs, rotationImage, record.floatImages.front());
    } else {
        record.halfImages.resize(1);
        packGaussianLobeTextureHalf(
            width, height, inputs, rotationImage, record.halfImages.front());
    }
    return true;
}

} // namespace MIRAVEL::brdf
