/*
 * Works on single images and level lists: copies channels, fits an image to a physical or pixel
 * size, and applies colour transforms level by level. For a change of physical size resampleLevel
 * repeats or clips the image as tiles instead of stretching it, then fits the outcome to the
 * requested pixels. Adding and subtracting forward to the element operations that resource
 * arithmetic uses as well.
 */
#include <lumf/resource/ResourceImages.h>

#include "ResourceSupport.h"

#include <miravel/utils/Texture.h>

#include <ov/color/ColorTransform.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace lumf::resource {

using detail::roundScaled;
using detail::scaleFactor;

// Channel indices past the end fall back to the last one, so asking a one-channel source for
// channel 2 reads channel 0. The loop runs over the texels of `dst`, so `src` must have at least
// as many.
void copyChannel(
    FloatTexture& dst, std::uint64_t dstChannel, std::uint64_t srcChannel, const FloatTexture& src)
{
    if (dst.isEmpty() || src.isEmpty())
        return;
    const std::uint64_t dstChannels = dst.getChannels();
    const std::uint64_t srcChannels = src.getChannels();
    const std::uint64_t texels = dst.getWidth() * dst.getHeight() * dst.getDepth();
    float* to = dst.getData() + std::min(dstChannel, dstChannels - 1);
    const float* from = src.getData() + std::min(srcChannel, srcChannels - 1);
    // Channels are interleaved: with three channels in `dst` and dstChannel 1, the writes go to
    // elements 1, 4, 7 and so on.
    for (std::uint64_t i = 0; i < texels; ++i)
        to[i * dstChannels] = from[i * srcChannels];
}

namespace {

/// Covers a `width` x `height` image with copies of `src`, the first one at
/// the origin, every layer alike; copies are clipped at the edges.
void tileLayers(const FloatTexture& src, std::uint64_t width, std::uint64_t height, double fx,
    double fy, FloatTexture& out)
{
    out.resize({ width, height, src.getDepth(), src.getChannels() });
    if (out.isEmpty() || src.isEmpty())
        return;
    const std::uint64_t srcWidth = src.getWidth();
    const std::uint64_t srcHeight = src.getHeight();
    const std::uint64_t channels = src.getChannels();
    // A partial tile counts as a whole one and is clipped later. A 100-texel source at factor 2.5
    // fills 250 columns with tiles at 0, 100 and 200, the last cut to 50.
    const auto tileColumns = static_cast<std::uint64_t>(std::ceil(fx));
    const auto tileRows = static_cast<std::uint64_t>(std::ceil(fy));
    for (std::uint64_t i = 0; i < tileRows; ++i) {
        // The remainder keeps the start inside the image when rounding leaves no room for the last
        // tile. If 3 rows at factor 1.1 round to 3, the second tile starts at 3 % 3 = 0 and writes
        // the same rows again.
        const std::uint64_t top = (i * srcHeight) % height;
        const std::uint64_t rows = std::min(srcHeight, height - top);
        for (std::uint64_t j = 0; j < tileColumns; ++j) {
            const std::uint64_t left = (j * srcWidth) % width;
            const std::uint64_t columns = std::min(srcWidth, width - left);
            for (std::uint64_t z = 0; z < src.getDepth(); ++z)
                for (std::uint64_t y = 0; y < rows; ++y)
                    std::copy_n(&src(0, y, z, 0), columns * channels, &out(left, top + y, z, 0));
        }
    }
}

void fillWithTexel(
    const FloatTexture& src, std::uint64_t width, std::uint64_t height, FloatTexture& out)
{
    const std::uint64_t channels = src.getChannels();
    const std::uint64_t depth = src.getDepth();
    // Saved before the resize, because `out` may be `src` itself and its value would be lost.
    std::vector<float> texel(src.getData(), src.getData() + channels);
    out.resizeForOverwrite({ width, height, depth, channels });
    const std::uint64_t texels = width * height * depth;
    float* to = out.getData();
    for (std::uint64_t i = 0; i < texels; ++i)
        std::copy(texel.begin(), texel.end(), to + i * channels);
}

} // namespace

