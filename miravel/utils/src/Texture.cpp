/*
 * Measures, flips, samples and rescales float images whose channels lie side by side in a texel.
 * Two filters do the rescaling: a box average over a target texel's footprint for shrinking, and
 * bilinear taps for enlarging; resizeTo chooses between them or runs one after the other. The box
 * filter hands whole-number ratios to a faster block loop, while its general loop also takes
 * weights and a repeated source. Both filters go through a temporary when the target is the
 * source, since sizing the target first would destroy the texels still to be read.
 */
#include <miravel/utils/Texture.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace MIRAVEL::utils {

namespace {

// Two texel indices on one axis and the share f of the second; the first gets 1 - f.
struct AxisTaps {
    std::int64_t i0;
    std::int64_t i1;
    float f;
};

// Texel centres sit at whole coordinates here, so 1.25 mixes three quarters of texel 1 with a
// quarter of texel 2. The size must be above zero, since wrapping divides by it; sampleBilinear
// returns early on an empty image.
AxisTaps addressAxis(float coordinate, std::uint64_t size, bool wrap)
{
    // Signed, so that the remainder of a negative coordinate stays a small negative number instead
    // of turning into a huge unsigned one.
    const auto n = static_cast<std::int32_t>(size);
    const auto floored = static_cast<std::int64_t>(std::floor(coordinate));
    AxisTaps taps { floored, floored, coordinate - static_cast<float>(floored) };
    if (wrap) {
        // With n = 4, coordinate -0.25 floors to -1 with f = 0.75; the remainder -1 becomes 3 and
        // the second tap 0, so the sample blends across the seam.
        std::int64_t i0 = floored % n;
        if (i0 < 0)
            i0 += n;
        taps.i0 = i0;
        taps.i1 = (i0 + 1) % n;
    } else if (floored < 0) {
        // Outside the image both taps fall on the border texel with f at zero, so the border value
        // extends unchanged.
        taps = { 0, 0, 0.0f };
    } else if (floored >= n) {
        taps = { n - 1, n - 1, 0.0f };
    } else {
        // On the last texel the second tap repeats the first, so the fraction has no effect there.
        taps.i1 = std::min<std::int64_t>(floored + 1, n - 1);
    }
    return taps;
}

} // namespace

// Texels are compared with the first one, not with their neighbours, so two of them may differ by
// up to twice the tolerance. An image without data is not uniform; a single texel is.
template <> bool Texture<float>::isUniform(float tolerance) const
{
    const float* pixels = getData();
    if (!pixels)
        return false;
    const std::size_t channels = static_cast<std::size_t>(getChannels());
    const std::size_t count = static_cast<std::size_t>(getElementCount());
    // The test in the loop is negated so that a NaN difference, for which <= is false, counts as
    // not uniform.
    for (std::size_t i = channels; i < count; ++i)
        if (!(std::fabs(pixels[i] - pixels[i % channels]) <= tolerance))
            return false;
    return true;
}

// Rows trade places within their own layer and the layers keep their order. With five rows, 0
// swaps with 4 and 1 with 3, while row 2 stays.
template <> void Texture<float>::flipVertically()
{
    if (this->isEmpty())
        return;
    const std::size_t rowLength = getWidth() * getChannels();
    const std::size_t rowBytes = rowLength * sizeof(float);
    float* data = getData();
    // Whole rows through a spare row: three block copies per pair.
    std::vector<float> spare(rowLength);
    for (std::uint64_t layer = 0; layer < getDepth(); ++layer) {
        float* layerData = data + layer * getHeight() * rowLength;
        for (std::uint64_t j = 0; j < getHeight() / 2; ++j) {
            float* top = layerData + j * rowLength;
            float* bottom = layerData + (getHeight() - 1 - j) * rowLength;
            std::memcpy(spare.data(), top, rowBytes);
            std::memcpy(top, bottom, rowBytes);
            std::memcpy(bottom, spare.data(), rowBytes);
        }
    }
}

// Writes min(channels, channelLimit) values, for which out must have room; an empty image leaves
// out untouched. Only x and y are wrapped or clamped, so layer must be a valid index.
template <>
void Texture<float>::sampleBilinear(float x, float y, float* out, bool wrapX, bool wrapY,
    std::size_t channelLimit, std::size_t layer) const
{
    if (this->isEmpty())
        return;
    const AxisTaps tx = addressAxis(x, getWidth(), wrapX);
    const AxisTaps ty = addressAxis(y, getHeight(), wrapY);
    const std::size_t count = std::min<std::size_t>(getChannels(), channelLimit);
    // The pointers address channel 0 of the four corners and the loop indexes onward from there,
    // which relies on a texel's channels being adjacent.
    const float* p00 = &(*this)(tx.i0, ty.i0, layer, 0);
    const float* p10 = &(*this)(tx.i1, ty.i0, layer, 0);
    const float* p01 = &(*this)(tx.i0, ty.i1, layer, 0);
    const float* p11 = &(*this)(tx.i1, ty.i1, layer, 0);
    for (std::size_t c = 0; c < count; ++c)
        out[c] = (1.0f - ty.f) * ((1.0f - tx.f) * p00[c] + tx.f * p10[c])
            + ty.f * ((1.0f - tx.f) * p01[c] + tx.f * p11[c]);
}

