/*
 * Checks the volume layer's default parameters, how a coat's and a volume's index of refraction
 * become one value, the spectrum made for a semantic's default, and which texel of a texture
 * counts as first. The tests share no state; most build small uniform resources or a tiny texture
 * in memory and compare the helpers' results with it.
 */
#include <lumf/material/VolumetricLayer.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/UniformResources.h>

#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace lumf {
namespace {

TEST(VolumetricLayer, DefaultsAreAClearNonScatteringVolume)
{
    const VolumetricLayerParameters parameters;
    EXPECT_EQ(parameters.ior, 1.0);
    EXPECT_EQ(parameters.g, 0.0);
    EXPECT_EQ(parameters.phaseFunction, "HenyeyGreenstein");
    EXPECT_EQ(parameters.sigmaA.getNumChannels(), 3u);
    EXPECT_EQ(parameters.sigmaA.values.sum(), 0.0f);
    EXPECT_EQ(parameters.sigmaS.colorSpec, resource::ColorSpec::XYZ_E());
    EXPECT_FALSE(parameters.transmissionLobeTexture);
    EXPECT_FALSE(parameters.normalTexture);
}

TEST(VolumetricLayer, CoatAndVolumeIorMustAgree)
{
    // The tolerance lies between these two inputs: 1.50004 is about 0.00004 off and accepted,
    // 1.5001 is about 0.0001 off and refused. On agreement the coat's own 1.5 is returned, not the
    // volume's value or a mean.
    const auto volume = resource::makeUniformResource(1.50004f, 8);
    EXPECT_DOUBLE_EQ(combineCoatAndVolumeIor(1.5, volume.get()), 1.5);

    const auto differing = resource::makeUniformResource(1.5001f, 8);
    try {
        combineCoatAndVolumeIor(1.5, differing.get());
        FAIL() << "differing IORs were accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Clear coat IOR and volume IOR must be identical!");
    }

    // Comparisons with NaN are false, so a check that only throws when the difference exceeds a
    // limit would let this through.
    const auto notANumber
        = resource::makeUniformResource(std::numeric_limits<float>::quiet_NaN(), 8);
    EXPECT_THROW(combineCoatAndVolumeIor(1.5, notANumber.get()), std::runtime_error);
}

TEST(VolumetricLayer, IorFallsBackFromCoatToVolumeToOne)
{
    // The volume's value is stored as a float, so 1.33 comes back only approximately; the coat's
    // double and the fallback 1.0 are compared exactly.
    const auto water = resource::makeUniformResource(1.33f, 8);
    EXPECT_NEAR(combineCoatAndVolumeIor(std::nullopt, water.get()), 1.33, 1e-6);
    EXPECT_EQ(combineCoatAndVolumeIor(1.6, nullptr), 1.6);
    EXPECT_EQ(combineCoatAndVolumeIor(std::nullopt, nullptr), 1.0);
}

TEST(VolumetricLayer, SemanticDefaultIsAFlatSpectrum)
{
    constexpr int sigmaA = 27;
    const resource::UniformColor color = makeSemanticDefaultColor(sigmaA, false);
    ASSERT_EQ(color.getNumChannels(), 35u);
    EXPECT_TRUE(color.isSpectral());
    // 35 samples in steps of 10 run from 380 to 380 + 34 * 10 = 720. The size is asserted first
    // because the checks index up to 34.
    const ov::Spectrum spectrum = color.toSpectrum();
    ASSERT_EQ(spectrum.wavelengths.size(), 35u);
    EXPECT_FLOAT_EQ(spectrum.wavelengths[0], 380.0f);
    EXPECT_FLOAT_EQ(spectrum.wavelengths[1], 390.0f);
    EXPECT_FLOAT_EQ(spectrum.wavelengths[34], 720.0f);
    const float expected = getResourceSemanticDefault(sigmaA, false);
    for (Eigen::Index i = 0; i < color.values.size(); ++i)
        EXPECT_EQ(color.values[i], expected);
}

TEST(VolumetricLayer, FirstTexelIsTopLeftOfLevelZero)
{
    resource::Resource texture;
    auto levels = boost::make_shared<resource::LevelList>(1);
    auto& level = levels->front();
    // Eight elements numbered 0 to 7 in storage order; the last dimension is the two channels, so
    // the first texel holds 0 and 1.
    level.resize({ 2, 2, 1, 2 });
    for (std::uint64_t i = 0; i < level.getElementCount(); ++i)
        level.getData()[i] = static_cast<float>(i);
    texture.addComponent(levels, {}, {});
    texture.textureOrigin = ImageOrigin(EImageOriginBase::TOP_LEFT);
    EXPECT_EQ(firstTexelValues(texture), (std::vector<float> { 0.0f, 1.0f }));

    EXPECT_EQ(
        firstTexelValues(*resource::makeUniformResource(0.25f, 0)), std::vector<float> { 0.25f });
    // A resource without components gives an empty list rather than an error.
    EXPECT_TRUE(firstTexelValues(resource::Resource()).empty());
}

} // namespace
} // namespace lumf