// Accepts the same object as `src` and `out`. With equal physical sizes and no differing pixel
// size the result is a plain copy.
void resampleLevel(const FloatTexture& src, const PhysicalSize& srcMM, const PhysicalSize& dstMM,
    FloatTexture& out, const std::optional<TexelSize>& pixelSize)
{
    const std::uint64_t width = src.getWidth();
    const std::uint64_t height = src.getHeight();
    // A single texel has nothing to tile, and with no positive source size there is no ratio to
    // scale by.
    const bool physical = width * height * src.getDepth() != 1
        && (srcMM.width != dstMM.width || srcMM.height != dstMM.height)
        && (srcMM.width > 0.0 || srcMM.height > 0.0);
    if (physical) {
        // Tiling and box reduction read `src` while they write `out`, so a call in place goes
        // through a temporary. The recursion ends after one step, since the temporary is a
        // different object.
        if (&out == &src) {
            FloatTexture result;
            resampleLevel(src, srcMM, dstMM, result, pixelSize);
            out.swap(result);
            return;
        }
        const double fx = scaleFactor(dstMM.width, srcMM.width);
        const double fy = scaleFactor(dstMM.height, srcMM.height);
        const std::uint64_t u = roundScaled(width, fx);
        const std::uint64_t m = roundScaled(height, fy);
        // Too large a tiled image on either axis is not built first; the box filter is given the
        // tiled extent and reduces straight from the source. A width of 1000 at factor 2 with 512
        // requested passes an extent of 2000 and a target of 512.
        if (pixelSize && (u > pixelSize->width || m > pixelSize->height)) {
            const std::size_t extent[2]
                = { static_cast<std::size_t>(u), static_cast<std::size_t>(m) };
            src.downsampleBox(std::min(u, pixelSize->width), std::min(m, pixelSize->height), out,
                nullptr, extent);
        } else {
            tileLayers(src, u, m, fx, fy, out);
        }
        // Enlarges an axis that fell short: if the tiled width is 300 and 512 are requested, the
        // step above yields 300 and this one brings it to 512.
        if (pixelSize
            && (pixelSize->width != out.getWidth() || pixelSize->height != out.getHeight()))
            MIRAVEL::utils::resampleImageBilinear(out, pixelSize->width, pixelSize->height, out);
        return;
    }
    if (pixelSize && (pixelSize->width != width || pixelSize->height != height)) {
        // One texel leaves nothing to interpolate, so its value is repeated over the requested
        // size.
        if (width * height * src.getDepth() == 1)
            fillWithTexel(src, pixelSize->width, pixelSize->height, out);
        else
            src.resizeTo(pixelSize->width, pixelSize->height, out);
        return;
    }
    if (&out != &src)
        out = src;
}

// Leaves the input levels alone and returns a new list. A null result means that the list or the
// transform was missing and nothing was converted.
LevelListPtr transformLevels(const LevelListPtr& levels, const ov::ColorTransformPtr& transform)
{
    if (!levels || !transform)
        return {};
    auto result = boost::make_shared<LevelList>(levels->size());
    const std::size_t outputs = transform->getNumberOfOutputChannels();
    for (std::size_t i = 0; i < levels->size(); ++i) {
        const FloatTexture& from = (*levels)[i];
        FloatTexture& to = (*result)[i];
        // The size stays and the channels become those of the transform: 64x64 with 31 channels
        // and a transform with three outputs gives 64x64 with three.
        to.resize({ from.getWidth(), from.getHeight(), from.getDepth(), outputs });
        if (from.isEmpty() || to.isEmpty())
            continue;
        // The source is described by its start, its channels per texel and its end. The
        // destination is passed without an end, so it must already have its full size.
        transform->apply(
            { from.getData(), from.getChannels(), from.getData() + from.getElementCount() },
            { to.getData(), outputs });
    }
    return result;
}

// Works in place: `dst` is the left operand and receives the result, as in subtractTexture.
void addTexture(FloatTexture& dst, const FloatTexture& src)
{
    detail::combineTextures(dst, src, detail::ElementOperation::Add);
}

void subtractTexture(FloatTexture& dst, const FloatTexture& src)
{
    detail::combineTextures(dst, src, detail::ElementOperation::Subtract);
}

} // namespace lumf::resource
