/*
 * Pins down the mapping between a bounded parameter and a free search variable, one table row per
 * mode and situation, together with the penalty for leaving the bounds. ToBounded and ToUnbounded
 * share a row type and check the two directions separately, and a round trip then joins them.
 * Further tests cover the exception for a missing bound and NaN input.
 */
#include <miravel/minimizer/BoundTransforms.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace MIRAVEL::minimizer {
namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

// value goes in and expected comes out, in whichever direction the suite tests. name becomes part
// of the GoogleTest name, so it has to be unique within a suite and made of letters, digits or
// underscores.
struct TransformCase {
    const char* name;
    float value;
    float lo;
    float hi;
    int mode;
    float expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TransformCase.
void PrintTo(const TransformCase& c, std::ostream* os)
{
    *os << c.name;
}

class ToBounded : public testing::TestWithParam<TransformCase> { };

TEST_P(ToBounded, MapsIntoTheInterval)
{
    const TransformCase& c = GetParam();
    EXPECT_FLOAT_EQ(unboundedToBounded(c.value, c.lo, c.hi, c.mode), c.expected);
}

// Mirroring repeats until the value is inside: 2.25 reflects at 1 to -0.25 and at 0 to 0.25. In
// mirrorFarOut the 0.25 is lost, as floats near 3e9 are 256 apart, and 3e9 is an even number of
// interval lengths, hence 0.
INSTANTIATE_TEST_SUITE_P(Cases, ToBounded,
    testing::Values(TransformCase { "freeDoesNotClamp", 7, 0, 1, 0, 7 },
        TransformCase { "clampHigh", 7, 0, 1, 1, 1 }, TransformCase { "clampLow", -3, 0, 1, 1, 0 },
        TransformCase { "emptyInterval", 5, 2, 2, 1, 2 },
        TransformCase { "plusInfinity", inf, 0, 1, 2, 1 },
        TransformCase { "minusInfinity", -inf, 0, 1, 2, 0 },
        TransformCase { "mirrorAboveOnce", 1.25f, 0, 1, 2, 0.75f },
        TransformCase { "mirrorBelowOnce", -0.25f, 0, 1, 2, 0.25f },
        TransformCase { "mirrorAboveTwice", 2.25f, 0, 1, 2, 0.25f },
        TransformCase { "mirrorBelowTwice", -1.25f, 0, 1, 2, 0.75f },
        TransformCase { "mirrorAtBound", 1.0f, 0, 1, 2, 1.0f },
        TransformCase { "mirrorInside", 0.5f, 0, 1, 2, 0.5f },
        TransformCase { "mirrorFarOut", 3.0e9f + 0.25f, 0, 1, 2, 0.0f },
        TransformCase { "mirrorLowOnly", -2, 0, inf, 2, 2 },
        TransformCase { "mirrorHighOnly", 3, -inf, 1, 2, -1 },
        TransformCase { "sineBoth", 0, 0, 1, 3, 0.5f },
        TransformCase { "sineLowOnly", 0, 2, inf, 3, 2 },
        TransformCase { "sineHighOnly", 0, -inf, 2, 3, 2 },
        TransformCase { "quadratic", 0.5f, 1, 3, 4, 1.5f },
        TransformCase { "quadraticClamped", 2, 1, 3, 4, 3 },
        TransformCase { "periodic", 2.5f, 0, 1, 5, 0.5f },
        TransformCase { "periodicBelow", -0.25f, 0, 1, 5, 0.75f }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

class ToUnbounded : public testing::TestWithParam<TransformCase> { };

TEST_P(ToUnbounded, MapsToTheSearchVariable)
{
    const TransformCase& c = GetParam();
    EXPECT_FLOAT_EQ(boundedToUnbounded(c.value, c.lo, c.hi, c.mode), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToUnbounded,
    testing::Values(TransformCase { "emptyInterval", 5, 2, 2, 3, 5 },
        TransformCase { "sineBoth", 0.5f, 0, 1, 3, 0 },
        TransformCase { "sineLowOnly", 2, 2, inf, 3, 0 },
        TransformCase { "quadratic", 1.5f, 1, 3, 4, 0.5f },
        TransformCase { "mirrorIsIdentity", 9, 0, 1, 2, 9 }),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(BoundTransforms, RoundTripInsideTheInterval)
{
    for (int mode : { 1, 2, 3, 4, 5 })
        for (float x : { 0.1f, 0.4f, 0.9f })
            EXPECT_NEAR(unboundedToBounded(boundedToUnbounded(x, 0, 1, mode), 0, 1, mode), x, 1e-6f)
                << "mode " << mode;
}

TEST(BoundTransforms, QuadraticNeedsBothBounds)
{
    // The plus turns the lambdas into plain function pointers; as closures they would have
    // different types and could not share one list.
    for (auto call : { +[] { boundedToUnbounded(1.5f, 1, inf, 4); },
             +[] { unboundedToBounded(0.5f, -inf, 3, 4); } }) {
        try {
            call();
            FAIL() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Not implemented!");
        }
    }
}

TEST(BoundTransforms, NanPassesThrough)
{
    EXPECT_TRUE(std::isnan(unboundedToBounded(std::nanf(""), 0, 1, 2)));
    EXPECT_EQ(boundViolationPenalty(std::nanf(""), 0, 1), 0.0f);
}

struct PenaltyCase {
    float x, lo, hi, expected;
};

class Penalty : public testing::TestWithParam<PenaltyCase> { };

TEST_P(Penalty, GrowsExponentiallyUpToTheCap)
{
    const PenaltyCase& c = GetParam();
    // Relative tolerance for large penalties, since a float near 63890 cannot meet an absolute
    // 1e-5.
    EXPECT_NEAR(
        boundViolationPenalty(c.x, c.lo, c.hi), c.expected, 1e-5 * std::max(1.0f, c.expected));
}

// The rows equal 10000 * (exp(d) - 1), with d the distance to the nearer bound up to a cap. A
// distance of 0.5 gives 6487.2; at width 1 a distance of 5 counts as 2, at width 10 a distance of
// 10 counts as 3, and at width 0.25 a distance of 1 counts as 0.5.
INSTANTIATE_TEST_SUITE_P(Cases, Penalty,
    testing::Values(PenaltyCase { 0.5f, 0, 1, 0 }, PenaltyCase { -0.5f, 0, 1, 6487.212f },
        PenaltyCase { -5, 0, 1, 63890.56f }, PenaltyCase { 1.1f, 0, 1, 1051.7092f },
        PenaltyCase { 20, 0, 10, 190855.4f }, PenaltyCase { -1, 0, 0.25f, 6487.212f }));

} // namespace
} // namespace MIRAVEL::minimizer
