/*
 * Checks how flake images are stacked into one half-precision texture array with mip levels. A
 * typical case builds images with patternImage, hands them to assemble, which points a source at
 * them and calls assembleFlakeTextureArray, and then reads texels of the returned record. The
 * cases cover level count, filter weights, layer order, row direction, colour transform and size
 * mismatches. One case compares the levels with numbers from a file whose path is a macro, and
 * another changes the OpenMP thread count and has to put it back.
 */
#include <miravel/decode/FlakeTextureArray.h>

#include "DecoderTestSupport.h"

#include <ov/color/EigenTypes.h>
#include <ov/color/GenericMatrixColorTransform.h>

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using HalfImage = utils::Texture<Imath::half>;

using test::bottomLeft;
using test::topLeft;

/// Texel value ((7 x + 13 y + 5 s + 3 c) mod 17) / 16 plus `offset`: exact
/// in half precision, different in every direction.
HalfImage patternImage(std::uint64_t width, std::uint64_t height, std::uint64_t slices,
    std::uint64_t channels, float offset = 0.0f)
{
    HalfImage image(ov::ImageDimensions { width, height, slices, channels });
    // None of the factors 7, 13, 5 and 3 is a multiple of the prime 17, so one step in x, y, slice
    // or channel changes the value. Texel (1, 0, 0), channel 2, gets (7 + 6) mod 17 = 13, which is
    // 0.8125 before the offset.
    for (std::uint64_t s = 0; s < slices; ++s)
        for (std::uint64_t y = 0; y < height; ++y)
            for (std::uint64_t x = 0; x < width; ++x)
                for (std::uint64_t c = 0; c < channels; ++c)
                    image.texel(x, y, s)[c] = Imath::half(
                        float((7 * x + 13 * y + 5 * s + 3 * c) % 17) / 16.0f + offset);
    return image;
}

TextureRecord assemble(const std::vector<HalfImage>& images, FlakeArraySource source = {})
{
    // The source is a copy, so the caller's object stays unchanged. The pointer has to hold only
    // for this call, which is why callers may pass a temporary vector.
    source.images = &images;
    TextureRecord record;
    assembleFlakeTextureArray(source, record, nullptr);
    return record;
}

TEST(FlakeTextureArrayTest, LevelCountFollowsTheSmallerSide)
{
    struct Case {
        std::uint64_t width, height;
        std::size_t levels;
    };
    // The count is the whole part of log2 of the smaller side, and at least 1. 512 x 16 gives 4
    // levels, whose smaller sides are 16, 8, 4 and 2; the chain stops before a side of 1.
    for (const Case& c : std::vector<Case> {
             { 512, 512, 9 }, { 2, 2, 1 }, { 3, 3, 1 }, { 4, 4, 2 }, { 512, 16, 4 }, { 0, 0, 1 } })
        EXPECT_EQ(flakeMipLevelCount(c.width, c.height), c.levels) << c.width << " x " << c.height;
}

TEST(FlakeTextureArrayTest, KernelIsTheNormalisedGaussian)
{
    // Index 4 is the centre of the 3 x 3 kernel, odd indices are its edges and the other even ones
    // its corners. An edge weighs exp(-2) and a corner exp(-4) of the centre, and the nine weights
    // sum to 1.
    const std::array<float, 9> kernel = flakeFilterKernel();
    EXPECT_NEAR(kernel[4], 0.619347f, 1e-6f);
    for (std::size_t edge : { 1u, 3u, 5u, 7u })
        EXPECT_NEAR(kernel[edge], 0.083820f, 1e-6f);
    for (std::size_t corner : { 0u, 2u, 6u, 8u })
        EXPECT_NEAR(kernel[corner], 0.011344f, 1e-6f);
}

