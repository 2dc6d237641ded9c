/*
 * Fills CarPaintColorTable from a header and a flat list of values, then checks its sizes, its
 * lookups and its export. A header starting with -1 gives a tabulated grid over half and
 * difference angles; otherwise it starts with view and light counts followed by the angles of each
 * direction. The test tables hold values that encode their own position, so a looked-up number
 * tells which entry was used. A sampled table needs prepare after filling before it can
 * interpolate between its directions.
 */
#include <miravel/carpaint/CarPaintColorTable.h>
#include <miravel/carpaint/HalfDifferenceFrame.h>

#include "CarPaintTestDirections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

// The car-paint colour table: filling from parameter chunks, tabulated and
// sampled lookups, and the half texture.

namespace MIRAVEL::carpaint {
namespace {

using test::pi;
using test::up;

// Theta is measured from +z and phi from +x, both in radians, so theta above pi / 2 points below
// the horizon.
std::vector<float> direction(float theta, float phi)
{
    return { std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta) };
}

// The values are all 0.5, since only their count matters here. If the call does not throw,
// ADD_FAILURE reports it; a different message fails the comparison.
void expectError(const std::vector<float>& header, std::size_t values, const char* message)
{
    CarPaintColorTable table;
    try {
        table.setFromParameterChunks(header, std::vector<float>(values, 0.5f));
        ADD_FAILURE() << "accepted " << values << " values";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), message);
    }
}

/// A tabulated table of one channel whose entry (ih, id, ip) is
/// 100 ih + 10 id + ip + 1.
CarPaintColorTable indexTable(int nh, int nd, int np)
{
    // Phi runs fastest and theta_h slowest. The offset of 1 keeps entry (0, 0, 0) distinct from a
    // zero result, and indices below 10 keep the digits readable.
    std::vector<float> values;
    for (int ih = 0; ih < nh; ++ih)
        for (int id = 0; id < nd; ++id)
            for (int ip = 0; ip < np; ++ip)
                values.push_back(float(100 * ih + 10 * id + ip + 1));
    CarPaintColorTable table;
    table.setFromParameterChunks({ -1.0f, float(nh), float(nd), float(np) }, values);
    return table;
}

TEST(CarPaintColorTable, SizesOfTheParameterChunks)
{
    CarPaintColorTable table;
    // The channel count is derived from the list: 48 values over 2 x 2 x 4 entries give 3. That is
    // why 47 values, or none, are refused below.
    table.setFromParameterChunks({ -1.0f, 2.0f, 2.0f, 4.0f }, std::vector<float>(48, 0.0f));
    EXPECT_TRUE(table.m_tabulated);
    EXPECT_EQ(table.m_channels, 3);
    EXPECT_EQ(table.m_stride, 8);
    expectError({ -1.0f, 2.0f, 2.0f, 4.0f }, 47, "Color table has incorrect size!");
    expectError({ -1.0f, 2.0f, 2.0f, 4.0f }, 0, "Color table has incorrect size!");

    // Two counts plus an angle pair for each of 2 views and 3 lights make 12 header values. The 18
    // table values over 2 x 3 pairs then give 3 channels.
    std::vector<float> sampled(12, 0.5f);
    sampled[0] = 2.0f;
    sampled[1] = 3.0f;
    table.setFromParameterChunks(sampled, std::vector<float>(18, 0.0f));
    EXPECT_FALSE(table.m_tabulated);
    EXPECT_EQ(table.m_channels, 3);
    EXPECT_EQ(table.m_viewDirections.size(), 6u);
    EXPECT_EQ(table.m_lightDirections.size(), 9u);
    for (const std::size_t size : { 11u, 13u }) {
        std::vector<float> header(size, 0.5f);
        header[0] = 2.0f;
        header[1] = 3.0f;
        expectError(header, 18, "hemisphere sampling param table has incorrect size!");
    }
    expectError(sampled, 17, "Color table has wrong size");
}

