#include <lumf/node/HalfConversion.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace lumf {
namespace {

// IEEE 754 binary16 bit patterns of the edges of the type.
TEST(HalfConversion, EdgesOfTheHalfType)
{
    struct Case {
        float value;
        std::uint16_t bits;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases {
        { 0.0f, 0x0000 }, { -0.0f, 0x8000 }, { 1.0f, 0x3C00 }, { -2.0f, 0xC000 },
        { 65504.0f, 0x7BFF }, // largest finite half
        { 65520.0f, 0x7C00 }, // halfway above it rounds to infinity
        { inf, 0x7C00 }, { -inf, 0xFC00 }, { std::ldexp(1.0f, -24), 0x0001 }, // smallest subnormal
        { std::ldexp(1.0f, -26), 0x0000 }, // below half of it: zero
        { std::ldexp(1.0f, -14), 0x0400 }, // smallest normal
        { 1.0f + std::ldexp(1.0f, -11), 0x3C00 }, // tie to even (down)
        { 1.0f + 3 * std::ldexp(1.0f, -11), 0x3C02 }, // tie to even (up)
    };
    for (const Case& c : cases) {
        std::uint16_t bits = 0;
        convertFloatsToHalfBits(&c.value, 1, &bits);
        EXPECT_EQ(bits, c.bits) << c.value;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::uint16_t nanBits = 0;
    convertFloatsToHalfBits(&nan, 1, &nanBits);
    EXPECT_EQ(nanBits & 0x7C00, 0x7C00);
    EXPECT_NE(nanBits & 0x03FF, 0);
}

TEST(HalfConversion, ImageKeepsItsDimensions)
{
    ov::Image<float> image(3, 2, 2, 2);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<float>(i) * 0.5f;
    ov::Image<Imath::half> halves(1, 1, 1, 1);
    ov::Image<Imath::half>& out = convertImageToHalf(image, halves);
    EXPECT_EQ(&out, &halves);
    EXPECT_EQ(halves.getDimensions(), image.getDimensions());
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        EXPECT_EQ(static_cast<float>(halves.getData()[i]), image.getData()[i]);
    convertImageToHalf(ov::Image<float>(), halves);
    EXPECT_TRUE(halves.isEmpty());
}

} // namespace
} // namespace lumf
