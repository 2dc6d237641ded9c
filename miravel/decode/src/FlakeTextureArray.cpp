/*
 * Packs a list of half-float images into one mipmapped texture array, converting colours on the
 * way. Assembly first settles the level count, the colour conversion and the layer offset of each
 * image, then allocates the levels, and only after that starts the parallel loop. In the loop an
 * image is widened to float, flipped if the origins differ, colour-converted, and then alternately
 * copied into a level and halved for the next one. Workers share the level storage but write
 * disjoint layers, so the lock is needed just for the progress steps.
 */
#include <miravel/decode/FlakeTextureArray.h>

#include <miravel/utils/GuardedParallelFor.h>
#include <miravel/utils/Progress.h>
#include <miravel/utils/ProgressStepper.h>

#include <ov/color/ColorTransform.h>
#include <ov/color/IdentityColorTransform.h>
#include <ov/color/StridedRange.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>

namespace MIRAVEL::decode {

namespace {

using HalfImage = utils::Texture<Imath::half>;
using FloatImage = utils::Texture<float>;

// Looks at the first image alone, which also supplies the size and channel count the others must
// match.
bool hasPixels(const std::vector<HalfImage>& images)
{
    return !images.empty() && images.front().getData() != nullptr;
}

/// Mirrors -1 to 1 and `size` to size - 1.
std::int64_t mirrored(std::int64_t i, std::int64_t size)
{
    // For size 4, -1 becomes 1 and 4 becomes 2 * 3 - 4 = 2; the border texel itself is not
    // repeated.
    if (i < 0)
        i = -i;
    if (i >= size)
        i = 2 * (size - 1) - i;
    // An index gets one reflection per side and no more. With size 1, -1 turns into 1 and then
    // into -1 again, so it ends here.
    if (i < 0 || i >= size)
        throw std::runtime_error("cannot evaluate filter pixel: current filter mode leads to "
                                 "out-of-image pixel access.");
    return i;
}

std::string sizeText(const HalfImage& image)
{
    return std::to_string(image.getWidth()) + " x " + std::to_string(image.getHeight()) + " x "
        + std::to_string(image.getChannels());
}

/// How every image's colours are converted: by the 3 x 3 matrix in place
/// when the transform is one, else through the transform.
struct ColorConversion {
    ov::ColorTransformPtr transform;
    bool useMatrix = false;
    float matrix[9] {};
    std::size_t outputChannels = 0;
};

ColorConversion chooseConversion(const FlakeArraySource& source, std::uint64_t firstChannels)
{
    ColorConversion conversion;
    conversion.transform = source.flakeTransform;
    // A spectral target gets the matrix on the GPU; the texels stay as read.
    if (source.spectralTarget && conversion.transform
        && !conversion.transform->isIdentityTransform()
        && dynamic_cast<const ov::MatrixColorTransform*>(conversion.transform.get()))
        conversion.transform = std::make_shared<ov::IdentityColorTransform>(firstChannels);
    // A missing transform counts as identity, so the code below can use the pointer unchecked.
    if (!conversion.transform)
        conversion.transform = std::make_shared<ov::IdentityColorTransform>(firstChannels);
    // Read after the substitutions above, because the levels are allocated with this channel
    // count.
    conversion.outputChannels = conversion.transform->getNumberOfOutputChannels();
    ov::ColorMatrix m;
    conversion.useMatrix = conversion.transform->getTrichromaticMatrix(m);
    // This transposes: m(0, 1), the share of green in the output red, lands in matrix[3], which
    // convertColors multiplies by g for c = 0.
    if (conversion.useMatrix)
        // The colour library's matrix maps column vectors; ours row vectors.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                conversion.matrix[r * 3 + c] = m(c, r);
    return conversion;
}

// Conversion and filtering run in float, so values are rounded to half only when copyIntoLevel
// stores them and the error does not build up from level to level.
FloatImage toFloat(const HalfImage& image)
{
    FloatImage result(ov::ImageDimensions {
        image.getWidth(), image.getHeight(), image.getDepth(), image.getChannels() });
    const std::uint64_t n = image.getElementCount();
    std::copy_n(image.getData(), n, result.getData());
    return result;
}

// The matrix path overwrites the texels and leaves channels past the third alone. The other path
// may change the channel count and therefore replaces the whole image.
void convertColors(FloatImage& image, const ColorConversion& conversion)
{
    const std::uint64_t channels = image.getChannels();
    const std::uint64_t pixels = image.getWidth() * image.getHeight() * image.getDepth();
    if (conversion.useMatrix) {
        if (channels < 3)
            throw std::runtime_error("Stride of given range is too small");
        float* p = image.getData();
        for (std::uint64_t i = 0; i < pixels; ++i, p += channels) {
            // All three inputs are read before the first write, since p[0] is overwritten while
            // the second and third results still need the old red.
            const float r = p[0], g = p[1], b = p[2];
            for (int c = 0; c < 3; ++c)
                p[c] = r * conversion.matrix[c] + g * conversion.matrix[3 + c]
                    + b * conversion.matrix[6 + c];
        }
        return;
    }
    FloatImage converted(ov::ImageDimensions {
        image.getWidth(), image.getHeight(), image.getDepth(), conversion.outputChannels });
    conversion.transform->apply(ov::StridedRange<const float*> { image.getData(), channels,
                                    image.getData() + pixels * channels },
        ov::StridedOpenRange<float*> { converted.getData(), conversion.outputChannels });
    image = std::move(converted);
}

/// Rows of every slice of `image` into layers offset.. of `level`.
void copyIntoLevel(const FloatImage& image, std::uint64_t offset, HalfImage& level)
{
    // A row is copied as one run of values, so the level must have the image's width and channel
    // count.
    const std::uint64_t rowValues = image.getWidth() * image.getChannels();
    for (std::uint64_t s = 0; s < image.getDepth(); ++s)
        for (std::uint64_t j = 0; j < image.getHeight(); ++j) {
            const float* in = image.texel(0, j, s);
            Imath::half* out = level.texel(0, j, offset + s);
            for (std::uint64_t k = 0; k < rowValues; ++k)
                out[k] = Imath::half(in[k]);
        }
}

} // namespace

// Counts the halvings that bring the smaller side down to 1, but returns at least 1. Side 8 gives
// 3 levels (8, 4, 2) and side 5 gives 2 (5, 2); sides 0 and 1 give a single level.
std::size_t flakeMipLevelCount(std::uint64_t width, std::uint64_t height)
{
    const std::uint64_t smaller = std::min(width, height);
    std::size_t levels = 0;
    while ((smaller >> (levels + 1)) > 0)
        ++levels;
    return std::max<std::size_t>(levels, 1);
}

std::array<float, 9> flakeFilterKernel()
{
    std::array<float, 9> kernel {};
    float sum = 0.0f;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            // Falls off with squared distance: about 0.798 in the centre, 0.108 at the edges and
            // 0.015 in the corners.
            const float w = float(std::exp(-2.0 * double(x * x + y * y))) * 0.7978845608f;
            kernel[std::size_t((y + 1) * 3 + x + 1)] = w;
            sum += w;
        }
    // Dividing by the sum, about 1.288, makes the weights add up to 1, so a uniform area keeps its
    // value through the levels. The constant factor above cancels out here.
    for (float& w : kernel)
        w = float(double(w) * (1.0 / double(sum)));
    return kernel;
}

