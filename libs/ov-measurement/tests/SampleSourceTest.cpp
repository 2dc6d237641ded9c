/*
 * Tests the sources that supply light directions: a single direction, a ring at a fixed
 * inclination and a hemisphere from which a cone may be cut out. The random sources draw from an
 * engine passed in by the caller, so a fixed seed makes the statistical checks repeatable. The
 * first test pins how the canonical random number is built from engine outputs, the later ones
 * check directions, weights and flux. The last tests settle which cones are refused and on which
 * side of a cone its border lies.
 */
#include <ov/measurement/geometry/IdealAnnularIllumination.h>
#include <ov/measurement/geometry/IdealDiffuseIllumination.h>
#include <ov/measurement/geometry/SingleDirection.h>
#include <ov/serialization/UnarchivingKey.h>

#include "GeometryTestSupport.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using namespace ov::measurement::geometry;
using ov::measurement::testing::near;
using Cone = IdealDiffuseIllumination::DirectionCone;

constexpr double pi = std::numbers::pi;

// Converts an angle in degrees to radians, for use with std::sin and std::cos.
double degrees(double d)
{
    return d / 180.0 * pi;
}

TEST(RandomSampling, CanonicalDrawJoinsTwoEngineOutputsLowWordFirst)
{
    RandomEngine engine(12345);
    // The copy has the same state as the engine, so it replays the outputs that drawCanonical
    // consumes.
    RandomEngine reference = engine;
    for (int i = 0; i < 100; ++i) {
        // Two separate statements fix the order of the calls, which would be unspecified inside
        // one expression.
        const double low = reference();
        const double high = reference();
        // The second output is shifted up by 2^32 and the sum is divided by 2^64. The comparison
        // is exact, so a change in word order or rounding shows up.
        ASSERT_EQ(drawCanonical(engine), (low + high * 4294967296.0) / 18446744073709551616.0);
    }
    // The standard fixes mt19937's first outputs for the default seed 5489.
    RandomEngine standardSeed;
    // The second output, as the high word, dominates: 581869302 / 2^32 is about 0.1355.
    EXPECT_EQ(drawCanonical(standardSeed),
        (3499211612.0 + 581869302.0 * 4294967296.0) / 18446744073709551616.0);
}

TEST(SingleDirection, PolarAnglesGiveDirectionAndFlux)
{
    struct Case {
        double theta, phi;
        Direction direction;
    };
    const double h = std::sqrt(0.5);
    // Theta is measured from +z and phi from +x towards +y. At theta 135 the direction points
    // below the surface, and the expected flux becomes negative with z.
    const Case cases[] = {
        { 45, 0, { h, 0, h } },
        { 0, 0, { 0, 0, 1 } },
        { 90, 90, { 0, 1, 0 } },
        { 45, 180, { -h, 0, h } },
        { 135, 0, { h, 0, -h } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "theta " << c.theta << " phi " << c.phi);
        const SingleDirection source(c.theta, c.phi);
        EXPECT_TRUE(near(source.getDirection(), c.direction, 1e-12));
        // The factor is 1 / pi, so the flux is the cosine to the normal divided by pi.
        EXPECT_NEAR(
            source.getIdealLambertianRadiantFlux(), c.direction[2] * 0.3183098861837907, 1e-15);
    }
}

TEST(SingleDirection, StoresDirectionUnchangedAndAlwaysGivesOneSample)
{
    // Its length is 5. The exact comparisons below show that it is neither normalised on
    // construction nor when sampled.
    const Direction unnormalised { 0.0, 3.0, 4.0 };
    const SingleDirection source(unnormalised);
    EXPECT_EQ(source.getDirection(), unnormalised);
    RandomEngine engine(1);
    // The requested count is ignored, even 0: there is one direction to give, and it carries the
    // full weight. The random sources tested next return nothing for 0.
    for (std::size_t count : { 0u, 1u, 5u }) {
        const auto samples = source.getDirectionSamples(count, engine);
        ASSERT_EQ(samples.size(), 1u);
        EXPECT_EQ(samples[0].direction, unnormalised);
        EXPECT_EQ(samples[0].weight, 1.0);
    }
    EXPECT_EQ(source.getDirectionSample().direction, unnormalised);
    EXPECT_EQ(SingleDirection(ov::serialization::UnarchivingKeyForTesting::make()).getDirection(),
        Direction {});
}

TEST(SampleSource, RandomSourcesGiveNoSampleForCountZero)
{
    const std::shared_ptr<const SampleSource> sources[] = {
        std::make_shared<IdealAnnularIllumination>(45.0),
        std::make_shared<IdealDiffuseIllumination>(IdealDiffuseIllumination::Upper),
        std::make_shared<IdealDiffuseIllumination>(
            IdealDiffuseIllumination::Upper, Cone({ 0, 0, 1 }, 20.0)),
    };
    RandomEngine engine(3);
    for (const auto& source : sources)
        EXPECT_TRUE(source->getDirectionSamples(0, engine).empty());
}

