/*
 * Checks CarPaintBrdf::evaluate and the helpers around it against values that can be worked out by
 * hand and against symmetry. Most BRDF tests start from oneLobe and change single fields. Their
 * results include the losses at the coat on the way in and out, as well as the light cosine. The
 * later tests cover the sampler table, the conversions between points and directions, refraction,
 * and the product of colour table and BRDF.
 */
#include <miravel/carpaint/CarPaintBrdf.h>
#include <miravel/carpaint/CarPaintColorTable.h>

#include "CarPaintTestDirections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

// The first car-paint generation's BRDF through the coat, its refraction
// helpers, point forms and sampler table.

namespace MIRAVEL::carpaint {
namespace {

using test::pi;
using test::up;

// An eta of 1.5 reflects ((1.5 - 1) / (1.5 + 1))^2 = 0.04 along the normal, which is where the
// transmission of 0.96 comes from. The lobe's own F0 is also 0.04 but is a separate input.
CarPaintBrdf oneLobe(std::uint32_t model)
{
    CarPaintBrdf brdf;
    brdf.model = model;
    brdf.eta = 1.5f;
    brdf.lobeCount = 1;
    brdf.lobes[0] = { 1.0f, 0.1f, 0.04f };
    return brdf;
}

// Along the normal: D = 1/alpha^2, G = 1, F = F0, both transmissions 0.96.
TEST(CarPaintBrdf, ClosedFormsAlongTheNormal)
{
    // Model 0 gives 100 * 0.04 / pi * 0.96^2 = 1.17342. Model 1 divides this by eta^2 = 2.25,
    // which gives 0.52152.
    EXPECT_NEAR(oneLobe(0).evaluate(up, up), 1.1734176f, 1e-5f);
    EXPECT_NEAR(oneLobe(1).evaluate(up, up), 0.5215189f, 1e-6f);
    EXPECT_EQ(oneLobe(2).evaluate(up, up), 0.0f);
    float viewReflectance = 0.0f;
    float lightReflectance = 0.0f;
    oneLobe(0).evaluateWithFresnel(up, up, viewReflectance, lightReflectance);
    EXPECT_NEAR(viewReflectance, 0.04f, 1e-7f);
    EXPECT_NEAR(lightReflectance, 0.04f, 1e-7f);

    CarPaintBrdf diffuseOnly;
    diffuseOnly.eta = 1.5f;
    diffuseOnly.diffuse = 0.5f;
    EXPECT_NEAR(diffuseOnly.evaluate(up, up), 0.5f / pi * 0.9216f, 1e-6f);
}

TEST(CarPaintBrdf, ModelOneIsCompressedByEtaSquared)
{
    // Each z completes a unit vector: 0.09 + 0.01 = 0.1 for the view and 0.25 + 0.04 = 0.29 for
    // the light.
    const std::vector<float> view { 0.3f, 0.1f, std::sqrt(1.0f - 0.1f) };
    const std::vector<float> light { -0.5f, 0.2f, std::sqrt(1.0f - 0.29f) };
    const float value = oneLobe(0).evaluate(view.data(), light.data());
    EXPECT_GT(value, 0.0f);
    EXPECT_NEAR(oneLobe(1).evaluate(view.data(), light.data()), value / 2.25f, 1e-6f * value);
}

// value(v, l) / l.z = value(l, v) / v.z: the binder lobes and both
// transmissions are symmetric.
TEST(CarPaintBrdf, ModelsZeroAndOneAreReciprocal)
{
    CarPaintBrdf brdf = oneLobe(0);
    brdf.diffuse = 0.3f;
    brdf.lobeCount = 2;
    brdf.lobes[1] = { 0.5f, 0.35f, 0.1f };
    for (const std::uint32_t model : { 0u, 1u }) {
        brdf.model = model;
        for (int i = 0; i < 200; ++i) {
            // The angles stay between 0.05 and 1.43, below pi / 2, so neither division by z comes
            // near 0. Since 7 and 20 share no factor, tl also takes 20 different values, paired
            // differently with tv; after 20 steps the pairs repeat with another azimuth.
            const float tv = 0.05f + 1.45f * float(i % 20) / 20.0f;
            const float tl = 0.1f + 1.4f * float((i * 7) % 20) / 20.0f;
            const float v[3] = { std::sin(tv), 0.0f, std::cos(tv) };
            const float l[3] = { std::sin(tl) * std::cos(0.3f * float(i)),
                std::sin(tl) * std::sin(0.3f * float(i)), std::cos(tl) };
            const float forward = brdf.evaluate(v, l) / l[2];
            const float backward = brdf.evaluate(l, v) / v[2];
            EXPECT_NEAR(forward, backward, 1e-4f * std::max(forward, backward))
                << model << " " << i;
        }
    }
}

// More than five lobes are never read past the five slots.
TEST(CarPaintBrdf, LobeCountIsBoundedByTheSlots)
{
    CarPaintBrdf five = oneLobe(0);
    for (auto& lobe : five.lobes)
        lobe = { 0.2f, 0.3f, 0.05f };
    five.lobeCount = 5;
    CarPaintBrdf many = five;
    many.lobeCount = 9;
    // Exact equality is intended: the same five lobes are summed in both cases, so not even
    // rounding may differ.
    EXPECT_EQ(many.evaluate(up, up), five.evaluate(up, up));
}

// A binder index below 1 reflects a grazing light totally: the value is 0,
// not a division by -TL.z = 0.
TEST(CarPaintBrdf, BinderIndexBelowOneGivesZeroForTotalReflection)
{
    CarPaintBrdf brdf = oneLobe(0);
    // The refracted sine would be 0.9 / 0.8 = 1.125, above 1, so no light enters the binder. The
    // diffuse part is switched on so that the 0 covers it as well.
    brdf.eta = 0.8f;
    brdf.diffuse = 0.3f;
    const float grazing[3] = { 0.9f, 0.0f, std::sqrt(1.0f - 0.81f) };
    const float value = brdf.evaluate(up, grazing);
    EXPECT_EQ(value, 0.0f);
    EXPECT_GT(brdf.evaluate(up, up), 0.0f);
}

TEST(CarPaintBrdf, SamplerTableHasAFloor)
{
    const CarPaintBrdf brdf = oneLobe(0);
    for (const bool halfVector : { true, false }) {
        std::vector<float> matrix;
        brdf.buildSamplerTable(matrix, 16, 16, 128, 16, halfVector);
        ASSERT_EQ(matrix.size(), std::size_t(128 * 16) * std::size_t(16 * 16));
        // The floor is the float epsilon; it keeps an entry from being 0 even where the BRDF
        // vanishes.
        EXPECT_GE(*std::min_element(matrix.begin(), matrix.end()), 1.1920929e-7f);
        EXPECT_GT(*std::max_element(matrix.begin(), matrix.end()), 0.01f);
    }
    // Starts with one element to show that a zero extent clears the output instead of leaving old
    // contents.
    std::vector<float> empty { 1.0f };
    brdf.buildSamplerTable(empty, 0, 16, 128, 16, true);
    EXPECT_TRUE(empty.empty());
}

TEST(CarPaintPoints, ParabolicAndSphericalForms)
{
    std::vector<float> directions;
    // Two floats per point become three per direction. The centre (0.5, 0.5) maps to the normal,
    // and (1, 0.5) maps to the x axis.
    pointsToDirections({ 0.5f, 0.5f, 1.0f, 0.5f }, 1, directions);
    ASSERT_EQ(directions.size(), 6u);
    EXPECT_FLOAT_EQ(directions[2], 1.0f);
    EXPECT_NEAR(directions[5], 0.0f, 1e-7f); // radius 0.5: the horizon
    EXPECT_FLOAT_EQ(directions[3], 1.0f);

    std::vector<float> points;
    // The slightly negative y gives an azimuth just below 0, which must wrap to just below 2 pi
    // and stay strictly under it.
    directionsToPoints({ 0.6f, -1e-6f, 0.8f }, 2, points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_GT(points[1], 6.28f);
    EXPECT_LT(points[1], 6.2831855f);
    directionsToPoints(directions, 1, points);
    EXPECT_NEAR(points[0], 0.5f, 1e-7f);
    EXPECT_NEAR(points[2], 1.0f, 1e-6f);

    // Representations 1 and 2 are the ones used above; the numbers on either side must throw and
    // leave the output empty.
    for (const int representation : { 0, 3 }) {
        std::vector<float> out { 1.0f };
        EXPECT_THROW(
            pointsToDirections({ 0.5f, 0.5f }, representation, out), std::invalid_argument);
        EXPECT_TRUE(out.empty());
    }
}

TEST(CarPaintPoints, RefractionAndTotalReflection)
{
    float refracted[3] = { 7.0f, 7.0f, 7.0f };
    float reflectance = 0.0f;
    const float grazing[3] = { 0.9f, 0.0f, std::sqrt(1.0f - 0.81f) };
    // Going from index 1.5 to 1 gives a sine of 0.9 * 1.5 = 1.35, so the function returns true for
    // total reflection, sets the reflectance to 1 and leaves refracted at its 7s.
    EXPECT_TRUE(refractWithFresnel(grazing, 1.5f, 1.0f, refracted, reflectance));
    EXPECT_EQ(reflectance, 1.0f);
    EXPECT_EQ(refracted[0], 7.0f);
    // In the other direction the sine is 0.9 / 1.5 = 0.6 and z is -0.8. The result points below
    // the surface, while x keeps its sign.
    EXPECT_FALSE(refractDirection(grazing, 1.0f, 1.5f, refracted));
    EXPECT_NEAR(refracted[0], 0.6f, 1e-6f);
    EXPECT_NEAR(refracted[2], -0.8f, 1e-6f);
}

TEST(CarPaintColorTable, ColourTimesTheBrdf)
{
    CarPaintColorTable table;
    std::vector<float> values;
    for (int i = 0; i < 16; ++i)
        values.insert(values.end(), { 1.0f, 0.5f, 0.25f });
    // The last three numbers give 2 * 2 * 4 = 16 steps, so 48 values mean three channels. With the
    // factor 2, the third channel becomes 2 * 0.25 = 0.5 times the BRDF.
    table.setFromParameterChunks({ -1.0f, 2.0f, 2.0f, 4.0f }, values);
    float out[3] = {};
    evaluateColorTable(out, 2.0f, oneLobe(0), table, up, up);
    EXPECT_NEAR(out[0], 2.0f * 1.1734176f, 1e-5f);
    EXPECT_NEAR(out[2], 0.5f * 1.1734176f, 1e-5f);
}

} // namespace
} // namespace MIRAVEL::carpaint