namespace {

/// One covered span of a footprint along an axis.
struct Span {
    float from;
    float to;
    // Whole texels the span touches, with end one past the last, so partly covered edge texels are
    // included.
    std::int64_t first;
    std::int64_t end;
};

// Shrinking 5 texels to 2 gives the spans 0 to 2.5 and 2.5 to 5, touching texels 0 to 2 and 2 to
// 4. Multiplying before dividing makes the end of one span and the start of the next the same
// float, so no sliver is lost or counted twice.
Span footprint(std::size_t index, std::size_t sourceSize, std::size_t newSize)
{
    const float from = static_cast<float>(index * sourceSize) / static_cast<float>(newSize);
    const float to = static_cast<float>((index + 1) * sourceSize) / static_cast<float>(newSize);
    return { from, to, static_cast<std::int64_t>(std::floor(from)),
        static_cast<std::int64_t>(std::ceil(to)) };
}

// Texel 2 against the span 0 to 2.5 gives 2.5 - 2 = 0.5. A texel clear of the span would give a
// negative length, so callers stay between first and end.
float overlap(std::int64_t texel, const Span& span)
{
    return std::min(static_cast<float>(texel + 1), span.to)
        - std::max(static_cast<float>(texel), span.from);
}

} // namespace

namespace {

// Every target texel covers whole source texels: the same sums as the
// general footprint loop (rows outer, columns inner, weight 1, divided by
// the block's area), a row of blocks at a time.
void downsampleWholeBlocks(const Texture<float>& source, Texture<float>& target)
{
    const std::size_t channels = source.getChannels();
    const std::size_t width = target.getWidth();
    const std::size_t height = target.getHeight();
    // Needs target sizes that are nonzero and divide the source's exactly, as downsampleBox
    // checks; a remainder would leave edge texels out of the average.
    const std::size_t blockWidth = source.getWidth() / width;
    const std::size_t blockHeight = source.getHeight() / height;
    const float area = static_cast<float>(blockWidth * blockHeight);
    const std::size_t rowLength = width * channels;
    // Sums for a whole target row, so the source is read in memory order. From 8 x 4 to 4 x 2, a
    // sum gathers 2 x 2 texels and is divided by 4.
    std::vector<float> sums(rowLength);
    for (std::size_t layer = 0; layer < source.getDepth(); ++layer) {
        for (std::size_t y = 0; y < height; ++y) {
            std::fill(sums.begin(), sums.end(), 0.0f);
            for (std::size_t sy = y * blockHeight; sy < (y + 1) * blockHeight; ++sy) {
                const float* row = &source(0, sy, layer, 0);
                float* sum = sums.data();
                const float* texel = row;
                for (std::size_t x = 0; x < width; ++x, sum += channels) {
                    for (std::size_t sx = 0; sx < blockWidth; ++sx, texel += channels) {
                        if (channels == 4) {
                            // The common RGBA case, unrolled.
                            sum[0] += texel[0];
                            sum[1] += texel[1];
                            sum[2] += texel[2];
                            sum[3] += texel[3];
                        } else {
                            for (std::size_t c = 0; c < channels; ++c)
                                sum[c] += texel[c];
                        }
                    }
                }
            }
            float* out = &target(0, y, layer, 0);
            for (std::size_t i = 0; i < rowLength; ++i)
                out[i] = sums[i] / area;
        }
    }
}

} // namespace

