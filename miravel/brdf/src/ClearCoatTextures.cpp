/*
 * Packs the resources of a coating layer into half-float texture arrays with four channels per
 * layer. The inputs are fetched from the layer, brought to one common pixel and physical size, and
 * laid end to end, channel after channel. A second path puts a single float image into a record
 * for the Gaussian coat texture. Both paths empty the image lists they do not use, so a record can
 * be filled again.
 */
#include <miravel/brdf/ClearCoatTextures.h>
#include <miravel/brdf/CoatingLayer.h>
#include <miravel/brdf/SaturatedHalf.h>

#include <lumf/decoding/TextureRecord.h>

#include <miravel/utils/Texture.h>

#include <ov/base/Error.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace MIRAVEL::brdf {

using lumf::resource::FloatTexture;
using lumf::resource::ResourcePtr;
namespace gl = lumf::decoding::v1_9::detail::gl;

namespace {

constexpr std::uint64_t channelsPerLayer = 4;

/// The name, array flag, filters and wrap modes both coat textures share.
void setArraySampler(TextureRecord& record, const char* name)
{
    record.name = name;
    record.isTextureArray = true;
    record.minFilter = gl::linearMipmapLinear;
    record.magFilter = gl::linear;
    record.wrapS = gl::repeat;
    record.wrapT = gl::repeat;
}

} // namespace

// Even with defaults requested, the transmission color and the specular lobe can be null,
// depending on the coat's models.
ClearCoatTextureInputs::ClearCoatTextureInputs(const std::shared_ptr<const CoatingLayer>& layer)
    : normal(layer->getNormalTexture(true))
    , ior(layer->getIorTexture(true))
    , transmissionColor(layer->getTransmissionColorTexture(true))
    , specularLobe(layer->getSpecularLobeTexture(true))
{
}

// Null inputs are skipped, not padded, so later channels move forward. With all four inputs there
// are 3 + 1 + 3 + 1 = 8 channels in two layers: normal and ior, then color and lobe. Without the
// color, the lobe becomes the first channel of the second layer.
void makeClearCoatTexture(const ClearCoatTextureInputs& inputs, TextureRecord& record,
    const lumf::ImageOrigin& origin, const lumf::resource::ColorSpecPtr& colorSpec)
{
    struct Input {
        // This is a reference into the caller's inputs, valid only as long as they are.
        const ResourcePtr& resource;
        std::uint64_t channels;
        bool isColor;
    };
    const std::array<Input, 4> ordered { {
        { inputs.normal, 3, false },
        { inputs.ior, 1, false },
        { inputs.transmissionColor, 3, true },
        { inputs.specularLobe, 1, false },
    } };
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    lumf::resource::PhysicalSize sizeMM;
    for (const Input& input : ordered) {
        if (!input.resource)
            continue;
        const auto pixels = input.resource->getMaxPixelSize(0);
        // Width and height are maximised separately: inputs of 512 x 1 and 1 x 256 pixels give 512
        // x 256, a size neither of them has.
        width = std::max<std::uint64_t>(width, pixels.width);
        height = std::max<std::uint64_t>(height, pixels.height);
        sizeMM.width = std::max(sizeMM.width, input.resource->widthMM);
        sizeMM.height = std::max(sizeMM.height, input.resource->heightMM);
    }

    // The packed list points into this array, so the array must stay alive until packHalfArray is
    // done.
    std::array<FloatTexture, 4> converted;
    std::vector<const FloatTexture*> packed;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const Input& input = ordered[i];
        if (!input.resource)
            continue;
        // Only the color input gets the color spec; normals, indices and lobes are plain numbers
        // and must not be converted.
        if (!input.resource->toTexture(&converted[i], origin, 0, true,
                ov::ImageDimensions { width, height, 1, input.channels }, sizeMM,
                input.isColor ? colorSpec : nullptr, true))
            throw ov::ErrorOf<std::runtime_error>("Clear-coat texture: input " + std::to_string(i)
                + " cannot be brought to " + std::to_string(width) + " x " + std::to_string(height)
                + " pixels of " + std::to_string(input.channels) + " channels");
        packed.push_back(&converted[i]);
    }

    setArraySampler(record, "clearcoatTex");
    record.byteImages.clear();
    record.floatImages.clear();
    record.halfImages.resize(1);
    record.widthMM = static_cast<float>(sizeMM.width);
    record.heightMM = static_cast<float>(sizeMM.height);
    packHalfArray(width, height, packed, record.halfImages.front());
}

// The image may live inside the record itself, which is why its address is compared before the
// list is shortened.
void makeClearCoatGaussianTexture(const FloatTexture& image, TextureRecord& record)
{
    setArraySampler(record, "cc_gaussianTex");
    record.byteImages.clear();
    record.halfImages.clear();
    // The image may be one of the record's own textures: bring it to the
    // front before the others go.
    auto& textures = record.floatImages;
    const auto own = std::find_if(textures.begin(), textures.end(),
        [&image](const FloatTexture& texture) { return &texture == &image; });
    if (own != textures.end()) {
        // After the swap, image names a different texture, and after the resize possibly a
        // destroyed one, so nothing may use it before the return.
        std::swap(*own, textures.front());
        textures.resize(1);
        return;
    }
    // The image lies outside the list here, so resizing cannot invalidate it before the copy.
    textures.resize(1);
    textures.front() = image;
}

// Converts the images one after another into out, which holds interleaved layers of four channels.
// Null images take up no channels.
void packHalfArray(std::uint64_t width, std::uint64_t height,
    const std::vector<const FloatTexture*>& images, MIRAVEL::utils::Texture<Imath::half>& out)
{
    std::uint64_t channels = 0;
    for (const FloatTexture* image : images)
        channels += image ? image->getChannels() : 0;
    // Rounds up to whole layers: 7 channels give (7 + 3) / 4 = 2 layers, with one unused slot.
    const std::uint64_t layers = (channels + channelsPerLayer - 1) / channelsPerLayer;
    const ov::ImageDimensions dims { width, height, layers, channelsPerLayer };
    out.resizeForOverwrite(dims);
    const std::uint64_t pixels = width * height;
    Imath::half* target = out.getData();
    // Storage kept from an earlier call holds old values in the unused slots.
    if (channels % channelsPerLayer != 0)
        std::fill_n(target, out.getElementCount(), Imath::half(0.0f));
    std::uint64_t c = 0;
    for (const FloatTexture* image : images) {
        if (!image)
            continue;
        const std::uint64_t sourceChannels = image->getChannels();
        // Checked before any pixel of this image is read; images packed earlier in the loop have
        // already been written to out.
        if (image->getElementCount() < pixels * sourceChannels)
            throw ov::ErrorOf<std::invalid_argument>(
                "packHalfArray: an image holds fewer than width x height pixels");
        const float* source = image->getData();
        // The channel counter c runs on across images while i restarts for each. For c = 5 the
        // target is component 1 of layer 1.
        for (std::uint64_t i = 0; i < sourceChannels; ++i, ++c) {
            Imath::half* layer = target + (c / channelsPerLayer) * pixels * channelsPerLayer;
            const std::uint64_t component = c % channelsPerLayer;
            for (std::uint64_t p = 0; p < pixels; ++p)
                layer[p * channelsPerLayer + component]
                    = saturatedHalf(source[p * sourceChannels + i]);
        }
    }
}

} // namespace MIRAVEL::brdf