TEST(FlakeTextureArrayTest, RecordIsARepeatingMipMappedArrayOfAllSlices)
{
    std::vector<HalfImage> images;
    // The offset is the number of images already stored, so the images are shifted by 0, 1 and 2
    // and a layer taken from the wrong image shows up.
    for (std::uint64_t depth : { 4u, 3u, 2u })
        images.push_back(patternImage(8, 8, depth, 3, float(images.size())));
    FlakeArraySource source;
    source.widthMM = 2.0f;
    source.heightMM = 3.0f;
    const TextureRecord record = assemble(images, source);

    EXPECT_EQ(record.name, "BTFflakes");
    EXPECT_TRUE(record.isTextureArray);
    EXPECT_EQ(record.minFilter, 0x2702u);
    EXPECT_EQ(record.magFilter, 0x2600u);
    EXPECT_EQ(record.wrapS, 0x2901u);
    EXPECT_EQ(record.wrapT, 0x2901u);
    EXPECT_EQ(record.widthMM, 2.0f);
    EXPECT_EQ(record.heightMM, 3.0f);
    ASSERT_EQ(record.halfImages.size(), 3u);
    // Width halves per level (8, 4, 2) while the 4 + 3 + 2 = 9 layers stay, since slices are not
    // reduced.
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(record.halfImages[k].getWidth(), 8u >> k);
        EXPECT_EQ(record.halfImages[k].getDepth(), 9u);
    }
    // Image i fills its own layer range: depths 4, 3, 2 give 0-3, 4-6, 7-8.
    const std::vector<std::pair<std::size_t, std::uint64_t>> firstLayers
        = { { 0, 0 }, { 1, 4 }, { 2, 7 } };
    for (const auto& [image, layer] : firstLayers)
        for (std::uint64_t s = 0; s < images[image].getDepth(); ++s)
            EXPECT_EQ(float(record.halfImages[0].texel(5, 6, layer + s)[1]),
                float(images[image].texel(5, 6, s)[1]))
                << "image " << image << " slice " << s;
}

TEST(FlakeTextureArrayTest, ReductionKeepsAConstant)
{
    HalfImage image(ov::ImageDimensions { 16, 16, 2, 3 });
    std::fill_n(image.getData(), image.getElementCount(), Imath::half(0.375f));
    const TextureRecord record = assemble({ image });
    // A side of 16 gives levels of 16, 8, 4 and 2. The last one has been filtered three times, so
    // weights that did not sum to 1, at the border too, would have added up there.
    ASSERT_EQ(record.halfImages.size(), 4u);
    const HalfImage& last = record.halfImages.back();
    for (std::uint64_t i = 0; i < last.getElementCount(); ++i)
        ASSERT_NEAR(float(last.getData()[i]), 0.375f, 1e-3f) << i;
}

TEST(FlakeTextureArrayTest, LevelsEqualAnIndependentReduction)
{
    std::ifstream in(DECODE_FLAKE_REDUCTION);
    ASSERT_TRUE(in) << DECODE_FLAKE_REDUCTION;
    const TextureRecord record = assemble({ patternImage(16, 8, 2, 3) });
    std::string word;
    std::size_t level = 0;
    std::size_t count = 0;
    std::size_t levelsRead = 0;
    // Each block holds a word that is not checked, the level, the value count and then the values.
    // For 16 x 8 x 2 x 3 the counts are 768, 192 and 48.
    while (in >> word >> level >> count) {
        ASSERT_LT(level, record.halfImages.size());
        const HalfImage& image = record.halfImages[level];
        ASSERT_EQ(image.getElementCount(), count) << "level " << level;
        for (std::size_t i = 0; i < count; ++i) {
            // Reset for each value: once the stream has failed, reading leaves the variable alone,
            // and a short file would otherwise be compared with an old number.
            float expected = 0.0f;
            in >> expected;
            // Half precision: 11 significant bits.
            ASSERT_NEAR(float(image.getData()[i]), expected, 1e-3f * std::max(expected, 0.25f))
                << "level " << level << " value " << i;
        }
        ++levelsRead;
    }
    // Without this check an empty file, or one that lacks a level, would pass with nothing
    // compared.
    EXPECT_EQ(levelsRead, record.halfImages.size());
}

TEST(FlakeTextureArrayTest, ResultDoesNotDependOnTheThreadCount)
{
    std::vector<HalfImage> images;
    for (int i = 0; i < 16; ++i)
        images.push_back(patternImage(32, 32, 3, 3, 0.01f * float(i)));
    // The setting outlives the test, so it is saved here and restored before the first assertion
    // that could leave early.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const TextureRecord single = assemble(images);
    omp_set_num_threads(8);
    const TextureRecord eight = assemble(images);
    omp_set_num_threads(threads);
    ASSERT_EQ(single.halfImages.size(), eight.halfImages.size());
    for (std::size_t k = 0; k < single.halfImages.size(); ++k) {
        const HalfImage& a = single.halfImages[k];
        const HalfImage& b = eight.halfImages[k];
        ASSERT_EQ(a.getElementCount(), b.getElementCount());
        // Comparing bits is stricter than comparing floats: it also tells 0 from -0.
        EXPECT_TRUE(std::equal(a.getData(), a.getData() + a.getElementCount(), b.getData(),
            [](Imath::half x, Imath::half y) { return x.bits() == y.bits(); }))
            << "level " << k;
    }
}