// Counts of 0 would divide by zero: they are size errors.
TEST(CarPaintColorTable, ZeroCountsAreRejected)
{
    expectError({ -1.0f, 0.0f, 2.0f, 4.0f }, 0, "Color table has incorrect size!");
    expectError({ -1.0f, 2.0f, 2.0f, 0.0f }, 16, "Color table has incorrect size!");
    expectError({ -1.0f, 2.0f }, 16, "Color table has incorrect size!");
    // Eight values are the right length for 0 views and 3 lights, so the zero count alone causes
    // the error.
    expectError({ 0.0f, 3.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f }, 0,
        "hemisphere sampling param table has incorrect size!");
    expectError(
        { 1.0f, 0.0f, 0.1f, 0.2f }, 0, "hemisphere sampling param table has incorrect size!");
}

TEST(CarPaintColorTable, HalfDifferenceFrameAlongTheNormal)
{
    float h[3];
    float d[3];
    // With view, light and normal all equal, the difference vector lies on the pole, where phi has
    // no defined value; the angles must still come out as 0 and not NaN.
    halfDifferenceFrame(up, up, up, h, d);
    EXPECT_FLOAT_EQ(d[2], 1.0f);
    const HalfDifferenceAngles angles = halfDifferenceAngles(h, d);
    EXPECT_EQ(angles.phiDifference, 0.0f);
    EXPECT_EQ(angles.thetaHalf, 0.0f);

    const CarPaintColorTable table = indexTable(2, 2, 4);
    float out = -1.0f;
    table.evaluate(&out, up, up);
    EXPECT_EQ(out, 1.0f);
}

// phi_d just below 2 pi blends the last bin with bin 0.
TEST(CarPaintColorTable, PhiDifferenceWraps)
{
    // One theta step each: the value is that of the phi bin, ip + 1.
    const CarPaintColorTable table = indexTable(1, 1, 4);
    // Searches a grid of view and light pairs for one whose phi_d lies within 0.1 of 2 pi, and
    // checks the first it finds.
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            const auto v = direction(0.2f + 0.02f * float(i), 0.0f);
            const auto l = direction(0.8f, 0.05f * float(j - 20));
            float h[3];
            float d[3];
            halfDifferenceFrame(v.data(), l.data(), up, h, d);
            const float phi = halfDifferenceAngles(h, d).phiDifference;
            if (phi < 2 * pi - 0.1f)
                continue;
            // Four bins span the circle, so phi_d in bins is between 3 and 4 here and the fraction
            // is its distance from bin 3. Bin 3 holds 4 and bin 0 holds 1: a fraction of 0.95
            // gives 0.05 * 4 + 0.95 = 1.15.
            const float fraction = phi * 4.0f / (2 * pi) - 3.0f;
            float out = 0.0f;
            table.evaluate(&out, v.data(), l.data());
            EXPECT_NEAR(out, (1.0f - fraction) * 4.0f + fraction * 1.0f, 1e-4f);
            return;
        }
    // Reached only when the search found no pair, so the test cannot pass without having checked a
    // blend.
    FAIL() << "no pair with phi_d just below 2 pi";
}

// Directions below the horizon give theta_h above pi / 2: the lookup stays
// inside the grid.
TEST(CarPaintColorTable, LookupsStayInsideTheGrid)
{
    const CarPaintColorTable table = indexTable(2, 3, 4);
    const auto below = direction(2.0f, 0.3f);
    const auto other = direction(2.5f, 2.0f);
    float out = 0.0f;
    table.evaluate(&out, below.data(), other.data());
    EXPECT_TRUE(std::isfinite(out));
    // Entries of the first theta_h step reach at most 24 and those of the second start at 101, so
    // this shows that the lookup ended in the last step.
    EXPECT_GE(out, 100.0f);
}

