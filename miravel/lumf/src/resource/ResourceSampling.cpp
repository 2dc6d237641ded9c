/*
 * Reads values out of a resource's components, whose channels are placed one after another in the
 * output. Point lookups run from millimetres through the color transform down to getValues, which
 * reads one given mip level. Filtered lookups and the resampling of a whole image instead pick
 * levels from the size of the footprint and blend two of them. In each path v is mirrored when the
 * caller's image origin differs from the stored one.
 */
#include <lumf/resource/Resource.h>

#include "ResourceSupport.h"

#include <miravel/utils/Texture.h>

#include <ov/color/ColorTransform.h>

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lumf::resource {

using detail::clampedLevel;
using detail::levelsOf;

namespace {

bool isSingleTexel(const FloatTexture& image)
{
    // Depth counts too: an image of 1 x 1 texels with several layers still needs its layer
    // checked.
    return image.getWidth() == 1 && image.getHeight() == 1 && image.getDepth() == 1;
}

/// Index of the texel under coordinate `t` (0 to 1 across `size` texels).
std::uint64_t nearestIndex(float t, std::uint64_t size, bool wrap)
{
    const auto n = static_cast<std::int64_t>(size);
    // With 4 texels, t = 0.6 gives floor(2.4) = 2. At t = 1 the index is 4, which wraps to 0 or is
    // clamped to 3.
    auto index = static_cast<std::int64_t>(std::floor(static_cast<float>(size) * t));
    if (wrap) {
        index %= n;
        // The remainder keeps the sign of the dividend: t = -0.1 over 4 texels gives -1, and
        // adding 4 makes it 3.
        if (index < 0)
            index += n;
    } else {
        index = std::clamp<std::int64_t>(index, 0, n - 1);
    }
    return static_cast<std::uint64_t>(index);
}

/// Coordinates that are not numbers address no texel (uniform levels
/// ignore them).
bool addressable(float u, float v)
{
    // This must be checked before nearestIndex, where converting NaN or infinity to an integer is
    // undefined.
    return std::isfinite(u) && std::isfinite(v);
}

/// Texel centres lie at (i + 0.5) / size.
void sampleLevelBilinear(const FloatTexture& image, float u, float v, bool wrap,
    std::size_t channels, std::uint64_t layer, float* out)
{
    // The half texel shift turns centres into whole numbers: with width 4, u = 0.125 becomes 0.5 -
    // 0.5 = 0, exactly the first texel.
    image.sampleBilinear(static_cast<float>(image.getWidth()) * u - 0.5f,
        static_cast<float>(image.getHeight()) * v - 0.5f, out, wrap, wrap, channels,
        static_cast<std::size_t>(layer));
}

/// The mip level whose texels match a footprint of `du`, `dv` (in texture
/// coordinates of the finest level), and how far towards the next coarser
/// level to blend.
struct LevelChoice {
    std::size_t index = 0;
    // Zero means that level index + 1 is not read, so it need not exist.
    float fraction = 0.0f;
};

// Needs at least one level; callers test for an empty list first.
LevelChoice chooseLevels(const LevelList& levels, const Vector2d& du, const Vector2d& dv)
{
    const auto w = static_cast<double>(levels.front().getWidth());
    const auto h = static_cast<double>(levels.front().getHeight());
    // The longer of the two footprint edges, in texels of the finest level. For 256 x 256 texels,
    // du = (1/64, 0) and dv = (0, 1/128) measure 4 and 2, so 4 is used and the level of detail is
    // 2.
    const double footprint
        = std::max(std::hypot(w * du[0], h * du[1]), std::hypot(w * dv[0], h * dv[1]));
    const double lod = std::log2(footprint);
    const double last = static_cast<double>(levels.size() - 1);
    // A NaN footprint reads the finest level, as a vanishing one does.
    const double e = std::min(last, lod > 0.0 ? lod : 0.0);
    // A level of detail of 1.25 gives index 1 and fraction 0.25. Limited to the last level, the
    // fraction is 0, so index + 1 stays within the list whenever it is used.
    return { static_cast<std::size_t>(std::floor(e)), static_cast<float>(e - std::floor(e)) };
}

/// One component's channels at (u, v) from the chosen levels into `target`,
/// which has room for `room` values; `produced` grows by the channels
/// written. False, writing nothing more, when they do not fit or cannot be read.
bool sampleChosenLevels(const LevelList& levels, LevelChoice choice, float u, float v, bool wrap,
    float* target, std::size_t room, std::size_t& produced)
{
    const FloatTexture& image = levels[choice.index];
    const std::size_t channels = image.getChannels();
    if (channels > room)
        return false;
    // A constant level needs no coordinates, so even NaN is accepted here.
    if (image.getWidth() == 1 && image.getHeight() == 1)
        std::copy_n(image.getData(), channels, target);
    else if (!addressable(u, v))
        return false;
    else
        sampleLevelBilinear(image, u, v, wrap, channels, 0, target);
    if (choice.fraction != 0.0f) {
        const FloatTexture& next = levels[choice.index + 1];
        if (next.getChannels() != channels)
            return false;
        // The coarser values need their own buffer, since target still holds the finer ones.
        detail::TexelScratch scratch(channels);
        float* blend = scratch.data();
        sampleLevelBilinear(next, u, v, wrap, channels, 0, blend);
        // With fraction 0.25, a finer value of 2 and a coarser one of 4 give 0.25 * 4 + 0.75 * 2 =
        // 2.5.
        for (std::size_t c = 0; c < channels; ++c)
            target[c] = choice.fraction * blend[c] + (1.0f - choice.fraction) * target[c];
    }
    produced += channels;
    return true;
}

} // namespace

bool Resource::getValues(float* out, std::size_t count, float u, float v, const ImageOrigin& origin,
    std::uint64_t level, bool interpolate, bool wrap, std::uint64_t layer) const
{
    // When wrapping, -v and 1 - v address the same spot: v = 0.25 becomes -0.25, which wraps to
    // 0.75.
    if (detail::originsDiffer(origin, textureOrigin))
        v = wrap ? -v : 1.0f - v;
    // Rotations are taken from the nearest texel even if interpolation is asked for, as an average
    // of two angles can point in an unrelated direction.
    const bool bilinear
        = interpolate && !(parameterType == RepresentationParameterType::AnisoRotation);
    std::size_t produced = 0;
    for (const auto& component : components) {
        const FloatTexture& image = clampedLevel(levelsOf(component), level);
        if (produced >= count)
            break;
        // The last component may be cut short: with count 4 and two components of 3 channels, n is
        // 3 and then 1.
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(image.getChannels(), count - produced));
        if (isSingleTexel(image)) {
            std::copy_n(image.getData(), n, out + produced);
        } else {
            // On failure here, out may already hold the channels of earlier components.
            if (!addressable(u, v) || layer >= image.getDepth())
                return false;
            if (bilinear) {
                sampleLevelBilinear(image, u, v, wrap, n, layer, out + produced);
            } else {
                const std::uint64_t x = nearestIndex(u, image.getWidth(), wrap);
                const std::uint64_t y = nearestIndex(v, image.getHeight(), wrap);
                // Copying n values from channel 0 relies on the channels of a texel lying next to
                // each other.
                std::copy_n(&image(x, y, layer, 0), n, out + produced);
            }
        }
        produced += n;
    }
    // A single channel is spread over the request: 0.5 with count 3 gives 0.5, 0.5, 0.5. Two
    // channels for count 3 are not spread and return false.
    if (produced == 1 && count > 1)
        std::fill_n(out + 1, count - 1, out[0]);
    return produced == 1 || produced >= count;
}

