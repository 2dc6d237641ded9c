/*
 * Tests the parts around a layer separately from the engine: the surface's reflection matrix, the
 * flux an illumination injects, and the outputs a pickup forms from eigenmodes. All use the
 * 26-channel layout for index 1.5, where channels 0 to 12 go down and 13 to 25 go up. The pickup
 * gets hand-made modes, so each expected output can be worked out directly.
 */
#include <miravel/multiflux/BoundaryCondition.h>
#include <miravel/multiflux/Illumination.h>
#include <miravel/multiflux/Pickup.h>

#include <miravel/numerics/NumericsError.h>

#include <gtest/gtest.h>

#include <numbers>
#include <stdexcept>

namespace MIRAVEL::multiflux {
namespace {

class LayerComponents : public testing::Test {
protected:
    std::shared_ptr<const Channels> channels = std::make_shared<Channels>(1.5);
};

TEST_F(LayerComponents, SmoothBoundaryIsTheDiagonalOfReflectances)
{
    const SmoothFresnelBoundary boundary(channels);
    const Eigen::MatrixXd& m = boundary.matrix();
    ASSERT_EQ(m.rows(), 13);
    ASSERT_EQ(m.cols(), 13);
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(m(k, k), channels->channels[k].reflectance);
    for (int k = 8; k < 13; ++k)
        EXPECT_EQ(m(k, k), 1.0);
    // Below the critical angle, reflectance must rise strictly from band to band as the direction
    // flattens.
    for (int k = 1; k < 8; ++k)
        EXPECT_GT(m(k, k), m(k - 1, k - 1));
    // Subtracting the diagonal must leave exact zeros: a smooth surface does not mix bands.
    EXPECT_EQ((m - Eigen::MatrixXd(m.diagonal().asDiagonal())).cwiseAbs().maxCoeff(), 0.0);
}

TEST_F(LayerComponents, IlluminationEntersOneChannel)
{
    DirectionalIllumination illumination(channels);
    EXPECT_EQ(illumination.flux().size(), 26);
    // Until a direction is set, no light enters.
    EXPECT_EQ(illumination.flux().cwiseAbs().sum(), 0.0);
    for (unsigned k = 0; k < 8; ++k) {
        illumination.setDirection(channels->exteriorChannels[k].thetaCenter);
        EXPECT_EQ(illumination.flux()[k], 1 - channels->channels[k].reflectance) << k;
        // The sum equals the single entry only if setDirection() also cleared the channel chosen
        // in the previous pass.
        EXPECT_EQ(illumination.flux().cwiseAbs().sum(), illumination.flux()[k]) << k;
    }
    // The empty exterior bands have their centre at pi/2, which selects channel 12 (R = 1).
    illumination.setDirection(channels->exteriorChannels[9].thetaCenter);
    EXPECT_EQ(illumination.flux().cwiseAbs().sum(), 0.0);
}

TEST_F(LayerComponents, PickupReadsTopAndBottomFluxes)
{
    const DirectionalPickup full(channels);
    // An empty selection means all channels; false drops the transmitted half, leaving the 13
    // upward ones.
    const DirectionalPickup reflectedOnly(channels, {}, false);
    const DirectionalPickup selected(channels, { 13, 25 });
    EXPECT_EQ(full.getNumOutputs(), 26u);
    EXPECT_EQ(reflectedOnly.getNumOutputs(), 13u);
    EXPECT_EQ(selected.getNumOutputs(), 2u);

    // Mode k is channel k with rate k / 10 and coefficient 1 + k.
    const Eigen::MatrixXd v = Eigen::MatrixXd::Identity(26, 26);
    Eigen::VectorXd lambda(26), x(26);
    for (int k = 0; k < 26; ++k) {
        lambda[k] = k / 10.0;
        x[k] = 1 + k;
    }
    double out[26];
    full.compute(lambda, v, x, 2.0, out);
    for (int m = 0; m < 13; ++m) {
        // Upward channel 13 + m is read at depth 0, where its exponential is 1, leaving the
        // coefficient 14 + m. Downward channel m is read at depth 2: for m = 5 that is 6 * exp(0.5
        // * 2), about 16.31.
        EXPECT_DOUBLE_EQ(out[m], 14 + m);
        EXPECT_DOUBLE_EQ(out[13 + m], (1 + m) * std::exp(m / 10.0 * 2.0));
    }
    double zeroThickness[26];
    full.compute(lambda, v, x, 0.0, zeroThickness);
    // At depth 0 every exponential is 1, so the bare coefficients remain.
    for (int m = 0; m < 13; ++m)
        EXPECT_EQ(zeroThickness[13 + m], 1 + m);
    double reflected[13];
    reflectedOnly.compute(lambda, v, x, 2.0, reflected);
    EXPECT_EQ(reflected[0], 14.0);
    double picked[2];
    selected.compute(lambda, v, x, 2.0, picked);
    // Outputs follow the selection: channels 13 and 25, both upward, give 1 + 13 and 1 + 25.
    EXPECT_EQ(picked[0], 14.0);
    EXPECT_EQ(picked[1], 26.0);

    // A steep mode whose coefficient underflowed adds exactly nothing.
    lambda[0] = 1e6;
    // exp(1e6 * 2) overflows to infinity, and infinity times 0 would be NaN, so the product must
    // not be formed naively.
    x[0] = 0;
    full.compute(lambda, v, x, 2.0, out);
    EXPECT_EQ(out[13], 0.0);
}

// compute() reads the eigenvector rows of the selected channels unchecked: a channel past the
// last (25) is refused when the pickup is made.
TEST_F(LayerComponents, PickupRefusesChannelsOutsideTheLayout)
{
    EXPECT_NO_THROW(DirectionalPickup(channels, { 0, 25 }));
    for (const unsigned channel : { 26u, 1000u }) {
        try {
            // The valid 3 comes first, so checking only the first entry would not be enough.
            DirectionalPickup(channels, { 3, channel });
            ADD_FAILURE() << "channel " << channel << " accepted";
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(),
                ("DirectionalPickup: channel " + std::to_string(channel)
                    + " is outside the channels 0 to 25")
                    .c_str());
            // The error has to be catchable both as std::out_of_range and as the library's own
            // error type.
            EXPECT_NE(dynamic_cast<const numerics::NumericsError*>(&error), nullptr);
        }
    }
}

} // namespace
} // namespace MIRAVEL::multiflux
