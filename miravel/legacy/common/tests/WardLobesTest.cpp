#include <miravel/legacy/common/WardLobes.h>

#include <gtest/gtest.h>

#include <cmath>

namespace MIRAVEL::legacy::common {
namespace {

using Lobe = float (*)(const float*, float, const float*, const float*, float);

struct LobeCase {
    const char* name;
    Lobe lobe;
};

const LobeCase lobes[] = {
    { "Ward92", ward92Lobe },
    { "WardDuer06", wardDuer06Lobe },
    { "WardBalanced10", wardBalanced10Lobe },
    { "WardVRay", wardVRayLobe },
};

const float up[3] = { 0.0f, 0.0f, 1.0f };

// Along the normal the exponential is 1 and every variant's factor is 0.25
// (Balanced10: |2n|^2 / 2^4).
TEST(WardLobes, EveryVariantIsAQuarterAlongTheNormal)
{
    for (const LobeCase& c : lobes)
        EXPECT_FLOAT_EQ(c.lobe(up, 25.0f, up, up, 1.0f), 0.25f) << c.name;
}

// The exponential is exp(-tan^2(theta_h) / alpha^2), whatever the length of
// l + v.
TEST(WardLobes, ExponentIsTheSquaredHalfVectorTangentOverAlphaSquared)
{
    const float thetaH = 0.3f;
    const float l[3] = { std::sin(2 * thetaH), 0.0f, std::cos(2 * thetaH) };
    const float alpha = 0.25f;
    const float expected = std::exp(-std::pow(std::tan(thetaH), 2.0f) / (alpha * alpha));
    EXPECT_NEAR(wardIsotropicExponential(up, 1.0f / (alpha * alpha), l, up), expected, 1e-6f);
    const float c = l[2];
    EXPECT_NEAR(
        ward92Lobe(up, 1.0f / (alpha * alpha), l, up, c), expected * 0.25f * std::sqrt(c), 1e-6f);
}

// A grazing view takes the floor 0.1 in the Ward92 factor instead of
// dividing by 0.
TEST(WardLobes, GrazingViewUsesTheFloor)
{
    const float v[3] = { 1.0f, 0.0f, 0.0f };
    const float value = ward92Lobe(up, 4.0f, up, v, 1.0f);
    EXPECT_TRUE(std::isfinite(value));
    EXPECT_NEAR(value, std::exp(-4.0f) * 0.25f * std::sqrt(10.0f), 1e-6f);
}

// The Duer06 and V-Ray factors do not hold the light cosine: a light 10
// degrees below the horizon still reflects while n.(l + v) > 0.
TEST(WardLobes, Duer06ReflectsALightBelowTheHorizon)
{
    const float below = 10.0f * 3.14159265f / 180.0f;
    const float l[3] = { std::cos(below), 0.0f, -std::sin(below) };
    const float v[3] = { -0.1f, 0.0f, std::sqrt(1.0f - 0.01f) };
    EXPECT_GT(wardDuer06Lobe(up, 1.0f, l, v, 0.0f), 0.0f);
    EXPECT_EQ(ward92Lobe(up, 1.0f, l, v, 0.0f), 0.0f);
}

// Half vectors below the surface and exponentials that underflow give 0.
TEST(WardLobes, DegenerateGeometryGivesZero)
{
    const float down[3] = { 0.0f, 0.0f, -1.0f };
    const float l[3] = { 1.0f, 0.0f, 0.0f };
    const float nearlyGrazing[3] = { 0.99999f, 0.0f, 0.0044721f };
    for (const LobeCase& c : lobes) {
        EXPECT_EQ(c.lobe(up, 1.0f, down, down, 1.0f), 0.0f) << c.name;
        EXPECT_EQ(c.lobe(up, 1e6f, l, nearlyGrazing, 0.0f), 0.0f) << c.name;
    }
}

} // namespace
} // namespace MIRAVEL::legacy::common
