/*
 * Pins the channel layout for a refractive index of 1.5 against tabulated angles, solid angles and
 * reflectances, then probes the lookup of exterior directions and the smallest index accepted.
 * Interior channels run from straight down (0) to straight up (25) and pair up as j and 25 - j.
 * The first eight connect to exterior bands by refraction; the next five are totally reflected, so
 * their exterior partners are empty.
 */
#include <miravel/multiflux/Channels.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

namespace MIRAVEL::multiflux {
namespace {

constexpr double degree = std::numbers::pi / 180;

TEST(Channels, LimitsForGlass)
{
    // The limits mirror about 90 degrees. The first ones are refracted exterior limits: asin(sin(5
    // deg) / 1.5) = 3.3310 degrees, and grazing exterior light gives the critical angle asin(1 /
    // 1.5) = 41.8103.
    const double expected[] = { 0, 3.3310, 15.4098, 25.3740, 30.7102, 38.1603, 41.2944, 41.7133,
        41.8103, 52, 63, 73, 82, 90, 98, 107, 117, 128, 138.1897, 138.2867, 138.7056, 141.8397,
        149.2898, 154.6260, 164.5902, 176.6690, 180 };
    const Channels channels(1.5);
    ASSERT_EQ(channels.channels.size(), 26u);
    ASSERT_EQ(channels.exteriorChannels.size(), 13u);
    for (int j = 0; j < 26; ++j) {
        EXPECT_NEAR(channels.channels[j].thetaMin / degree, expected[j], 1e-4) << j;
        EXPECT_NEAR(channels.channels[j].thetaMax / degree, expected[j + 1], 1e-4) << j;
        EXPECT_EQ(channels.channels[j].mirror, 25u - j);
    }
}

TEST(Channels, MirrorPairsAndSolidAngles)
{
    const Channels channels(1.5);
    double total = 0;
    for (int j = 0; j < 26; ++j) {
        const Channel& c = channels.channels[j];
        const Channel& mirror = channels.channels[25 - j];
        // Mirrored channels differ only in the sign of the cosine, which code that reverses
        // channel order relies on.
        EXPECT_NEAR(mirror.muCenter, -c.muCenter, 1e-12);
        EXPECT_NEAR(mirror.solidAngle, c.solidAngle, 1e-12);
        EXPECT_NEAR(c.thetaCenter, std::acos(c.muCenter), 1e-15);
        EXPECT_EQ(mirror.reflectance, c.reflectance);
        total += c.solidAngle;
    }
    EXPECT_NEAR(total, 4 * std::numbers::pi, 1e-3);
    // The cap up to 3.3310 degrees covers 2 pi (1 - cos 3.3310 deg) = 0.010615.
    EXPECT_NEAR(channels.channels[0].solidAngle, 0.010615, 1e-6);
    EXPECT_NEAR(channels.channels[8].solidAngle, 0.814897, 1e-6);
}

TEST(Channels, EffectiveReflectances)
{
    const double expected[] = { 0.0400, 0.0402, 0.0425, 0.0507, 0.0878, 0.2466, 0.5552, 0.7940 };
    const Channels channels(1.5);
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(channels.channels[k].reflectance, expected[k], 1e-4) << k;
    EXPECT_NEAR(channels.channels[0].reflectance, 0.04, 2e-5); // ((n - 1)/(n + 1))^2
    // Channels 8 to 12 lie beyond the critical angle, so exactly 1 is expected, without a
    // tolerance.
    for (int k = 8; k < 13; ++k)
        EXPECT_EQ(channels.channels[k].reflectance, 1.0) << k;
}

TEST(Channels, ExteriorBands)
{
    const double limits[] = { 0, 5, 23.4895, 40, 50, 67.9406, 81.847, 86.4718, 90 };
    const Channels channels(1.5);
    for (int j = 0; j < 8; ++j) {
        const Channel& c = channels.exteriorChannels[j];
        EXPECT_NEAR(c.thetaMin / degree, limits[j], 1e-4) << j;
        EXPECT_NEAR(c.thetaMax / degree, limits[j + 1], 1e-4) << j;
        EXPECT_FALSE(c.totalInternalReflection) << j;
        EXPECT_EQ(c.reflectance, 0.0);
    }
    for (int j = 8; j < 13; ++j) {
        const Channel& c = channels.exteriorChannels[j];
        // The empty bands collapse to zero width at the horizon but keep their places, so interior
        // and exterior indices stay aligned.
        EXPECT_EQ(c.thetaMin, std::numbers::pi / 2) << j;
        EXPECT_EQ(c.thetaMax, std::numbers::pi / 2) << j;
        EXPECT_EQ(c.solidAngle, 0.0) << j;
        EXPECT_TRUE(c.totalInternalReflection) << j;
    }
}

TEST(Channels, FindExteriorChannel)
{
    const Channels channels(1.5);
    // Angles are in radians: 0.05 is about 2.9 degrees, inside the first band. The horizon and
    // angles outside the upper hemisphere all select the last channel, which admits no light.
    const std::pair<double, unsigned> cases[]
        = { { 0.0, 0 }, { 0.05, 0 }, { 10 * degree, 1 }, { 30 * degree, 2 }, { 85 * degree, 6 },
              { std::numbers::pi / 2, 12 }, { -0.1, 12 }, { 2.0, 12 } };
    for (auto [theta, expected] : cases)
        EXPECT_EQ(channels.findExteriorChannel(theta), expected) << theta;
}

TEST(Channels, RefusesIndicesOutsideTheLayout)
{
    // This is 1 / sin(52 deg), the index whose critical angle is 52 degrees, the upper limit of
    // channel 8 for glass. The rounded 1.269018 in the list below lies just under it and must be
    // refused too.
    EXPECT_NEAR(minimumRefractiveIndex(), 1.269018, 1e-6);
    for (double n : { 1.0, 1.2, 1.269018, std::numeric_limits<double>::quiet_NaN(),
             std::numeric_limits<double>::infinity(), -1.5 }) {
        try {
            Channels channels(n);
            ADD_FAILURE() << "accepted " << n;
        } catch (const std::invalid_argument& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("1.26902"), std::string::npos) << message;
        }
    }
    const Channels justAbove(1.27);
    // At 1.27 the critical angle is about 51.94 degrees, so channels can get very narrow here, but
    // none may be empty or reversed.
    for (int j = 0; j < 26; ++j)
        EXPECT_LT(justAbove.channels[j].thetaMin, justAbove.channels[j].thetaMax) << j;
}

TEST(Channels, RefusalNamesTheIndex)
{
    try {
        Channels channels(1.1);
        FAIL();
    } catch (const std::invalid_argument& e) {
        // The trailing space keeps a longer number such as 1.15 from matching.
        EXPECT_NE(std::string(e.what()).find("1.1 "), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace MIRAVEL::multiflux