// `source` and `reduced` may be the same image, as in the assembly loop, because the result is
// built apart and moved in at the end. Slices are filtered one by one and never blended.
void reduceFlakeImage(
    const FloatImage& source, const std::array<float, 9>& kernel, FloatImage& reduced)
{
    const auto width = std::int64_t(source.getWidth());
    const auto height = std::int64_t(source.getHeight());
    const std::uint64_t channels = source.getChannels();
    FloatImage result(ov::ImageDimensions {
        std::uint64_t(width / 2), std::uint64_t(height / 2), source.getDepth(), channels });
    for (std::uint64_t s = 0; s < source.getDepth(); ++s)
        for (std::int64_t y = 0; y < height / 2; ++y)
            for (std::int64_t x = 0; x < width / 2; ++x) {
                float* out = result.texel(std::uint64_t(x), std::uint64_t(y), s);
                for (int dy = -1; dy <= 1; ++dy) {
                    // The filter is centred on source texel (2x, 2y). For width 5 the output is 2
                    // wide: x = 0 reads columns 1, 0, 1 and x = 1 reads columns 1 to 3, so column
                    // 4 contributes nothing.
                    const std::int64_t sy = mirrored(2 * y + dy, height);
                    for (int dx = -1; dx <= 1; ++dx) {
                        const std::int64_t sx = mirrored(2 * x + dx, width);
                        const float w = kernel[std::size_t((dy + 1) * 3 + dx + 1)];
                        const float* in = source.texel(std::uint64_t(sx), std::uint64_t(sy), s);
                        // The nine weighted texels are summed onto the new one, which therefore
                        // has to start at zero.
                        for (std::uint64_t c = 0; c < channels; ++c)
                            out[c] += w * in[c];
                    }
                }
            }
    reduced = std::move(result);
}

