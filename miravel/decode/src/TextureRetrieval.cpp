/*
 * Fills single texture records for the decoders, either from a stored resource or from one uniform
 * colour. Both functions first reset the record, then ask the decoder for its target colour spec,
 * so the decoder must have that set beforehand. Failures are raised as exceptions, which leaves a
 * partly filled record behind for the caller to discard.
 */
#include <miravel/decode/TextureDecoder.h>

#include <lumf/MaterialFileError.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/Resource.h>
#include <lumf/resource/UniformColor.h>

#include <ov/color/ColorTransform.h>

#include <optional>
#include <stdexcept>

namespace MIRAVEL::decode {

namespace gl = lumf::decoding::v1_9::detail::gl;
using lumf::MaterialFileErrorOf;
using lumf::resource::FloatTexture;

void retrieveTexture(const TextureDecoder& decoder, TextureRecord& record,
    const lumf::resource::Resource& resource, const char* name, int precision)
{
    record = TextureRecord();
    record.name = name;
    record.minFilter = gl::linearMipmapLinear;
    record.magFilter = gl::linear;
    record.wrapS = gl::repeat;
    record.wrapT = gl::repeat;
    record.widthMM = static_cast<float>(resource.widthMM);
    record.heightMM = static_cast<float>(resource.heightMM);
    // Zero lets the resource decide: a storage precision of 2 selects half images, and any other
    // value selects float images.
    if (precision == 0)
        precision = resource.storagePrecision == 2 ? 2 : 1;

    if (precision == 1) {
        record.floatImages.resize(1);
        if (!resource.toTexture(&record.floatImages.front(), decoder.getTextureOrigin(), 0, true,
                std::nullopt, std::nullopt, decoder.getTargetColorSpec(), false))
            throw MaterialFileErrorOf<std::runtime_error>("Error retrieving texture");
    } else if (precision == 2) {
        // The stored level itself serves when nothing has to be converted.
        FloatTexture scratch;
        // The result need not point to scratch, so the data is read only through level, and
        // scratch has to live until the copy loop is done.
        const FloatTexture* level = resource.toTexture(&scratch, decoder.getTextureOrigin(), 0,
            false, std::nullopt, std::nullopt, decoder.getTargetColorSpec(), false);
        if (!level)
            throw MaterialFileErrorOf<std::runtime_error>("Error retrieving texture");
        record.halfImages.emplace_back(level->getDimensions());
        const float* source = level->getData();
        Imath::half* target = record.halfImages.front().getData();
        // Narrowing to half loses precision, and magnitudes from 65520 upwards become infinity.
        for (std::uint64_t i = 0, count = level->getElementCount(); i < count; ++i)
            target[i] = Imath::half(source[i]);
    }
}

void makeUniformColorTexture(const TextureDecoder& decoder, TextureRecord& record,
    const lumf::resource::UniformColor& color, const char* name)
{
    record = TextureRecord();
    record.name = name;
    const ColorSpecPtr target = decoder.getTargetColorSpec();
    // Without a target spec the count is 0, but no transform is made either, so the function
    // throws instead of returning an image without channels.
    const std::uint64_t channels = target ? target->getNumChannels() : 0;
    record.floatImages.emplace_back(1, 1, 1, channels);
    const ov::ColorTransformPtr transform
        = color.colorSpec && target ? color.colorSpec->makeTransformTo(*target, 1, true) : nullptr;
    if (!transform)
        throw MaterialFileErrorOf<std::runtime_error>(
            "Cannot transform uniform color to target color space");
    const float* values = color.values.data();
    const auto count = static_cast<std::size_t>(color.values.size());
    transform->apply({ values, count, values + count },
        { record.floatImages.front().getData(), std::size_t(channels) });
}

} // namespace MIRAVEL::decode
