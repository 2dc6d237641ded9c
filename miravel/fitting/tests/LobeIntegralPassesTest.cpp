#include <miravel/brdf/BrdfModelInfo.h>
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/fitting/GaussianFitDriver.h>
#include <miravel/fitting/LobeTables.h>

#include <lumf/resource/UniformResources.h>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The integral stage of the fitting driver: the albedo and scale/bias
// textures per texel and integration angle.

namespace MIRAVEL::fitting::gaussian {
namespace {

using Textures = std::vector<utils::Texture<float>>;
using lumf::resource::PhysicalSize;

lumf::resource::ResourceConstPtr lobeTexture(std::vector<float> values, std::uint64_t channels)
{
    auto resource = boost::make_shared<lumf::resource::Resource>();
    auto levels = boost::make_shared<lumf::resource::LevelList>(1);
    const std::uint64_t width = values.size() / channels;
    levels->front().resize({ width, 1, 1, channels });
    std::copy(values.begin(), values.end(), levels->front().getData());
    resource->addComponent(levels, {}, {});
    resource->isTexture = true;
    return resource;
}

brdf::BrdfModelInfo integralDescription(std::vector<float> angles)
{
    brdf::BrdfModelInfo info;
    info.numGaussLobes = 1;
    info.numGaussParams = 2;
    info.gaussThetaAngles = { 0.3f };
    info.integralThetaAngles = std::move(angles);
    return info;
}

Textures integrals(const LobeResourceSet& resources, const brdf::BrdfModelInfo& info,
    const LobeModelPointer& model
    = std::make_shared<brdf::GGXBrdfModelSmithFSchlick<float, 1, 0>>())
{
    Textures gaussian, integral;
    PhysicalSize applied;
    precomputeLobeTextures(
        model, resources, gaussian, integral, applied, info, false, { 1.0, 1.0 }, nullptr);
    return integral;
}

// One channel: the width histogram of the clustering stage decides the
// tables; a texel alone in its bin reads its own width's values.
TEST(LobeIntegralPasses, IsotropicAlbedoPerWidthBin)
{
    LobeResourceSet resources;
    resources.lobe = lobeTexture({ 0.2f, 0.3f, 0.35f, 0.4f }, 1);
    resources.fresnel = lumf::resource::makeUniformResourceFromValues({ 0.04f }, 0);
    const Textures integral = integrals(resources, integralDescription({ 0.5f, 1.4f }));
    ASSERT_EQ(integral.size(), 1u);
    ASSERT_EQ(integral[0].getChannels(), 4u);
    const double view[3] = { std::sin(1.4), 0.0, std::cos(1.4) };
    // The texel 0.4 is alone in bin 0.
    IsotropicAlbedoEntry entry;
    buildIsotropicAlbedoEntry(entry, view, 0.04f, { 0.4f, 0.4f }, true, false);
    ASSERT_TRUE(entry.hasGrazing);
    const float albedo = entry.albedo.valueLo;
    const float grazing = std::min(albedo, 1.0f * entry.grazing.valueLo);
    EXPECT_NEAR(integral[0](3, 0, 0, 2), albedo - grazing, 1e-6f);
    EXPECT_NEAR(integral[0](3, 0, 0, 3), grazing, 1e-6f);
    // At 0.5 rad no grazing part.
    for (std::uint64_t x = 0; x < 4; ++x)
        EXPECT_EQ(integral[0](x, 0, 0, 1), 0.0f);
}

// An index of refraction of 1.5 is F0 = 0.04.
TEST(LobeIntegralPasses, IndexOfRefractionBecomesF0)
{
    LobeResourceSet byF0;
    byF0.lobe = lobeTexture({ 0.2f, 0.3f }, 1);
    byF0.fresnel = lumf::resource::makeUniformResourceFromValues({ 0.04f }, 0);
    LobeResourceSet byIor = byF0;
    byIor.fresnel = lumf::resource::makeUniformResourceFromValues({ 1.5f }, 0);
    byIor.fresnelIsIor = true;
    const auto info = integralDescription({ 0.7f });
    const Textures a = integrals(byF0, info);
    const Textures b = integrals(byIor, info);
    for (std::uint64_t x = 0; x < 2; ++x)
        EXPECT_NEAR(a[0](x, 0, 0, 0), b[0](x, 0, 0, 0), 1e-6f);
}

// Widths of 0 and F0 = 0 give finite values, not NaN spreading through the
// tables.
TEST(LobeIntegralPasses, ZeroWidthsAndF0StayFinite)
{
    for (const bool coloured : { false, true }) {
        LobeResourceSet resources;
        resources.lobe = lobeTexture({ 0.0f, 0.0f, 0.0f, 0.0f }, 1);
        resources.fresnel = lumf::resource::makeUniformResourceFromValues({ 0.0f }, 0);
        auto info = integralDescription({ 0.0f, 0.8f, 1.45f });
        if (coloured)
            info.fresnelVariant
                = decode::FresnelVariant(decode::FresnelVariant::Schlick1994Colored);
        const Textures integral = integrals(resources, info);
        for (std::uint64_t i = 0; i < integral[0].getElementCount(); ++i)
            EXPECT_TRUE(std::isfinite(integral[0].getData()[i])) << coloured << " " << i;
    }
}

// Without a colour resource the coloured pass takes m = 1, so the scale and
// bias add up to the plain albedo at F0.
TEST(LobeIntegralPasses, ColouredPassSplitsThePlainAlbedo)
{
    LobeResourceSet resources;
    resources.lobe = lobeTexture({ 0.25f, 0.25f }, 1);
    resources.fresnel = lumf::resource::makeUniformResourceFromValues({ 0.5f }, 0);
    auto info = integralDescription({ 0.6f });
    const Textures plain = integrals(resources, info);
    info.fresnelVariant = decode::FresnelVariant(decode::FresnelVariant::Schlick1994Colored);
    // The multiple-scattering term of the coloured bias needs t = 0 to vanish.
    resources.fresnelAverageScale = lumf::resource::makeUniformResourceFromValues({ 0.0f }, 0);
    const Textures coloured = integrals(resources, info);
    const float albedo = plain[0](0, 0, 0, 0) + plain[0](0, 0, 0, 1);
    EXPECT_NEAR(0.5f * coloured[0](0, 0, 0, 0) + coloured[0](0, 0, 0, 1), albedo, 1e-4f);
}

TEST(LobeIntegralPasses, AnisotropicPairsGetFourChannelsPerAngle)
{
    LobeResourceSet resources;
    resources.lobe = lobeTexture({ 0.3f, 0.15f, 0.2f, 0.4f, 0.25f, 0.25f }, 2);
    auto info = integralDescription({ 0.3f, 1.4f });
    info.anisotropic = true;
    info.numGaussParams = 4;
    const Textures integral = integrals(
        resources, info, std::make_shared<brdf::GGXBrdfModelSmithFSchlick<float, 0, 0>>());
    ASSERT_EQ(integral[0].getChannels(), 8u);
    for (std::uint64_t x = 0; x < 3; ++x) {
        // At 0.3 rad no grazing part; at 1.4 rad widths above 0.1 have one.
        EXPECT_EQ(integral[0](x, 0, 0, 2), 0.0f);
        EXPECT_GT(integral[0](x, 0, 0, 6), 0.0f) << x;
        for (std::uint64_t c = 0; c < 8; ++c) {
            EXPECT_GE(integral[0](x, 0, 0, c), 0.0f);
            EXPECT_LE(integral[0](x, 0, 0, c), 1.0f);
        }
    }
    // Equal widths give equal values in both orientations.
    EXPECT_FLOAT_EQ(integral[0](2, 0, 0, 0), integral[0](2, 0, 0, 1));
}

TEST(LobeIntegralPasses, NoAnglesLeaveTheIntegralTextureAlone)
{
    LobeResourceSet resources;
    resources.lobe = lobeTexture({ 0.2f, 0.3f }, 1);
    Textures gaussian, integral(1);
    integral[0].resize({ 1, 1, 1, 3 });
    integral[0](0, 0, 0, 2) = 7.0f;
    PhysicalSize applied;
    precomputeLobeTextures(std::make_shared<brdf::GGXBrdfModelSmithFSchlick<float, 1, 0>>(),
        resources, gaussian, integral, applied, integralDescription({}), false, { 1.0, 1.0 },
        nullptr);
    EXPECT_EQ(integral[0].getChannels(), 3u);
    EXPECT_EQ(integral[0](0, 0, 0, 2), 7.0f);
}

} // namespace
} // namespace MIRAVEL::fitting::gaussian
