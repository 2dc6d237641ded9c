#include <miravel/decode/CarPaintByteEncoding.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::decode {

void encodeColorTableBytes(
    const utils::Texture<Imath::half>& table, utils::Texture<unsigned char>& bytes)
{
    bytes.resize(ov::ImageDimensions {
        table.getWidth(), table.getHeight() * table.getDepth(), 1, table.getChannels() });
    const Imath::half* in = table.getData();
    unsigned char* out = bytes.getData();
    // The slices are stored one after the other, which is already the layout
    // of slices one below another.
    for (std::uint64_t i = 0; i < table.getElementCount(); ++i) {
        // Without the clamp, values beyond 3 or below 0 (and NaN) would make
        // the conversion to a byte undefined.
        const float scaled = float(in[i]) * colorTableByteScale;
        out[i] = static_cast<unsigned char>(
            std::isnan(scaled) ? 0.0f : std::clamp(scaled, 0.0f, 255.0f));
    }
}

void encodeFlakeBytes(
    const utils::Texture<Imath::half>& patches, utils::Texture<unsigned char>& bytes)
{
    const std::uint64_t channels = patches.getChannels();
    if (channels < 3)
        throw std::runtime_error("Stride of given range is too small");
    bytes.resize(ov::ImageDimensions { patches.getWidth(), patches.getHeight(), 1, 3 });
    const std::uint64_t pixels = patches.getWidth() * patches.getHeight();
    const Imath::half* in = patches.getData();
    unsigned char* out = bytes.getData();
    for (std::uint64_t p = 0; p < pixels; ++p)
        for (std::uint64_t c = 0; c < 3; ++c) {
            float v = (float(in[p * channels + c]) - flakeByteMin) / (flakeByteMax - flakeByteMin);
            v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
            out[p * 3 + c] = static_cast<unsigned char>(std::floor(std::sqrt(v) * 255.0f + 0.5f));
        }
}

} // namespace MIRAVEL::decode