void assembleFlakeTextureArray(
    const FlakeArraySource& source, TextureRecord& record, utils::ProgressListener* progress)
{
    // A null image list is handled as an empty one and leaves a single level of 0 x 0 texels.
    static const std::vector<HalfImage> noImages;
    const std::vector<HalfImage>& images = source.images ? *source.images : noImages;
    const bool withPixels = hasPixels(images);
    const std::uint64_t width = withPixels ? images.front().getWidth() : 0;
    const std::uint64_t height = withPixels ? images.front().getHeight() : 0;
    const std::uint64_t firstChannels = withPixels ? images.front().getChannels() : 0;
    const std::size_t levels = flakeMipLevelCount(width, height);

    record.halfImages.clear();
    record.halfImages.resize(levels);
    record.byteImages.clear();
    record.floatImages.clear();
    record.name = "BTFflakes";
    // The plain nearest filter ignores the smaller levels, yet they are built for that target too.
    record.minFilter = source.shaderTarget == 3
        ? lumf::decoding::v1_9::detail::gl::nearest
        : lumf::decoding::v1_9::detail::gl::nearestMipmapLinear;
    record.magFilter = lumf::decoding::v1_9::detail::gl::nearest;
    record.wrapS = lumf::decoding::v1_9::detail::gl::repeat;
    record.wrapT = lumf::decoding::v1_9::detail::gl::repeat;
    record.isTextureArray = true;
    record.widthMM = withPixels ? source.widthMM : 0.0f;
    record.heightMM = withPixels ? source.heightMM : 0.0f;

    const ColorConversion conversion = chooseConversion(source, firstChannels);
    std::vector<std::uint64_t> offsets(images.size());
    std::uint64_t slices = 0;
    // Running sum of depths: images with 2, 3 and 1 slices start at layers 0, 2 and 5, and the
    // array has 6.
    for (std::size_t i = 0; i < images.size(); ++i) {
        offsets[i] = slices;
        slices += images[i].getDepth();
    }
    // Shifting by k equals k halvings that round down, for example 13, 6, 3, so the output of
    // reduceFlakeImage has the size of its level.
    for (std::size_t k = 0; k < levels; ++k)
        record.halfImages[k].resize({ width >> k, height >> k, slices, conversion.outputChannels });

    utils::ProgressStepper stepper(progress, int(images.size()) + 1);
    stepper.advanceBy(1);
    // If either origin is unset, the rows stay as they are.
    const bool flip = source.decoderOrigin.isSet() && source.imageOrigin.isSet()
        && source.decoderOrigin != source.imageOrigin;
    const std::array<float, 9> kernel = flakeFilterKernel();
    std::mutex progressMutex;

    utils::guardedParallelFor(
        std::int64_t(images.size()), "Assemble Texture", 1, [&](std::int64_t index, int) {
            const HalfImage& image = images[std::size_t(index)];
            // The levels are sized from the first image: another size would
            // write past them.
            if (image.getWidth() != width || image.getHeight() != height
                || image.getChannels() != firstChannels)
                throw std::runtime_error("Flake image " + std::to_string(index) + " is "
                    + sizeText(image) + ", the first " + sizeText(images.front()));
            FloatImage current = toFloat(image);
            // Flipping has to precede the reduction: the filter is centred on even rows, so
            // flipping finished levels could give different texels.
            if (flip)
                current.flipVertically();
            convertColors(current, conversion);
            for (std::size_t k = 0; k < levels; ++k) {
                copyIntoLevel(current, offsets[std::size_t(index)], record.halfImages[k]);
                if (k + 1 < levels)
                    reduceFlakeImage(current, kernel, current);
            }
            const std::lock_guard<std::mutex> lock(progressMutex);
            stepper.advanceBy(1);
        });
}

} // namespace MIRAVEL::decode
