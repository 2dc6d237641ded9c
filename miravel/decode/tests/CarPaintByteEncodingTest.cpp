/*
 * Pins down how half-float car-paint images become byte textures: how values are scaled and
 * clamped, and how the image is laid out afterwards. Each test fills a small image with known
 * values, runs one encoder and reads the bytes back. Colour tables use a linear scale and are
 * flattened to two dimensions, while flake patches go through a square root over a fixed range and
 * keep three channels.
 */
#include <miravel/decode/CarPaintByteEncoding.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using HalfImage = utils::Texture<Imath::half>;
using ByteImage = utils::Texture<unsigned char>;

TEST(CarPaintByteEncodingTest, ColourTableValuesBecomeClampedBytes)
{
    // Products are cut off, not rounded: 3.0 gives 254, so the scale is at least 84.67, yet 1.0
    // gives 84. Infinity clamps to 255 like other large values, but NaN has to become 0.
    struct Case {
        float value;
        unsigned char byte;
    };
    const std::vector<Case> cases
        = { { 1.0f, 84 }, { 3.0f, 254 }, { 0.0f, 0 }, { 0.5f, 42 }, { 4.0f, 255 }, { 1000.0f, 255 },
              { -0.5f, 0 }, { -1000.0f, 0 }, { std::numeric_limits<float>::infinity(), 255 },
              { std::numeric_limits<float>::quiet_NaN(), 0 } };
    HalfImage table(ov::ImageDimensions { cases.size(), 1, 1, 1 });
    for (std::size_t i = 0; i < cases.size(); ++i)
        table.getData()[i] = Imath::half(cases[i].value);
    ByteImage bytes;
    encodeColorTableBytes(table, bytes);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(int(bytes.getData()[i]), int(cases[i].byte)) << cases[i].value;
}

TEST(CarPaintByteEncodingTest, ColourTableSlicesStandOneBelowAnother)
{
    HalfImage table(ov::ImageDimensions { 2, 3, 4, 3 });
    for (std::uint64_t z = 0; z < 4; ++z)
        for (std::uint64_t y = 0; y < 3; ++y)
            for (std::uint64_t x = 0; x < 2; ++x)
                for (std::uint64_t c = 0; c < 3; ++c)
                    table.texel(x, y, z)[c] = Imath::half(float(z) * 0.5f + float(c) * 0.125f);
    ByteImage bytes;
    encodeColorTableBytes(table, bytes);
    ASSERT_EQ(bytes.getWidth(), 2u);
    ASSERT_EQ(bytes.getHeight(), 12u);
    ASSERT_EQ(bytes.getDepth(), 1u);
    ASSERT_EQ(bytes.getChannels(), 3u);
    // Row y of slice z lands in row z * 3 + y, so four slices of three rows make a height of 12.
    // For slice 1 this reads row 5, channel 2, and expects the byte of 0.5 + 0.25 = 0.75.
    for (std::uint64_t z = 0; z < 4; ++z)
        EXPECT_EQ(int(bytes.texel(1, z * 3 + 2, 0)[2]),
            int((float(z) * 0.5f + 0.25f) * colorTableByteScale))
            << "slice " << z;
}

TEST(CarPaintByteEncodingTest, FlakeValuesBecomeSquareRootBytesOfTheirRange)
{
    // The range runs from -0.03 to 1.5, a width of 1.53, and values outside it clamp. For 0.735
    // that is (0.735 + 0.03) / 1.53 = 0.5, whose square root times 255 is 180.3, hence 180.
    struct Case {
        float value;
        unsigned char byte;
    };
    const std::vector<Case> cases
        = { { 1.5f, 255 }, { -0.03f, 0 }, { 0.735f, 180 }, { 10.0f, 255 }, { -5.0f, 0 } };
    HalfImage patches(ov::ImageDimensions { cases.size(), 1, 1, 4 });
    for (std::size_t i = 0; i < cases.size(); ++i)
        for (std::size_t c = 0; c < 4; ++c)
            patches.texel(i, 0, 0)[c] = Imath::half(cases[i].value);
    ByteImage bytes;
    encodeFlakeBytes(patches, bytes);
    ASSERT_EQ(bytes.getChannels(), 3u);
    for (std::size_t i = 0; i < cases.size(); ++i)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_EQ(int(bytes.texel(i, 0, 0)[c]), int(cases[i].byte)) << cases[i].value;

    // Four channels are accepted and cut to three, but two cannot fill a colour and must throw.
    HalfImage twoChannels(ov::ImageDimensions { 1, 1, 1, 2 });
    EXPECT_THROW(encodeFlakeBytes(twoChannels, bytes), std::runtime_error);
}

} // namespace
} // namespace MIRAVEL::decode
