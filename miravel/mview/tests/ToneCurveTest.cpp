/*
 * Covers the tone curve from text to lookup table: parsing one line into a level and three floats,
 * then inverting a curve into a 2048-texel half-float table. A texel's position stands for a
 * wanted output between 0 and the maximum, and its content is the drive level as a fraction of the
 * last level.
 */
#include <miravel/mview/ToneCurve.h>

#include <ov/image/Image.h>

#include <gtest/gtest.h>

namespace MIRAVEL::mview {
namespace {

TEST(ToneCurveLines, OneIntegerAndThreeFloatsEachReadWhole)
{
    // Runs of separators count as one, and one leading sign is allowed. Leftover characters or a
    // wrong field count reject the line, as does 2147483648, one more than a 32-bit int holds.
    const struct {
        const char* line;
        bool accepted;
    } cases[] = {
        { "128\t1.5000\t1.5000\t1.5000", true },
        { "  7 \t +0.5\t-1.25   2", true },
        { "1 2 3", false },
        { "1 2 3 4 5", false },
        { "1.5 2 3 4", false },
        { "1 2x 3 4", false },
        { "++1 2 3 4", false },
        { "2147483648 1 2 3", false },
        { "", false },
    };
    for (const auto& entry : cases) {
        int level = -1;
        std::array<float, 3> values { -1, -1, -1 };
        EXPECT_EQ(parseToneCurveLine(entry.line, " \t", level, values), entry.accepted)
            << '"' << entry.line << '"';
    }
    int level = 0;
    std::array<float, 3> values {};
    ASSERT_TRUE(parseToneCurveLine("128\t1.5000\t1.5000\t1.5000", " \t", level, values));
    EXPECT_EQ(level, 128);
    EXPECT_EQ(values, (std::array<float, 3> { 1.5f, 1.5f, 1.5f }));
}

TEST(ToneCurveLUT, TheBuiltInCurveInvertsFromZeroToFullDrive)
{
    ov::Image<Imath::half> lut;
    const float maximum = buildBuiltInToneCurveLUT(lut);
    EXPECT_FLOAT_EQ(maximum, 14.7957f);
    ASSERT_EQ(lut.getDimensions(), (ov::ImageDimensions { 2048, 1, 1, 3 }));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(float(lut(0, 0, 0, c)), 0.0f) << c;
        EXPECT_EQ(float(lut(2047, 0, 0, c)), 1.0f) << c;
    }
}

TEST(ToneCurveLUT, AValueBetweenTwoLevelsMapsToTheLowerOne)
{
    // Levels 0..3 give 0, 1, 2, 4: the wanted output 3 lies between
    // levels 2 and 3.
    ov::Image<Imath::half> lut;
    // Four levels make the last index 3, so level 2 is stored as 2/3.
    buildToneCurveLUT(lut, { { 0.0f, 1.0f, 2.0f, 4.0f } }, 3.0f);
    // The table stores halves, so the expected thirds must be rounded the same way before an exact
    // comparison.
    const auto asHalf = [](float value) { return float(Imath::half(value)); };
    // Texel i wants i / 2047 * 3.
    EXPECT_EQ(float(lut(2047, 0, 0, 0)), asHalf(2.0f / 3.0f));
    EXPECT_EQ(float(lut(1364, 0, 0, 0)), asHalf(1.0f / 3.0f)); // wants 1.999
    EXPECT_EQ(float(lut(1365, 0, 0, 0)), asHalf(2.0f / 3.0f)); // wants 2.0004
    EXPECT_EQ(float(lut(682, 0, 0, 0)), 0.0f); // wants 0.9995
}

} // namespace
} // namespace MIRAVEL::mview