bool Resource::getValuesTransformed(float* out, std::size_t count, float u, float v,
    const ImageOrigin& origin, std::uint64_t level, bool interpolate,
    const ColorSpecPtr& targetSpec, bool wrap, std::uint64_t layer) const
{
    ov::ColorTransformPtr transform;
    if (isColor() && targetSpec)
        transform = getColorTransform(targetSpec);
    // Without a transform the values stay in the resource's own color space, and count follows the
    // looser rule of getValues.
    if (!transform)
        return getValues(out, count, u, v, origin, level, interpolate, wrap, layer);
    const std::size_t outputs = transform->getNumberOfOutputChannels();
    const std::size_t inputs = transform->getNumberOfInputChannels();
    if (count != outputs)
        return false;
    // `out` holds the inputs only when both strides agree, the one case in
    // which a transform may work in place.
    detail::TexelScratch scratch(inputs == outputs ? 0 : inputs);
    float* values = inputs == outputs ? out : scratch.data();
    // Asks for as many values as the transform takes in, so a single channel is spread over its
    // inputs first.
    if (!getValues(values, inputs, u, v, origin, level, interpolate, wrap, layer))
        return false;
    transform->apply({ values, inputs, values + inputs }, { out, outputs });
    return true;
}

// Positions become fractions of the physical size: 75 mm on a width of 50 mm gives u = 1.5. A size
// of zero gives a coordinate that is not finite, which getValues refuses unless the image is a
// single texel.
bool Resource::getValuesAtMM(float* out, std::size_t count, const Vector2d& positionMM,
    const ImageOrigin& origin, std::uint64_t level, bool interpolate,
    const ColorSpecPtr& targetSpec, bool wrap, std::uint64_t layer) const
{
    return getValuesTransformed(out, count, static_cast<float>(positionMM[0] / widthMM),
        static_cast<float>(positionMM[1] / heightMM), origin, level, interpolate, targetSpec, wrap,
        layer);
}