TEST(SampleSource, FixedSeedRepeatsExactly)
{
    const std::shared_ptr<const SampleSource> sources[] = {
        std::make_shared<IdealAnnularIllumination>(30.0),
        std::make_shared<IdealDiffuseIllumination>(
            IdealDiffuseIllumination::Lower, Cone({ 0.5, 0, 0.8660254 }, 40.0)),
    };
    for (const auto& source : sources) {
        // Two engines with the same seed, because a single engine would have moved on after the
        // first call.
        RandomEngine first(2024);
        RandomEngine second(2024);
        const auto a = source->getDirectionSamples(50, first);
        const auto b = source->getDirectionSamples(50, second);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i].direction, b[i].direction);
        // One more draw from each engine shows that the two are still in step after the 50
        // samples.
        EXPECT_EQ(source->getDirectionSample(first).direction,
            source->getDirectionSample(second).direction);
    }
}

TEST(IdealAnnularIllumination, SamplesLieOnTheRingWithEqualWeights)
{
    const IdealAnnularIllumination ring(45.0);
    RandomEngine engine(7);
    const auto samples = ring.getDirectionSamples(4, engine);
    ASSERT_EQ(samples.size(), 4u);
    for (const auto& sample : samples) {
        EXPECT_NEAR(sample.direction[2], std::cos(degrees(45)), 1e-15);
        EXPECT_NEAR(norm(sample.direction), 1.0, 1e-15);
        // Four samples share a total weight of 1.
        EXPECT_EQ(sample.weight, 0.25);
    }
    EXPECT_NEAR(ring.getIdealLambertianRadiantFlux(), std::cos(degrees(45)) / pi, 1e-15);
    // 405 is a full turn more than 45, and the inclination is reported without that turn.
    EXPECT_NEAR(IdealAnnularIllumination(405.0).getInclination(), 45.0, 1e-12);

    // The azimuths are spread over the whole circle.
    const auto many = ring.getDirectionSamples(4000, engine);
    // On a full circle the x and y components cancel out. Their mean over 4000 samples scatters by
    // about 0.5 / sqrt(4000) = 0.008, which leaves the limit of 0.03 ample room.
    double meanX = 0, meanY = 0;
    for (const auto& sample : many) {
        meanX += sample.direction[0] / many.size();
        meanY += sample.direction[1] / many.size();
    }
    EXPECT_NEAR(meanX, 0.0, 0.03);
    EXPECT_NEAR(meanY, 0.0, 0.03);
}

TEST(IdealDiffuseIllumination, SamplesAreUniformOverTheUpperHemisphere)
{
    const IdealDiffuseIllumination sphere(IdealDiffuseIllumination::Upper);
    RandomEngine engine(11);
    const std::size_t count = 20000;
    const auto samples = sphere.getDirectionSamples(count, engine);
    ASSERT_EQ(samples.size(), count);
    // Uniform over the solid angle means uniform in z: mean 1/2, and the
    // share below z = 0.25 is 1/4.
    double meanZ = 0, meanX = 0, belowQuarter = 0;
    for (const auto& sample : samples) {
        ASSERT_GE(sample.direction[2], 0.0);
        ASSERT_NEAR(norm(sample.direction), 1.0, 1e-12);
        meanZ += sample.direction[2] / count;
        meanX += sample.direction[0] / count;
        // The comparison yields 0 or 1. Without the conversion to double this would be an integer
        // division, and the sum would stay 0.
        belowQuarter += (sample.direction[2] < 0.25) / double(count);
    }
    // The mean of a uniform z scatters by about 0.289 / sqrt(20000) = 0.002, well below the limit
    // of 0.01.
    EXPECT_NEAR(meanZ, 0.5, 0.01);
    EXPECT_NEAR(meanX, 0.0, 0.01);
    EXPECT_NEAR(belowQuarter, 0.25, 0.01);
    EXPECT_EQ(sphere.getIdealLambertianRadiantFlux(), 1.0);
}

TEST(IdealDiffuseIllumination, NoSampleFallsInsideTheExcludedCone)
{
    struct Case {
        Direction centre;
        double apex;
    };
    // The apex is the full opening angle. The 90 degree cone about 60 degrees covers inclinations
    // from 15 to 105 and so reaches past the horizon. The last cone leaves less than 1 percent of
    // the hemisphere, and still all 500 samples have to be delivered.
    const Case cases[] = {
        { { 0, 0, 1 }, 20.0 }, { { -std::sin(degrees(8)), 0, std::cos(degrees(8)) }, 10.0 },
        { { std::sin(degrees(60)), 0, std::cos(degrees(60)) }, 90.0 },
        { { 0, 0, 1 }, 179.0 }, // only a band of z < 0.0087 stays
    };
    // One engine serves all cases, so inserting or reordering a case changes the samples of those
    // after it.
    RandomEngine engine(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "apex " << c.apex);
        const Cone cone(c.centre, c.apex);
        const IdealDiffuseIllumination source(IdealDiffuseIllumination::Upper, cone);
        const auto samples = source.getDirectionSamples(500, engine);
        ASSERT_EQ(samples.size(), 500u);
        const double cosHalfApex = std::cos(degrees(c.apex / 2));
        for (const auto& sample : samples) {
            // The centre has unit length, so the dot product is the cosine of the angle between
            // them. A direction is outside if that is at most the cosine of half the apex.
            ASSERT_LE(dot(sample.direction, c.centre), cosHalfApex);
            ASSERT_GE(sample.direction[2], 0.0);
            ASSERT_EQ(sample.weight, 1.0 / 500);
        }
    }
}

