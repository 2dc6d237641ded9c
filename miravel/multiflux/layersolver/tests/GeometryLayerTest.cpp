/*
 * Constructs geometry layers and inspects the data derived in the constructor: the internal angle
 * grid, the incidence and detection channels, the offset and the refusal of unusable refractive
 * indices. The angles are not read directly but recovered from the channel data by a helper, so
 * the grid tests also check that cosines and solid angles agree.
 */
#include <miravel/multiflux/layersolver/MfLayer.h>

#include "TestSupport.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

// The boundary angles behind a channel list: each channel's mean cosine and solid angle give
// the cosines of its two limits.
std::vector<double> boundaryAngles(const MfMatrixList& channelData)
{
    const MfMatrix& omega = channelData[0];
    const MfMatrix& mu = channelData[1];
    // Only the first half is used; the second repeats the channels for the opposite direction.
    const std::size_t K = mu.cols() / 2;
    std::vector<double> angles;
    for (std::size_t k = 0; k < K; ++k) {
        // The solid angle is 2 pi times the cosine difference, so dividing by 4 pi gives half of
        // it. For a channel from 0 to 90 degrees: mu = 0.5, half width 0.5, limits 1 and 0.
        const double halfWidth = omega(0, k) / (4 * std::numbers::pi);
        // Neighbouring channels share a limit, so only the first contributes both. Clamping to 1
        // and 0 keeps rounding from pushing acos out of its domain or past 90 degrees.
        if (k == 0) {
            angles.push_back(
                std::acos(std::min(1.0, mu(0, k) + halfWidth)) * 180 / std::numbers::pi);
        }
        angles.push_back(std::acos(std::max(0.0, mu(0, k) - halfWidth)) * 180 / std::numbers::pi);
    }
    return angles;
}

TEST(GeometryLayer, InternalGridAndMeasurementChannels)
{
    const MfLayer layer(0, 1.5, 0.0);
    const std::vector<double> angles = boundaryAngles(layer.getChannelData());
    ASSERT_EQ(14u, angles.size()); // K = 13
    // Near 0 degrees acos magnifies rounding: an error of 1e-16 in the cosine already shifts the
    // angle by about 1e-6 degrees.
    EXPECT_NEAR(0.0, angles[0], 1e-6);
    EXPECT_NEAR(41.8103, angles[8], 5e-5);
    // Nine refracted angles and these five make the 14 limits.
    const double fixedAngles[] = { 52, 63, 73, 82, 90 };
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(fixedAngles[k], angles[9 + k], 1e-6);
    }
    const MfMatrixList& geometry = layer.getGeometryData();
    ASSERT_EQ(4u, geometry.size());
    // Entry 1 is the incidence channel and entry 2 the detection channel, counted from 1; the
    // reverse layer below swaps them.
    EXPECT_EQ(1.0, geometry[1](0, 0));
    EXPECT_EQ(4.0, geometry[2](0, 0));
    EXPECT_EQ(8u, geometry[0].rows());

    const MfLayer reverse(1, 1.5, 0.25);
    EXPECT_EQ(4.0, reverse.getGeometryData()[1](0, 0));
    EXPECT_EQ(1.0, reverse.getGeometryData()[2](0, 0));
    EXPECT_EQ(0.25, reverse.getGeometryData()[3](0, 0));
    EXPECT_EQ(GeometryVariant::Incidence45Detection0, reverse.getGeometryVariant());
}

TEST(GeometryLayer, IndexOneKeepsTheEightExternalChannels)
{
    const MfLayer layer(0, 1.0, 0.0);
    const MfMatrixList& channels = layer.getChannelData();
    // Nine external angles give 8 channels in two directions; no further angles are appended at
    // index 1.
    ASSERT_EQ(16u, channels[0].cols());
    const std::vector<double> angles = boundaryAngles(channels);
    EXPECT_NEAR(23.4895, angles[2], 1e-6);
    EXPECT_TRUE(sameElements(MfMatrix(1, 16), channels[2]));
    EXPECT_EQ(16u, channels[3].rows());
}

TEST(GeometryLayer, UnusableIndexIsRefused)
{
    // NaN compares false with everything, so a plain test for n <= 0 would let it through.
    const double indices[] = { std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(), 0.0, -1.5 };
    for (const double n : indices) {
        SCOPED_TRACE(n);
        try {
            MfLayer layer(0, n, 0.0);
            ADD_FAILURE() << "no exception";
        } catch (const EngineException& e) {
            EXPECT_EQ(2, e.GetKind());
            EXPECT_STREQ("Refractive index %1 is not a positive finite number", e.what());
        }
    }
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
