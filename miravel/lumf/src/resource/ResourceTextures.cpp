/*
 * Turns the components of a resource into one interleaved float texture and can merge several
 * components into one. The conversion settles the target size and channel count first, then
 * gathers pixels by resampling, spreading or joining channels, then flips rows, and applies the
 * colour transform last. Pixels are copied only once a step needs to change them, so the result
 * may be the stored level itself and not the caller's buffer.
 */
#include <lumf/resource/CopyImageChannels.h>
#include <lumf/resource/Resource.h>
#include <lumf/resource/ResourceImages.h>

#include <miravel/utils/Texture.h>

#include "ResourceSupport.h"

#include <ov/color/ColorTransform.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>

namespace lumf::resource {

using detail::clampedLevel;
using detail::levelsOf;
using detail::roundScaled;
using detail::scaleFactor;

const FloatTexture* Resource::toTexture(FloatTexture* out, const ImageOrigin& origin,
    std::uint64_t level, bool forceCopy, const std::optional<ov::ImageDimensions>& dims,
    const std::optional<PhysicalSize>& sizeMM, ColorSpecPtr targetSpec, bool expandUniform) const
{
    if (!out || components.empty() || (dims && dims->channels == 0))
        return nullptr;
    const std::uint64_t levelCount = getNumLevels();
    if (!dims && level >= levelCount)
        return nullptr;
    const bool singleComponent = components.size() == 1;
    const FloatTexture& src = clampedLevel(levelsOf(components.front()), level);
    // One component answers from the level it is read from, which a level
    // beyond the last (allowed with dims) clamps to.
    const ov::ImageDimensions current
        = singleComponent ? src.getDimensions() : getDimensions(level);
    ov::ImageDimensions target = dims ? *dims : current;

    const PhysicalSize ownMM { widthMM, heightMM };
    PhysicalSize targetMM = ownMM;
    bool resample = false;
    const bool shrink = !isTexture && !expandUniform;
    // A resource that is not a texture collapses to a single texel, whatever size was asked for,
    // unless the caller wants it expanded.
    if (shrink) {
        target.width = 1;
        target.height = 1;
    } else if (sizeMM) {
        targetMM = *sizeMM;
        if (targetMM.width != ownMM.width || targetMM.height != ownMM.height) {
            const double sx = scaleFactor(targetMM.width, ownMM.width);
            const double sy = scaleFactor(targetMM.height, ownMM.height);
            // A new physical size matters only if it changes the rounded pixel count. 100 pixels
            // over 10 mm stay 100 at 10.01 mm (100.1 rounds down) but become 101 at 10.1 mm, which
            // calls for resampling.
            resample = roundScaled(current.width, sx) != current.width
                || roundScaled(current.height, sy) != current.height;
        }
    }

    ov::ColorTransformPtr transform;
    if (isColor() && targetSpec)
        transform = getColorTransform(targetSpec);
    if (transform && dims && transform->getNumberOfOutputChannels() != dims->channels)
        return nullptr;
    // The channel count needed before the transform. For a transform from 3 to 31 channels the
    // pixels are gathered with 3, although dims must ask for 31.
    const std::uint64_t channels
        = transform ? transform->getNumberOfInputChannels() : target.channels;
    // Flipping needs two known, different origins; a single row looks the same either way.
    const bool mirror = detail::originsDiffer(origin, textureOrigin) && getHeight(level) >= 2;
    const std::optional<TexelSize> targetPixels = TexelSize { target.width, target.height };

    // Tells where the current pixels are: in `out` once true, still in `src` while false. Each
    // later step picks its input by this flag.
    bool written = false;
    if (singleComponent) {
        const bool sameSize = src.getWidth() == target.width && src.getHeight() == target.height;
        if (src.getDepth() != target.depth)
            return nullptr;
        if (!(sameSize && channels == current.channels && !resample)) {
            // Only a single channel can be spread over several; other mismatches have no defined
            // mapping.
            if (channels != current.channels && current.channels != 1)
                return nullptr;
            if (resample || !sameSize) {
                resampleLevel(src, ownMM, targetMM, *out, targetPixels);
                written = true;
            }
            if (channels != current.channels) {
                FloatTexture spread;
                // Moves the resampled pixels aside, because `out` is resized next and they are
                // still the source of the copies.
                if (written)
                    spread.swap(*out);
                const FloatTexture& single = written ? spread : src;
                out->resize({ target.width, target.height, target.depth, channels });
                for (std::uint64_t c = 0; c < channels; ++c)
                    copyChannel(*out, c, 0, single);
                written = true;
            }
        }
    } else {
        // Joined components must add up to the wanted channel count exactly; there is no spreading
        // here.
        if (channels != current.channels || target.depth != current.depth)
            return nullptr;
        out->resize({ target.width, target.height, target.depth, channels });
        std::uint64_t firstChannel = 0;
        FloatTexture resampled;
        for (const auto& component : components) {
            const FloatTexture& part = clampedLevel(levelsOf(component), level);
            if (part.getDepth() != target.depth)
                return nullptr;
            const FloatTexture* piece = &part;
            if (resample || part.getWidth() != target.width || part.getHeight() != target.height) {
                resampleLevel(part, ownMM, targetMM, resampled, targetPixels);
                piece = &resampled;
            }
            copyImageChannels(
                *out, firstChannel, 0, static_cast<std::size_t>(piece->getChannels()), *piece);
            // Components of 3 and 1 channels thus land in channels 0 to 2 and in channel 3.
            firstChannel += part.getChannels();
        }
        written = true;
    }

    if (mirror) {
        // The flip works in place, so the stored level is copied first and stays as it was.
        if (!written)
            *out = src;
        out->flipVertically();
        written = true;
    }

    if (transform) {
        const std::size_t outputs = transform->getNumberOfOutputChannels();
        // The transform can run within one buffer only if `out` already holds the pixels and the
        // channel count does not change. Otherwise the input needs its own storage, as resizing
        // `out` would destroy it.
        if (written && out->getChannels() == outputs) {
            float* data = out->getData();
            transform->apply({ data, outputs, data + out->getElementCount() }, { data, outputs });
        } else {
            FloatTexture moved;
            if (written)
                moved.swap(*out);
            const FloatTexture& from = written ? moved : src;
            out->resize({ target.width, target.height, target.depth, outputs });
            if (!ov::ColorTransform::apply(transform,
                    { from.getData(), from.getChannels(), from.getData() + from.getElementCount() },
                    { out->getData(), outputs, out->getData() + out->getElementCount() }))
                return nullptr;
        }
        written = true;
    }

    if (!written && forceCopy) {
        if (out != &src)
            *out = src;
        written = true;
    }
    // Callers must read through the returned pointer: without forceCopy it can be the resource's
    // own level, with `out` untouched.
    return written ? out : &src;
}

bool Resource::mergeComponents()
{
    if (components.empty())
        return false;
    if (components.size() == 1)
        return true;
    // Each level is sampled at the largest pixel size of its components over the full physical
    // size. The component list is replaced only after the last level is built.
    const std::uint64_t levelCount = getNumLevels();
    auto merged = boost::make_shared<LevelList>(static_cast<std::size_t>(levelCount));
    for (std::uint64_t i = 0; i < levelCount; ++i) {
        const PixelSize pixels = getMaxPixelSize(i);
        sampleInto(&(*merged)[static_cast<std::size_t>(i)], textureOrigin, pixels,
            { widthMM, heightMM }, { 0.0, 0.0 });
    }
    components.assign(1, merged);
    return true;
}

} // namespace lumf::resource