TEST(CarPaintColorTable, SampledNeighboursAndTheirWeights)
{
    CarPaintColorTable table;
    // Two views and two lights with an angle pair each. The four values are ordered by view, then
    // light, so view 1 with light 0 holds 3.
    std::vector<float> header { 2.0f, 2.0f, 0.1f, 0.0f, 0.5f, 1.0f, 0.2f, 2.0f, 0.6f, 3.0f };
    table.setFromParameterChunks(header, { 1.0f, 2.0f, 3.0f, 4.0f });
    float out = -1.0f;
    // Without interpolators: entry (0, 0).
    table.evaluate(&out, up, up);
    EXPECT_EQ(out, 1.0f);

    // A cell whose used weights sum to 0.5 is scaled by 2.
    table.m_viewInterpolator.cells.resize(1);
    // Views 7 and 8 do not exist, so only the weight 0.5 of view 0 counts: 0.5 * 1 scaled by 2 is
    // 1.
    table.m_viewInterpolator.outsideCell = { { 0, 7, 8 }, { 0.5f, 0.25f, 0.25f } };
    table.evaluate(&out, up, up);
    EXPECT_FLOAT_EQ(out, 1.0f);
    // Weights of 1.5 stay as they are.
    table.m_viewInterpolator.outsideCell = { { 0, 1, 8 }, { 1.0f, 0.5f, 0.0f } };
    table.evaluate(&out, up, up);
    EXPECT_FLOAT_EQ(out, 1.0f + 0.5f * 3.0f);
    // Neighbours outside the sample lists give zeros.
    table.m_viewInterpolator.outsideCell = { { 5, 6, 7 }, { 0.3f, 0.3f, 0.4f } };
    // No usable weight is left, so there is no sum to scale by, and the result has to be 0.
    table.evaluate(&out, up, up);
    EXPECT_EQ(out, 0.0f);
}

TEST(CarPaintColorTable, PreparedSampledTableReturnsItsSamples)
{
    // Five views and five lights: the pole and a ring at 0.6 rad.
    std::vector<float> angles { 0.0f, 0.0f };
    for (int k = 0; k < 4; ++k) {
        angles.push_back(0.6f);
        angles.push_back(float(k) * pi / 2);
    }
    std::vector<float> header { 5.0f, 5.0f };
    header.insert(header.end(), angles.begin(), angles.end());
    header.insert(header.end(), angles.begin(), angles.end());
    std::vector<float> values;
    for (int iv = 0; iv < 5; ++iv)
        for (int il = 0; il < 5; ++il)
            values.push_back(float(10 * iv + il));
    CarPaintColorTable table;
    table.setFromParameterChunks(header, values);
    // Builds the interpolators from the directions just set, so it has to follow
    // setFromParameterChunks and come before evaluate.
    table.prepare();
    EXPECT_FALSE(table.m_viewInterpolator.cells.empty());
    const auto v = direction(0.6f, pi / 2);
    float out = 0.0f;
    table.evaluate(&out, v.data(), up);
    // The view is ring sample k = 1, index 2 after the pole, and the light is index 0, so the
    // entry is 10 * 2 + 0. The tolerance of 0.5 is still below the step of 1 between lights.
    EXPECT_NEAR(out, 20.0f, 0.5f);
}

TEST(CarPaintColorTable, HalfTexture)
{
    const CarPaintColorTable table = indexTable(2, 3, 4);
    utils::Texture<Imath::half> texture;
    table.toHalfTexture(texture, false);
    EXPECT_EQ(texture.getWidth(), 2u);
    EXPECT_EQ(texture.getHeight(), 3u);
    EXPECT_EQ(texture.getDepth(), 4u);
    EXPECT_EQ(texture.getChannels(), 1u);
    // Width, height and depth follow theta_h, theta_d and phi_d: 100 * 1 + 10 * 2 + 3 + 1 = 124, a
    // number half precision holds exactly.
    EXPECT_EQ(float(texture.getData()[texture.getElementIndex(1, 2, 3, 0)]), 124.0f);
    // With true the theta_d axis is reversed, so the same 124 is found at height 0 instead of 2.
    table.toHalfTexture(texture, true);
    EXPECT_EQ(float(texture.getData()[texture.getElementIndex(1, 0, 3, 0)]), 124.0f);
}

} // namespace
} // namespace MIRAVEL::carpaint