// sourceExtent holds a width and height over which the image repeats as tiles. The weights are
// read from channel 0 at unwrapped source positions, so they must cover that whole extent in all
// the layers.
template <>
void Texture<float>::downsampleBox(std::size_t newWidth, std::size_t newHeight,
    Texture<float>& target, const Texture<float>* weights, const std::size_t* sourceExtent) const
{
    if (&target == this) {
        Texture<float> reduced;
        downsampleBox(newWidth, newHeight, reduced, weights, sourceExtent);
        target.swap(reduced);
        return;
    }
    const std::size_t sourceWidth = sourceExtent ? sourceExtent[0] : getWidth();
    const std::size_t sourceHeight = sourceExtent ? sourceExtent[1] : getHeight();
    const std::size_t channels = getChannels();
    target.resize({ newWidth, newHeight, getDepth(), channels });
    // A new width or height of zero ends here, before the remainders and divisions below could
    // divide by it.
    if (target.isEmpty())
        return;
    if (!weights && !sourceExtent && sourceWidth % newWidth == 0 && sourceHeight % newHeight == 0) {
        downsampleWholeBlocks(*this, target);
        return;
    }
    const auto width = static_cast<std::int32_t>(getWidth());
    const auto height = static_cast<std::int32_t>(getHeight());
    // A footprint's area in source texels, matching the sum of its overlaps: 5 x 4 to 2 x 2 gives
    // 20 / 2 / 2 = 5, which is 2.5 times 2.
    const float area = static_cast<float>(sourceHeight * sourceWidth)
        / static_cast<float>(newHeight) / static_cast<float>(newWidth);
    std::vector<float> sum(channels);
    for (std::size_t layer = 0; layer < getDepth(); ++layer) {
        for (std::size_t y = 0; y < newHeight; ++y) {
            const Span rows = footprint(y, sourceHeight, newHeight);
            for (std::size_t x = 0; x < newWidth; ++x) {
                const Span columns = footprint(x, sourceWidth, newWidth);
                std::fill(sum.begin(), sum.end(), 0.0f);
                float weightSum = 0.0f;
                for (std::int64_t sy = rows.first; sy < rows.end; ++sy) {
                    const float rowWeight = overlap(sy, rows);
                    for (std::int64_t sx = columns.first; sx < columns.end; ++sx) {
                        float weight = rowWeight * overlap(sx, columns);
                        if (weights)
                            weight *= (*weights)(sx, sy, layer, 0);
                        std::int64_t lookupX = sx;
                        std::int64_t lookupY = sy;
                        if (sourceExtent) {
                            if (width == 0 || height == 0)
                                continue;
                            // With an image 4 wide and an extent of 10, column 5 reads column 1,
                            // though its weight came from column 5.
                            lookupX = sx % width;
                            lookupY = sy % height;
                        } else if (sx < 0 || sx >= width || sy < 0 || sy >= height) {
                            continue;
                        }
                        weightSum += weight;
                        const float* texel = &(*this)(lookupX, lookupY, layer, 0);
                        for (std::size_t c = 0; c < channels; ++c)
                            sum[c] += weight * texel[c];
                    }
                }
                // Dividing by the weight actually gathered keeps partly masked footprints at full
                // brightness; one with no weight yields zero instead of a division by zero.
                const float normaliser = weights ? weightSum : area;
                float* out = &target(x, y, layer, 0);
                for (std::size_t c = 0; c < channels; ++c)
                    out[c] = normaliser > 0.0f ? sum[c] / normaliser : 0.0f;
            }
        }
    }
}

// Reads layer 0 alone and gives the target a depth of 1.
void resampleImageBilinear(const Texture<float>& source, std::size_t newWidth,
    std::size_t newHeight, Texture<float>& target)
{
    if (&target == &source) {
        Texture<float> resampled;
        resampleImageBilinear(source, newWidth, newHeight, resampled);
        target.swap(resampled);
        return;
    }
    const std::size_t channels = source.getChannels();
    target.resize({ newWidth, newHeight, 1, channels });
    if (target.isEmpty() || source.isEmpty())
        return;
    const float scaleX = static_cast<float>(source.getWidth()) / static_cast<float>(newWidth);
    const float scaleY = static_cast<float>(source.getHeight()) / static_cast<float>(newHeight);
    for (std::size_t i = 0; i < newHeight; ++i) {
        // Aligns texel centres: from 2 rows to 4 the positions are -0.25, 0.25, 0.75 and 1.25, the
        // outer two clamping to the border rows. Without the half offsets the picture would shift.
        const float y = scaleY * (static_cast<float>(i) + 0.5f) - 0.5f;
        for (std::size_t j = 0; j < newWidth; ++j) {
            const float x = scaleX * (static_cast<float>(j) + 0.5f) - 0.5f;
            source.sampleBilinear(x, y, &target(j, i, 0, 0), false, false, channels, 0);
        }
    }
}

// The box filter keeps the layers, whereas any path with a bilinear step returns the first one
// alone.
template <>
void Texture<float>::resizeTo(
    std::size_t newWidth, std::size_t newHeight, Texture<float>& target) const
{
    const std::size_t width = getWidth();
    const std::size_t height = getHeight();
    if (width == newWidth && height == newHeight) {
        if (&target != this)
            static_cast<ov::Image<float>&>(target) = *this;
        return;
    }
    // Shrink the axis that shrinks first, so the enlargement reads an image
    // whose texels already average the whole source.
    const bool wider = width < newWidth;
    const bool taller = height < newHeight;
    if (wider && !(height > newHeight)) {
        resampleImageBilinear(*this, newWidth, newHeight, target);
    } else if (!wider && !taller) {
        // Neither axis grows, so the box average handles both, including one that stays the same.
        downsampleBox(newWidth, newHeight, target);
    } else if (!wider && width == newWidth) {
        resampleImageBilinear(*this, newWidth, newHeight, target);
    } else {
        // One axis shrinks and the other grows: 8 x 2 to 4 x 6 is averaged to 4 x 2, then enlarged
        // to 4 x 6. The second call reads and writes target, relying on the temporary inside
        // resampleImageBilinear.
        downsampleBox(wider ? width : newWidth, wider ? newHeight : height, target);
        resampleImageBilinear(target, newWidth, newHeight, target);
    }
}

} // namespace MIRAVEL::utils