bool Resource::getValuesFiltered(float* out, std::size_t count, float u, float v,
    const Vector2d& du, const Vector2d& dv, const ImageOrigin& origin, bool wrap) const
{
    if (detail::originsDiffer(origin, textureOrigin))
        v = 1.0f - v;
    std::size_t produced = 0;
    for (const auto& component : components) {
        const LevelList& levels = levelsOf(component);
        // The pointer and the remaining room are worked out before the call raises produced, so
        // the next component continues right behind this one.
        if (levels.empty()
            || !sampleChosenLevels(levels, chooseLevels(levels, du, dv), u, v, wrap, out + produced,
                count - produced, produced))
            return false;
    }
    // The channel total must match count exactly; unlike in getValues, a single channel is not
    // spread.
    return produced == count;
}

FloatTexture* Resource::sampleInto(FloatTexture* out, const ImageOrigin& origin,
    const PixelSize& pixelSize, const PhysicalSize& sizeMM, const Vector2d& offsetMM) const
{
    if (!out || components.empty())
        return nullptr;
    const ov::ImageDimensions wanted { pixelSize.width, pixelSize.height,
        detail::levelAt(levelsOf(components.front()), 0).getDepth(), getNumChannels() };
    out->resize(wanted);
    // A request for zero pixels ends here, before the size is divided by the pixel counts.
    if (out->isEmpty())
        return out;
    const double texelWidth = sizeMM.width / pixelSize.width;
    const double texelHeight = sizeMM.height / pixelSize.height;
    // A target texel of 2 mm on a width of 200 mm gives 0.01; on a source 400 texels wide that
    // covers 4 texels, which selects level 2 if dv covers no more.
    const Vector2d du { texelWidth / widthMM, 0.0 };
    const Vector2d dv { 0.0, texelHeight / heightMM };
    // Every texel has the same footprint: the levels are chosen once, not per
    // texel as a single filtered lookup must.
    boost::container::small_vector<LevelChoice, 8> choices;
    for (const auto& component : components) {
        const LevelList& levels = levelsOf(component);
        if (levels.empty())
            return out;
        // One entry per component, in the same order, because the loop below indexes both lists
        // with k.
        choices.push_back(chooseLevels(levels, du, dv));
    }
    const bool flip = detail::originsDiffer(origin, textureOrigin);
    const auto channels = static_cast<std::size_t>(wanted.channels);
    for (std::uint32_t i = 0; i < pixelSize.height; ++i) {
        // Samples at the centre of the row: with i = 0, a texel height of 2, an offset of 10 and a
        // height of 100 mm, v is 0.11, or 0.89 when flipped.
        auto v = static_cast<float>(((i + 0.5) * texelHeight + offsetMM[1]) / heightMM);
        if (flip)
            v = 1.0f - v;
        for (std::uint32_t j = 0; j < pixelSize.width; ++j) {
            const auto u = static_cast<float>((texelWidth * (j + 0.5) + offsetMM[0]) / widthMM);
            float* texel = &(*out)(j, i, 0, 0);
            std::size_t produced = 0;
            // A component that cannot be read ends this texel only; sampling goes on with the next
            // one. Wrapping is on, so areas beyond the resource repeat it.
            for (std::size_t k = 0; k < components.size(); ++k)
                if (!sampleChosenLevels(levelsOf(components[k]), choices[k], u, v, true,
                        texel + produced, channels - produced, produced))
                    break;
        }
    }
    return out;
}

} // namespace lumf::resource