TEST(FlakeTextureArrayTest, RowsAreReversedWhenTheOriginsDiffer)
{
    const HalfImage image = patternImage(4, 4, 1, 3);
    struct Case {
        lumf::ImageOrigin decoder, flakes;
        bool flipped;
    };
    // A default-constructed decoder origin leaves the rows as they are, just like equal origins.
    for (const Case& c : std::vector<Case> { { bottomLeft, topLeft, true },
             { topLeft, topLeft, false }, { lumf::ImageOrigin(), topLeft, false } }) {
        FlakeArraySource source;
        source.decoderOrigin = c.decoder;
        source.imageOrigin = c.flakes;
        const TextureRecord record = assemble({ image }, source);
        // Column 1 holds 7, 3, 16 and 12 sixteenths from row 0 to row 3, all different, so a
        // reversal cannot go unnoticed.
        for (std::uint64_t y = 0; y < 4; ++y)
            EXPECT_EQ(float(record.halfImages[0].texel(1, y, 0)[0]),
                float(image.texel(1, c.flipped ? 3 - y : y, 0)[0]))
                << c.decoder.string() << " row " << y;
    }
}

TEST(FlakeTextureArrayTest, AMatrixTransformIsAppliedUnlessTheTargetIsSpectral)
{
    ov::RowMajorMatrixXf rotation = ov::RowMajorMatrixXf::Zero(3, 3);
    // Rows of the matrix stand for input channels and columns for output channels. Texel (1, 1)
    // holds 3, 6 and 9 sixteenths and comes out as 9, 3 and 6.
    rotation(0, 1) = 1.0f; // red goes to green
    rotation(1, 2) = 1.0f;
    rotation(2, 0) = 1.0f;
    const auto transform = std::make_shared<ov::GenericMatrixColorTransform>(rotation);
    ASSERT_FALSE(transform->isIdentityTransform());
    const HalfImage image = patternImage(2, 2, 1, 3);
    for (const bool spectral : { false, true }) {
        FlakeArraySource source;
        source.flakeTransform = transform;
        source.spectralTarget = spectral;
        const TextureRecord record = assemble({ image }, source);
        const Imath::half* in = image.texel(1, 1, 0);
        const Imath::half* out = record.halfImages[0].texel(1, 1, 0);
        if (spectral)
            EXPECT_EQ(std::vector<float>(out, out + 3), std::vector<float>(in, in + 3));
        else
            EXPECT_EQ(std::vector<float>(out, out + 3),
                (std::vector<float> { float(in[2]), float(in[0]), float(in[1]) }));
    }
}

TEST(FlakeTextureArrayTest, AnImageOfAnotherSizeFailsInsteadOfWritingPastTheLevels)
{
    struct Case {
        std::uint64_t width, height, channels;
        std::string size;
    };
    // The first image sets width, height and channels for the rest, and the message must name the
    // offending index. Slice counts may differ between images, so they take no part in the
    // message.
    for (const Case& c : std::vector<Case> { { 16, 8, 3, "16 x 8 x 3" }, { 8, 16, 3, "8 x 16 x 3" },
             { 8, 8, 4, "8 x 8 x 4" }, { 4, 4, 3, "4 x 4 x 3" } }) {
        const std::vector<HalfImage> images
            = { patternImage(8, 8, 2, 3), patternImage(c.width, c.height, 2, c.channels) };
        try {
            assemble(images);
            ADD_FAILURE() << "no error for " << c.size;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                "Assemble Texture: Flake image 1 is " + c.size + ", the first 8 x 8 x 3");
        }
    }
}

TEST(FlakeTextureArrayTest, WithoutImagesTheArrayIsEmpty)
{
    const TextureRecord record = assemble({});
    // An empty array still has one level, in line with the count of 1 for 0 x 0, but that level
    // has no elements.
    ASSERT_EQ(record.halfImages.size(), 1u);
    EXPECT_EQ(record.halfImages[0].getElementCount(), 0u);
    EXPECT_EQ(record.widthMM, 0.0f);
}

} // namespace
} // namespace MIRAVEL::decode
