/*
 * Merges several preview images into one thumbnail by giving each preview a vertical stripe.
 * Samples are first turned into previews, then combined on the same path: each preview is rendered
 * to sRGB pixels and its stripe copied into the picture of the first one or, for single texels,
 * into a fresh square. The result keeps the physical size of the first preview. When a later
 * preview is null or differs in shape, the first alone becomes the thumbnail.
 */
#include <Libraries/Materials/Thumbnails/CombinedThumbnails.h>

#include <lumf/ImageOrigin.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/MeasurementSamples.h>
#include <lumf/resource/PreviewImage.h>
#include <lumf/resource/TrichromaticSpace.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace Libraries::Materials::Thumbnails {

namespace {

using lumf::resource::PreviewImage;
using Texture = PreviewImage::Texture;

const lumf::ImageOrigin topLeft(lumf::ImageOrigin::TOP_LEFT);

// A failed conversion and an empty texture both give no value, so callers have a single case to
// test.
std::optional<Texture> rendered(const PreviewImage& preview)
{
    auto [texture, ok] = preview.convertToColorSpace(
        lumf::resource::TrichromaticSpace::sRGB_EqualEnergy(), topLeft);
    if (!ok || texture.isEmpty())
        return std::nullopt;
    // A structured binding is not moved implicitly on return; without std::move the pixels would
    // be copied.
    return std::move(texture);
}

// Alpha has to agree as well as the size, because all stripes share one channel layout in the
// combined picture.
bool alike(const PreviewImage& a, const PreviewImage& b)
{
    const Texture& x = a.getImage();
    const Texture& y = b.getImage();
    return x.getWidth() == y.getWidth() && x.getHeight() == y.getHeight()
        && x.getDepth() == y.getDepth() && a.hasAlpha() == b.hasAlpha();
}

/// Zero in every channel of columns [first, last).
void clearStripe(Texture& target, std::uint64_t first, std::uint64_t last)
{
    for (std::uint64_t z = 0; z < target.getDepth(); ++z) {
        for (std::uint64_t y = 0; y < target.getHeight(); ++y) {
            // One fill per row relies on interleaved channels and adjacent texels: columns 3 and 4
            // with 3 channels are 6 floats.
            float* begin = &target(first, y, z, 0);
            std::fill(begin, begin + (last - first) * target.getChannels(), 0.0f);
        }
    }
}

/// Copies columns [first, last) of `source` into `target` (all rows and
/// layers both have), or the single texel of `source` when `texel`.
void fillStripe(
    Texture& target, const Texture& source, std::uint64_t first, std::uint64_t last, bool texel)
{
    // The smaller count keeps both textures within bounds; a channel only the target has keeps its
    // former value.
    const std::uint64_t channels = std::min(target.getChannels(), source.getChannels());
    // In texel mode only (0, 0, 0) of the source is read, so its own depth and height set no
    // limit.
    const std::uint64_t layers
        = std::min(target.getDepth(), texel ? target.getDepth() : source.getDepth());
    const std::uint64_t rows
        = std::min(target.getHeight(), texel ? target.getHeight() : source.getHeight());
    for (std::uint64_t z = 0; z < layers; ++z) {
        for (std::uint64_t y = 0; y < rows; ++y) {
            for (std::uint64_t x = first; x < last; ++x) {
                for (std::uint64_t c = 0; c < channels; ++c)
                    target(x, y, z, c) = texel ? source(0, 0, 0, c) : source(x, y, z, c);
            }
        }
    }
}

} // namespace

ThumbnailPtr combinePreviewImages(const std::vector<std::shared_ptr<PreviewImage>>& previews)
{
    // Only the first entry is tested here; a null further back fails the all_of below and ends in
    // the single thumbnail.
    if (previews.empty() || !previews.front())
        return nullptr;
    const auto& first = previews.front();
    const auto single = [&first] { return std::make_shared<Thumbnail>(first); };
    if (previews.size() == 1)
        return single();
    const bool allAlike = std::all_of(previews.begin(), previews.end(),
        [&first](const auto& preview) { return preview && alike(*first, *preview); });
    if (!allAlike)
        return single();
    const Texture& firstImage = first->getImage();
    const bool swatches
        = firstImage.getWidth() * firstImage.getHeight() * firstImage.getDepth() == 1;
    const std::size_t n = previews.size();

    Texture combined;
    const std::optional<Texture> firstRendered = rendered(*first);
    if (swatches) {
        // The side grows with the count so that a stripe never falls below one column: 300
        // swatches give a 300 by 300 square.
        const std::uint64_t side = n < 256 ? 256 : n;
        combined.resize(
            ov::ImageDimensions { side, side, firstImage.getDepth(), first->hasAlpha() ? 4u : 3u });
        std::fill(combined.getData(), combined.getData() + combined.getElementCount(), 0.0f);
        // The first colour covers the whole square; the later stripes then overwrite it from their
        // start onwards.
        if (firstRendered)
            fillStripe(combined, *firstRendered, 0, side, true);
    } else {
        // Here the first rendering is the canvas itself, so without it there is nothing to copy
        // stripes into.
        if (!firstRendered)
            return single();
        combined = *firstRendered;
    }

    const std::uint64_t width = combined.getWidth();
    const std::uint64_t stripe = width / n;
    // The first stripe takes the remainder: 256 columns for 3 previews give stripes of 85 and a
    // start of 86, leaving columns 0 to 85 to the first. With fewer columns than previews the
    // stripe is 0 and only the first shows.
    std::uint64_t start = width - stripe * (n - 1);
    for (std::size_t k = 1; k < n; ++k, start += stripe) {
        const std::optional<Texture> image = rendered(*previews[k]);
        // A preview that renders nothing leaves its stripe at 0.
        if (image)
            fillStripe(combined, *image, start, start + stripe, swatches);
        else
            clearStripe(combined, start, start + stripe);
    }
    const lumf::resource::ColorSpecPtr spec = lumf::resource::ColorSpec::fromTrichromaticSpace(
        lumf::resource::TrichromaticSpace::sRGB_EqualEnergy(), true, "custom");
    return std::make_shared<Thumbnail>(
        lumf::resource::makePreviewImage(std::move(combined), first->getSizeMM(), topLeft, spec));
}

ThumbnailPtr createSamplesThumbnail(
    const std::vector<std::shared_ptr<const ov::measurement::Sample>>& samples)
{
    std::vector<std::shared_ptr<PreviewImage>> previews;
    for (const auto& sample : samples) {
        // Null samples are dropped without leaving a stripe; if none remain, the empty list gives
        // a null thumbnail.
        if (sample)
            previews.push_back(lumf::resource::previewImageFromSample(*sample));
    }
    return combinePreviewImages(previews);
}

} // namespace Libraries::Materials::Thumbnails
