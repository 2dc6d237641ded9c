/*
 * Checks the fixed tables of external angles and flake spreads, the two builders that carry
 * external boundary angles into a layer, and the conversion of boundary angles into channels. Both
 * builders refract the given angles first and then fill the gap up to 90 degrees, one by a step
 * size and the other by a total column count. The tables are fed straight into the builders, so a
 * changed table shows up in several tests.
 */
#include <miravel/multiflux/layersolver/AngleGrids.h>

#include "TestSupport.h"

#include <cmath>
#include <numbers>

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

TEST(AngleGrids, FixedTables)
{
    expectMatrixNear(rowMatrix({ 0, 2.5, 7.5, 12.5, 17.5, 22.5, 27.5, 32.5, 37.5, 42.5, 47.5, 60,
                         72.5, 77.5, 82.5, 90 }),
        FlakeExternalAngles(), 0.0);
    const MfMatrix spreads = FlakeSpreads();
    ASSERT_EQ(41u, spreads.cols());
    EXPECT_EQ(0.05, spreads(0, 0));
    EXPECT_NEAR(0.055, spreads(0, 1), 1e-17);
    // Columns are 0.005 apart: 0.05 + 40 * 0.005 = 0.25.
    EXPECT_NEAR(0.25, spreads(0, 40), 1e-15);
    EXPECT_EQ(9u, GeometryExternalAngles().cols());
}

TEST(AngleGrids, FlakeGridRefractsUpToTheCriticalAngleThenStepsToNinety)
{
    const MfMatrix internal = AddAnglesForOneLayer(FlakeExternalAngles(), 1.5, 10);
    ASSERT_EQ(21u, internal.cols()); // K = 20
    const double published[] = { 0, 1.6664, 4.9920, 8.2963 };
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(published[k], internal(0, k), 5e-5) << k;
    }
    EXPECT_NEAR(41.3734, internal(0, 14), 5e-5);
    EXPECT_NEAR(41.8103, internal(0, 15), 5e-5);
    // Filling resumes at the next multiple of the step: after 41.8103 with step 10 that is 50,
    // which gives 16 + 5 columns.
    const double steps[] = { 50, 60, 70, 80, 90 };
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(steps[k], internal(0, 16 + k));
    }
    // Each refracted angle obeys Snell's law.
    for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_NEAR(std::sin(FlakeExternalAngles()(0, k) * std::numbers::pi / 180),
            1.5 * std::sin(internal(0, k) * std::numbers::pi / 180), 1e-14);
    }
    // At index 1 the last angle is already 90, so no step is appended.
    EXPECT_TRUE(
        sameElements(FlakeExternalAngles(), AddAnglesForOneLayer(FlakeExternalAngles(), 1.0, 10)));
}

TEST(AngleGrids, BelowOneTheSineIsMultipliedByTheIndex)
{
    const MfMatrix internal = AddAnglesForOneLayer(FlakeExternalAngles(), 0.5, 10);
    EXPECT_NEAR(30.0, internal(0, 15), 1e-12);
    EXPECT_EQ(40.0, internal(0, 16));
    EXPECT_EQ(90.0, internal(0, internal.cols() - 1));
}

TEST(AngleGrids, StepsThatMissNinetyAreRefused)
{
    // Multiples of 7 above 41.8103 run 42, 49, ..., 84, 91 and skip 90.
    expectEngineException([] { AddAnglesForOneLayer(FlakeExternalAngles(), 1.5, 7); }, 2,
        "AddAnglesForOneLayer not initialized properly");
    // Five columns cannot hold the nine refracted angles.
    expectEngineException([] { AddAnglesForOneLayerLinspace(GeometryExternalAngles(), 1.5, 5); }, 2,
        "Number of columns must be equal %1 - Linspace", { "5" });
}

TEST(AngleGrids, LinspaceGridFillsEqualStepsUpToNinety)
{
    const MfMatrix internal = AddAnglesForOneLayerLinspace(GeometryExternalAngles(), 1.5, 14);
    ASSERT_EQ(14u, internal.cols());
    const double last = internal(0, 8);
    EXPECT_NEAR(41.8103, last, 5e-5);
    for (std::size_t k = 9; k < 14; ++k) {
        // Five columns share the remaining 48.1897 degrees, 9.6379 each, so column 9 holds
        // 51.4482.
        EXPECT_NEAR(last + (k - 8) * (90 - last) / 5, internal(0, k), 1e-12);
    }
}

TEST(AngleGrids, ChannelGeometryOfOneHemisphere)
{
    const MfMatrixList rows = ChannelGeometry(rowMatrix({ 0, 90 }));
    // One channel from 0 to 90 degrees has mean cosine (1 + 0) / 2 = 0.5, stored once per
    // direction with opposite signs. Its sine is sqrt(1 - 0.25) and its solid angle 2 pi (1 - 0).
    expectMatrixNear(rowMatrix({ 0.5, -0.5 }), rows[0], 1e-16);
    expectMatrixNear(rowMatrix({ std::sqrt(0.75), std::sqrt(0.75) }), rows[1], 1e-16);
    expectMatrixNear(rowMatrix({ 2 * std::numbers::pi, 2 * std::numbers::pi }), rows[2], 1e-15);

    const MfMatrixList cosines = ChannelCosines(rowMatrix({ 0, 90 }));
    ASSERT_EQ(2u, cosines.size());
    EXPECT_TRUE(sameElements(rows[0], cosines[0]));
    EXPECT_TRUE(sameElements(rows[2], cosines[1]));
    // A single boundary angle encloses no channel.
    EXPECT_EQ(0u, ChannelCosines(rowMatrix({ 10 }))[0].cols());
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