TEST(IdealDiffuseIllumination, ConeThatLeavesNoDirectionIsRefused)
{
    struct Case {
        const char* what;
        Direction centre;
        double apex;
        bool refused;
    };
    // What counts is how much of the upper hemisphere remains. An apex of 180 about +z leaves just
    // the horizon and is refused, about -z it takes nothing away, and about a tangent it leaves
    // half. An apex of 359 about +x leaves a cap of 0.5 degrees around -x, half of it below the
    // horizon, which is too little. The band left by 179 is accepted.
    const Case cases[] = {
        { "half space about the normal", { 0, 0, 1 }, 180.0, true },
        { "beyond the half space", { 0, 0, 1 }, 200.0, true },
        { "whole sphere", { 1, 0, 0 }, 360.0, true },
        { "all but a tiny cap", { 1, 0, 0 }, 359.0, true },
        { "all but a thin band", { 0, 0, 1 }, 179.0, false },
        { "half space about the opposite normal", { 0, 0, -1 }, 180.0, false },
        { "half space about a tangent", { 1, 0, 0 }, 180.0, false },
        { "gloss trap", { -0.139173, 0, 0.990268 }, 10.0, false },
        { "no extent", { 0, 0, 1 }, 0.0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Cone cone(c.centre, c.apex);
        if (c.refused) {
            // The check on its own and the constructor must refuse the same cones with the same
            // exception type.
            EXPECT_THROW(
                IdealDiffuseIllumination::requireSampleableCone(cone), std::invalid_argument);
            EXPECT_THROW(IdealDiffuseIllumination(IdealDiffuseIllumination::Upper, cone),
                std::invalid_argument);
        } else {
            EXPECT_NO_THROW(IdealDiffuseIllumination::requireSampleableCone(cone));
        }
    }
    // Having no cone at all is valid, and so is a cone in its blank archive form.
    EXPECT_NO_THROW(IdealDiffuseIllumination::requireSampleableCone(std::nullopt));
    EXPECT_NO_THROW(IdealDiffuseIllumination::requireSampleableCone(
        Cone(ov::serialization::UnarchivingKeyForTesting::make())));
}

TEST(DirectionCone, ApexAngleAndBorder)
{
    const IdealDiffuseIllumination withoutCone(IdealDiffuseIllumination::Upper);
    EXPECT_FALSE(withoutCone.hasExcludedDirections());
    // Without a cone the getter still returns one, with no extent and centred on the normal, so
    // callers need no special case.
    EXPECT_EQ(withoutCone.getExcludedDirectionCone().getApexAngle(), 0.0);
    EXPECT_EQ(
        withoutCone.getExcludedDirectionCone().getCentralDirection(), (Direction { 0, 0, 1 }));

    const IdealDiffuseIllumination withCone(
        IdealDiffuseIllumination::Lower, Cone({ 0, 0, 1 }, 10.0));
    EXPECT_TRUE(withCone.hasExcludedDirections());
    EXPECT_EQ(withCone.getHemisphere(), IdealDiffuseIllumination::Lower);
    EXPECT_NEAR(withCone.getExcludedDirectionCone().getApexAngle(), 10.0, 1e-9);

    // A direction exactly on the border is outside.
    EXPECT_FALSE(Cone({ 0, 0, 1 }, 0.0).inCone({ 0, 0, 1 }));
    EXPECT_FALSE(Cone({ 0, 0, 1 }, 180.0).inCone({ 1, 0, 0 }));
    EXPECT_TRUE(Cone({ 0, 0, 1 }, 180.0).inCone({ 0.6, 0, 0.8 }));
    // An apex of 20 means 10 degrees to each side, so 11 degrees is outside and 9 degrees is
    // inside.
    EXPECT_FALSE(
        Cone({ 0, 0, 1 }, 20.0).inCone({ std::sin(degrees(11)), 0, std::cos(degrees(11)) }));
    EXPECT_TRUE(Cone({ 0, 0, 1 }, 20.0).inCone({ std::sin(degrees(9)), 0, std::cos(degrees(9)) }));
}

} // namespace
