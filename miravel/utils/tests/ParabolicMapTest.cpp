/*
 * Checks the mapping between directions given as polar angle and azimuth and points of the unit
 * square, whose centre is the pole. Hand-computed pairs fix the formulas, random points go there
 * and back, and unknown representation codes must be refused.
 */
#include <miravel/utils/ParabolicMap.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

using namespace MIRAVEL::utils;
using Sample = ScatteredDataInterpolator::Sample;

namespace {

constexpr double pi = 3.14159265358979323846;

} // namespace

TEST(ParabolicMap, SphericalAnglesOfParabolicPoints)
{
    struct Case {
        float u, v;
        double theta, phi;
    };
    for (const Case c : { Case { 0.5f, 0.5f, 0.0, 0.0 }, Case { 1.0f, 0.5f, pi / 2, 0.0 },
             Case { 0.5f, 0.0f, pi / 2, 3 * pi / 2 }, Case { 0.75f, 0.5f, std::acos(0.6), 0.0 },
             Case { 0.25f, 0.75f, std::acos(1.0 / 3.0), 3 * pi / 4 } }) {
        // With a = 2u - 1, b = 2v - 1 and r^2 = a^2 + b^2, cos(theta) is (1 - r^2) / (1 + r^2): u
        // = 0.75, v = 0.5 gives r^2 = 0.25 and 0.75 / 1.25 = 0.6.
        const SphericalAngles angles = parabolicToSpherical(c.u, c.v);
        EXPECT_NEAR(angles.theta, c.theta, 1e-6) << c.u << " " << c.v;
        EXPECT_NEAR(angles.phi, c.phi, 1e-6) << c.u << " " << c.v;
    }
}

TEST(ParabolicMap, ConvertsPointsBetweenTheRepresentations)
{
    std::vector<Sample> out { { 9, 9 } };
    convertPointRepresentation(
        { { float(pi / 3), float(pi / 4) }, { 0, 0 } }, sphericalPoints, out, parabolicPoints);
    ASSERT_EQ(out.size(), 2u);
    // 0.5 + 0.5 * tan(theta / 2) * cos(phi) = 0.5 + 0.5 * 0.57735 * 0.70711 = 0.70412.
    EXPECT_NEAR(out[0].u, 0.7041241, 1e-6);
    EXPECT_NEAR(out[0].v, 0.7041241, 1e-6);
    EXPECT_EQ(out[1].u, 0.5f);
    EXPECT_EQ(out[1].v, 0.5f);

    // Round trip, in place.
    std::mt19937 random(7);
    // The ranges stop short of pi / 2 and 2 pi, so the azimuth does not wrap round and come back
    // as another number.
    std::uniform_real_distribution<float> polar(0.0f, 1.5f), azimuth(0.0f, 6.28f);
    std::vector<Sample> angles(50);
    for (Sample& sample : angles)
        sample = { polar(random), azimuth(random) };
    std::vector<Sample> points = angles;
    convertPointRepresentation(points, sphericalPoints, points, parabolicPoints);
    convertPointRepresentation(points, parabolicPoints, points, sphericalPoints);
    for (std::size_t i = 0; i < angles.size(); ++i) {
        EXPECT_NEAR(points[i].u, angles[i].u, 2e-4) << i;
        EXPECT_NEAR(points[i].v, angles[i].v, 2e-4) << i;
    }

    convertPointRepresentation(angles, sphericalPoints, out, sphericalPoints);
    ASSERT_EQ(out.size(), angles.size());
    EXPECT_EQ(out[3].u, angles[3].u);

    // Equal codes are checked too: 3 to 3 is refused and not treated as a plain copy.
    for (const auto& [from, to] : { std::pair { 0, 1 }, std::pair { 1, 3 }, std::pair { 3, 3 } }) {
        try {
            convertPointRepresentation(angles, from, out, to);
            ADD_FAILURE() << from << " -> " << to;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Invalid point representation");
        }
    }
}
