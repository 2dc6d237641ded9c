/*
 * Checks the tables that describe light scattered in a volumetric layer: the thickness samples,
 * the angle lookup, and the reflection and transmission textures. Volumes come from milkyVolume,
 * are handed to MultifluxData by setVolumeParameters and are tabulated by compute, in that order.
 * The first step rejects a phase function it does not know, and the second an interface it cannot
 * tabulate, so each failure test looks at the state left after its own step.
 */
#include <miravel/decode/MultifluxTables.h>

#include "MilkyVolume.h"

#include <miravel/multiflux/Channels.h>
#include <miravel/multiflux/PhaseFunction.h>

#include <lumf/material/VolumetricLayer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using test::milkyVolume;

TEST(MultifluxTablesTest, ThicknessSamplesAreMidpointsOfLogarithmicSteps)
{
    // The bounds are 16^(i/15) - 1, evenly spaced in the logarithm of 1 + thickness, and each
    // sample is the plain mean of two neighbours. The first two bounds are 0 and 0.2030, which
    // gives 0.1015. The tolerance is half a unit of the last printed digit.
    const std::vector<double> published = { 0.1015, 0.3251, 0.5942, 0.9178, 1.3072, 1.7756, 2.3392,
        3.0171, 3.8327, 4.8138, 5.9942, 7.4142, 9.1224, 11.1776, 13.6499 };
    const std::vector<double> samples = logSpacedThicknesses(0.0, 15.0, 15);
    ASSERT_EQ(samples.size(), published.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_NEAR(samples[i], published[i], 5e-5) << i;
}

TEST(MultifluxTablesTest, OnlyTheHenyeyGreensteinPhaseFunctionIsTaken)
{
    // The name is compared exactly: neither a different case nor a trailing space is forgiven.
    for (const std::string name : { "henyeyGreenstein", "HenyeyGreenstein ", "Isotropic", "" }) {
        MultifluxData data;
        lumf::VolumetricLayerParameters parameters = milkyVolume();
        parameters.phaseFunction = name;
        try {
            data.setVolumeParameters(parameters);
            ADD_FAILURE() << "'" << name << "' taken";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(),
                "Rendering of volumetric materials only supports Henyey Greenstein phase "
                "function yet");
        }
        // The refusal has to come before the wavelengths are filled in, so a rejected volume
        // leaves no half-set data.
        EXPECT_TRUE(data.wavelengths.empty());
    }
}

TEST(MultifluxTablesTest, PhaseFunctionFollowsTheAsymmetry)
{
    // Without asymmetry the factory returns another class than the Legendre one, so the cast
    // yields null.
    EXPECT_FALSE(dynamic_cast<const multiflux::LegendrePhaseFunction*>(
        makeHenyeyGreensteinPhaseFunction(0.0).get()));
    EXPECT_TRUE(dynamic_cast<const multiflux::LegendrePhaseFunction*>(
        makeHenyeyGreensteinPhaseFunction(0.3).get()));
}

TEST(MultifluxTablesTest, AngleTableMapsTheNormalToDirectionZero)
{
    const multiflux::Channels channels(1.5);
    const utils::Texture<float> table = createAngleInterpolationTexture(channels);
    ASSERT_EQ(table.getWidth(), 1024u);
    ASSERT_EQ(table.getChannels(), 4u);
    // Columns follow the cosine, so the last one is the normal. The indices run from 0 to 12,
    // matching the 13 directions of the flux tables.
    EXPECT_EQ(table.texel(1023, 0, 0)[0], 0.0f);
    // Cosines fall, so indices rise towards grazing angles, within the range.
    for (std::uint64_t i = 1; i < 1024; ++i) {
        EXPECT_LE(table.texel(i, 0, 0)[0], table.texel(i - 1, 0, 0)[0] + 1e-6f) << i;
        EXPECT_GE(table.texel(i, 0, 0)[0], 0.0f);
        EXPECT_LE(table.texel(i, 0, 0)[0], 12.0f);
    }
}

TEST(MultifluxTablesTest, TablesOfATriChromaticVolume)
{
    MultifluxData data;
    data.setVolumeParameters(milkyVolume());
    // The volume is held at 31 wavelengths, while the finished tables have three channels.
    ASSERT_EQ(data.wavelengths.size(), 31u);
    data.compute(nullptr);
    ASSERT_TRUE(data.computed);
    EXPECT_EQ(data.thicknessRange, (std::vector<float> { 0.0f, 15.0f }));
    for (const utils::Texture<float>* table : { &data.reflection, &data.transmission }) {
        EXPECT_EQ(table->getWidth(), 13u);
        EXPECT_EQ(table->getHeight(), 13u);
        EXPECT_EQ(table->getDepth(), 15u);
        EXPECT_EQ(table->getChannels(), 3u);
    }
    // Each inner diagonal entry of the transmission is the mean of its two neighbours in the same
    // row. Directions 0 and 12 are left out because they have a neighbour on one side only.
    for (std::uint64_t z = 0; z < 15; ++z)
        for (std::uint64_t k = 1; k < 12; ++k)
            for (int c = 0; c < 3; ++c)
                EXPECT_FLOAT_EQ(data.transmission.texel(k, k, z)[c],
                    (data.transmission.texel(k + 1, k, z)[c]
                        + data.transmission.texel(k - 1, k, z)[c])
                        / 2.0f)
                    << k << ", " << z;
    // Fluxes are finite and never negative, and a scattering slab sends
    // light back at every thickness.
    for (const utils::Texture<float>* table : { &data.reflection, &data.transmission })
        for (std::uint64_t i = 0; i < table->getElementCount(); ++i)
            ASSERT_TRUE(std::isfinite(table->getData()[i]) && table->getData()[i] >= 0.0f) << i;
    // The sum over one row is tested because single entries may be zero.
    for (std::uint64_t z = 0; z < 15; ++z) {
        float sum = 0.0f;
        for (std::uint64_t v = 0; v < 13; ++v)
            sum += data.reflection.texel(v, 0, z)[1];
        EXPECT_GT(sum, 0.0f) << z;
    }
}

TEST(MultifluxTablesTest, AVolumeWithoutIndexCannotBeTabulated)
{
    MultifluxData data;
    // An index of 1.0 is accepted as a parameter and fails only in compute, which must leave the
    // computed flag unset.
    data.setVolumeParameters(milkyVolume(1.0));
    EXPECT_THROW(data.compute(nullptr), std::invalid_argument);
    EXPECT_FALSE(data.computed);
}

} // namespace
} // namespace MIRAVEL::decode
