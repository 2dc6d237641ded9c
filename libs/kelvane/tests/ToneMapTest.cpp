#include <kelvane/Core/Common/LUT/ToneMap.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace kelvane {
namespace {

constexpr int kLast = cToneMapHSV::curvePoints - 1;

TEST(ToneMap, IdentityCopiesAndDoesNotScale)
{
    const cToneMapBase identity;
    float xyz[3] = { 0.3f, 2.5f, -0.1f };
    identity.apply(xyz, xyz);
    EXPECT_EQ(xyz[0], 0.3f);
    EXPECT_EQ(xyz[1], 2.5f);
    EXPECT_EQ(xyz[2], -0.1f);
    EXPECT_EQ(identity.scaleFactor(), 1.0);
}

struct CurveCase {
    double knee;
    double scale;
    double shape;
};

class ToneCurve : public ::testing::TestWithParam<CurveCase> { };

// Whatever the shape, the curve keeps the identity up to the knee, never
// falls, and ends at exactly 1.
TEST_P(ToneCurve, IdentityBelowKneeRisingToOne)
{
    const CurveCase c = GetParam();
    const cToneMapHSV map(c.knee, c.scale, c.shape);
    const cMatrixDC& in = map.inputCurve();
    const cMatrixDC& out = map.outputCurve();
    ASSERT_EQ(out.getNumItems(), cToneMapHSV::curvePoints);
    EXPECT_EQ(in.valueAt(kLast), c.scale);
    EXPECT_NEAR(out.valueAt(kLast), 1.0, 1e-12);
    for (int i = 0; i < cToneMapHSV::curvePoints; ++i) {
        if (in.valueAt(i) <= c.knee) {
            EXPECT_EQ(out.valueAt(i), in.valueAt(i)) << i;
        }
        if (i > 0) {
            EXPECT_GE(out.valueAt(i), out.valueAt(i - 1)) << i;
        }
        ASSERT_TRUE(std::isfinite(out.valueAt(i))) << i;
    }
    EXPECT_EQ(map.scaleFactor(), c.scale);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ToneCurve,
    ::testing::Values(CurveCase { 0.8, 4.0, 1.0 }, CurveCase { 0.5, 2.0, 1.0 },
        CurveCase { 0.8, 4.0, 2.0 }, CurveCase { 0.6, 3.0, 0.5 }, CurveCase { 0.0, 1.5, 1.0 }));

TEST(ToneMap, KneeAtOrAboveScaleKeepsIdentity)
{
    for (const double knee : { 2.0, 5.0 }) {
        const cToneMapHSV map(knee, 2.0, 1.0);
        for (int i = 0; i < cToneMapHSV::curvePoints; ++i)
            ASSERT_EQ(map.outputCurve().valueAt(i), map.inputCurve().valueAt(i)) << knee;
    }
}

// Settings that used to read before the curve or divide by no headroom.
TEST(ToneMap, SettingsWithoutCurveAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const CurveCase refused[] = { { nan, 4.0, 1.0 }, { 0.8, inf, 1.0 }, { 0.8, 4.0, nan },
        { -0.1, 4.0, 1.0 }, { 0.8, 0.0, 1.0 }, { 0.8, -2.0, 1.0 }, { 0.8, 4.0, 0.0 },
        { 0.8, 4.0, -1.0 }, { 1.5, 4.0, 1.0 }, { 1.0, 3.0, 2.0 } };
    for (const CurveCase& c : refused) {
        EXPECT_FALSE(cToneMapHSV::validSettings(c.knee, c.scale, c.shape))
            << c.knee << " " << c.scale << " " << c.shape;
        EXPECT_THROW(cToneMapHSV(c.knee, c.scale, c.shape), std::invalid_argument);
    }
}

// The map works on XYZ divided by the scale (the LUT object's matrix does
// that): channels below the knee come back multiplied by it, as they were.
TEST(ToneMap, DarkColoursPassAndGreysStayGrey)
{
    const cToneMapHSV map(0.8, 4.0, 1.0);
    float dark[3] = { 0.05f, 0.06f, 0.04f };
    float mapped[3];
    map.apply(dark, mapped);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(mapped[c], 4.0f * dark[c], 1e-5f);

    // A bright grey (the white of the map's matrices) is compressed along
    // the curve and keeps its chromaticity.
    const float white[3] = { 0.96422f, 1.0f, 0.82521f };
    float grey[3] = { 0.6f * white[0], 0.6f * white[1], 0.6f * white[2] };
    map.apply(grey, grey);
    double expected = 0.0;
    for (int i = 0; i < kLast; ++i)
        if (map.inputCurve().valueAt(i) <= 2.4 && map.inputCurve().valueAt(i + 1) > 2.4) {
            const double f = (2.4 - map.inputCurve().valueAt(i))
                / (map.inputCurve().valueAt(i + 1) - map.inputCurve().valueAt(i));
            expected
                = map.outputCurve().valueAt(i) * (1 - f) + map.outputCurve().valueAt(i + 1) * f;
        }
    EXPECT_LT(expected, 1.0);
    EXPECT_NEAR(grey[1], expected, 1e-4);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(grey[c] / grey[1], white[c], 1e-4f);
}

TEST(ToneMap, KeepsHueOfSaturatedColour)
{
    const cToneMapHSV map(0.5, 3.0, 2.0);
    // Linear Adobe RGB (0.8, 0.4, 0.1) relative to D50, in XYZ.
    const float xyz[3] = { 0.6097559f * 0.8f + 0.2052401f * 0.4f + 0.149224f * 0.1f,
        0.3111242f * 0.8f + 0.625656f * 0.4f + 0.0632197f * 0.1f,
        0.0194811f * 0.8f + 0.0608902f * 0.4f + 0.7448387f * 0.1f };
    float out[3];
    map.apply(xyz, out);
    // Back to RGB with the forward matrix: the hue (R-G)/(R-B) ratio holds.
    const float r = 1.9624274f * out[0] - 0.6105343f * out[1] - 0.3413404f * out[2];
    const float g = -0.9787684f * out[0] + 1.9161415f * out[1] + 0.033454f * out[2];
    const float b = 0.0286869f * out[0] - 0.1406752f * out[1] + 1.3487655f * out[2];
    EXPECT_NEAR((g - b) / (r - b), (0.4f - 0.1f) / (0.8f - 0.1f), 1e-3f);
    EXPECT_LE(r, 1.0001f);
}

} // namespace
} // namespace kelvane
