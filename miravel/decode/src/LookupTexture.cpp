/*
 * Writes an interpolator's table as a texture of r x r cells, each with three sample indices and
 * three weights. buildLookupTexture checks the shader target, fills a half-float image and, for
 * embedded targets, lets reencodeAsBytes replace it with bytes. The result is therefore in
 * `byteImages` for embedded targets and in `halfImages` for the others.
 */
#include "EmbeddedShaderTargets.h"
#include <miravel/decode/TextureDecoder.h>

#include <miravel/utils/ScatteredDataInterpolator.h>

#include <stdexcept>

namespace MIRAVEL::decode {

namespace {

/// The GLSL ES targets take 8 bits: the index split into a low and a high
/// byte, the weight scaled to 255, as three stacked r x r blocks.
void reencodeAsBytes(TextureRecord& record, std::uint64_t r)
{
    const auto& halves = record.halfImages.front();
    record.byteImages.assign(1, MIRAVEL::utils::Texture<unsigned char>(r, 3 * r, 1, 3));
    auto& bytes = record.byteImages.front();
    for (std::uint64_t i = 0; i < r; ++i)
        for (std::uint64_t j = 0; j < r; ++j)
            for (std::uint64_t c = 0; c < 3; ++c) {
                const auto index = static_cast<int>(float(halves(j, i, 0, c)));
                // Index 300 is stored as low byte 44 and high byte 1, and 1 * 256 + 44 gives 300
                // again.
                bytes(j, i, 0, c) = static_cast<unsigned char>(index & 0xFF);
                bytes(j, r + i, 0, c) = static_cast<unsigned char>((index >> 8) & 0xFF);
                // The cast truncates: a weight of 0.5 becomes 127.5 and is stored as 127.
                bytes(j, 2 * r + i, 0, c)
                    = static_cast<unsigned char>(int(float(halves(j, r + i, 0, c)) * 255.0f));
            }
    // Comes last because `halves` refers into this vector.
    record.halfImages.clear();
}

} // namespace

void buildLookupTexture(const TextureDecoder& decoder,
    const MIRAVEL::utils::ScatteredDataInterpolator& table, bool flipRows, TextureRecord& record,
    bool unitized, bool textureArray)
{
    const bool embedded = isEmbeddedShaderTarget(decoder.getShaderTarget());
    if (embedded && unitized)
        throw std::runtime_error("Unitized lookup indices not supported for ID_WEBGL and ID_IOS");
    if (embedded && textureArray)
        throw std::runtime_error(
            "TextureArray lookup indices not supported for ID_WEBGL and ID_IOS");

    // A negative resolution counts as 0 and gives an empty image.
    const std::uint64_t r = std::uint64_t(std::max<std::int32_t>(table.resolution, 0));
    const float sampleCount = static_cast<float>(table.samples.size());
    if (record.halfImages.empty())
        record.halfImages.resize(1);
    auto& image = record.halfImages.front();
    // An array keeps weights in a second layer; otherwise they lie in the r rows after the
    // indices.
    if (textureArray)
        image.resize({ r, r, 2, 3 });
    else
        image.resize({ r, 2 * r, 1, 3 });
    const std::uint64_t height = image.getHeight();

    std::vector<float> indices;
    std::vector<float> weights;
    table.toFloatTables(indices, weights);
    for (std::uint64_t i = 0; i < r; ++i) {
        // Flipping mirrors the whole image. With r = 4 and no array, row 0 puts its indices in row
        // 7 and its weights, normally in row 4, in row 3. In an array each layer is mirrored by
        // itself, so both land in row 3.
        const std::uint64_t indexRow = flipRows ? height - 1 - i : i;
        std::uint64_t weightRow = textureArray ? i : i + r;
        if (flipRows)
            weightRow = (textureArray ? r : height) - 1 - weightRow;
        const std::uint64_t weightLayer = textureArray ? 1 : 0;
        for (std::uint64_t j = 0; j < r; ++j)
            for (std::uint64_t k = 0; k < 3; ++k) {
                const std::size_t at = std::size_t((i * r + j) * 3 + k);
                // The half step aims at a texel centre: index 2 of 4 samples becomes 2.5 / 4 =
                // 0.625.
                const float index = unitized ? (indices[at] + 0.5f) / sampleCount : indices[at];
                image(j, indexRow, 0, k) = Imath::half(index);
                image(j, weightRow, weightLayer, k) = Imath::half(weights[at]);
            }
    }
    if (embedded)
        reencodeAsBytes(record, r);
}

} // namespace MIRAVEL::decode
