/*
 * Blends an image over a checkerboard, or over what `out` already holds, pixel by pixel in row
 * order. The stride checks come first, since all later access is by raw pointer; one pixel index
 * then steps through the buffers together.
 */
#include <lumf/preview/CheckerboardComposite.h>

#include <cmath>
#include <cstdint>

namespace lumf {

namespace {

constexpr float kBrightCell = 0.75f;

/// Background of a bright cell: the z component of the normalised direction
/// through the pixel centre, as a camera looking at the board would see it.
float brightShade(std::uint64_t x, std::uint64_t y, const ov::ImageDimensions& size)
{
    // Maps the pixel centre into -1 to 1: at width 4, x = 0 gives 0.75 and x = 3 gives -0.75. The
    // shade is thus highest in the middle and falls off towards the corners.
    const double dx = 1.0 - 2.0 * (static_cast<double>(x) + 0.5) / static_cast<double>(size.width);
    const double dy = 1.0 - 2.0 * (static_cast<double>(y) + 0.5) / static_cast<double>(size.height);
    const double nz = 1.0 / std::sqrt(dx * dx + dy * dy + 1.0);
    return static_cast<float>(kBrightCell * nz);
}

} // namespace

void compositeOverCheckerboard(ov::StridedOpenRange<const float*> in,
    ov::StridedOpenRange<float*> out, ov::StridedOpenRange<const float*> transmittance,
    const ov::ImageDimensions& size, bool phase, bool hasAlpha, bool drawChecker)
{
    const std::uint64_t channels = size.channels;
    out.requireStride(channels);
    // Alpha, when present, follows the colour channels of each input pixel.
    in.requireStride(hasAlpha ? channels + 1 : channels);
    if (transmittance.begin)
        transmittance.requireStride(channels);

    // At least 1, so that the divisions by `cell` below hold for images narrower than four pixels.
    const std::uint64_t cell = size.width / 4 >= 1 ? size.width / 4 : 1;
    std::uint64_t pixel = 0;
    for (std::uint64_t y = 0; y < size.height; ++y) {
        for (std::uint64_t x = 0; x < size.width; ++x, ++pixel) {
            float* target = out.begin + pixel * out.stride;
            const float* colour = in.begin + pixel * in.stride;
            if (drawChecker) {
                // The parity of column plus row: without `phase` the cell at the origin is dark,
                // with it bright.
                const bool dark = (((x / cell) ^ (y / cell)) & 1u) == (phase ? 1u : 0u);
                const float background = dark ? 0.0f : brightShade(x, y, size);
                for (std::uint64_t k = 0; k < channels; ++k)
                    target[k] = background;
            }
            const float alpha = hasAlpha ? colour[channels] : 1.0f;
            // Written as a negation so that a NaN alpha is skipped too; the pixel then keeps its
            // background.
            if (!(alpha > 0.0f))
                continue;
            // The background seen through the partly covered pixel.
            const float behind = hasAlpha ? (1.0f - alpha) * (1.0f - alpha) : 0.0f;
            const float* through = transmittance.begin
                ? transmittance.begin + pixel * transmittance.stride
                : nullptr;
            for (std::uint64_t k = 0; k < channels; ++k) {
                const float filtered = through ? through[k] * through[k] * target[k] : 0.0f;
                // `target` still holds the background on the right-hand side. With alpha 0.5,
                // transmittance 1, colour 0.2 and background 0.4 this gives 0.6 * 0.5 + 0.25 * 0.4
                // = 0.4.
                target[k] = (filtered + colour[k]) * alpha + behind * target[k];
            }
        }
    }
}

} // namespace lumf
