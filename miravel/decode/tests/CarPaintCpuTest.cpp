/*
 * Checks the shading helpers and both CPU decoders on paints built in memory, without a material
 * file. The helper tests feed literal values to free functions. The decoder tests use a set-up
 * function that initializes the decoder, writes the model fields directly and fills the colour
 * table with one constant colour, so that expected results follow by hand or from a second decoder
 * set up differently. Output arrays are often preset to 7 so that a value left untouched shows.
 */
#include <miravel/decode/CarPaintDecoders.h>
#include <miravel/decode/CarPaintShading.h>

#include <lumf/resource/ColorSpec.h>

#include <ov/color/EigenTypes.h>
#include <ov/color/GenericMatrixColorTransform.h>
#include <ov/color/IdentityColorTransform.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using lumf::resource::ColorSpec;

// Both are unit vectors in a surface frame whose z axis is the normal. The light leans 30 degrees
// towards x: sin 30 = 0.5 and cos 30 = 0.8660254.
const float normalView[3] = { 0.0f, 0.0f, 1.0f };
const float tiltedLight[3] = { 0.5f, 0.0f, 0.8660254f };

TEST(CarPaintShadingTest, FlakeBoostAddsItsSquareToNonNegativeValuesBeforeTheScale)
{
    // A non-negative v becomes (v + boost * v * v) * scale: 0.1 with boost 5 and scale 2 gives
    // (0.1 + 5 * 0.01) * 2 = 0.30. The negative case gives -0.2 * 2 = -0.4, with no square added.
    struct Case {
        float v, boost, scale, expected;
    };
    for (const Case& c :
        std::vector<Case> { { 0.1f, 5.0f, 1.0f, 0.15f }, // the first generation's fixed boost
            { 0.1f, 5.0f, 2.0f, 0.30f },
            { -0.2f, 5.0f, 2.0f, -0.4f }, // negative values are only scaled
            { 0.5f, 0.0f, 3.0f, 1.5f }, { 0.5f, 2.0f, 1.0f, 1.0f } })
        EXPECT_NEAR(boostFlakeValue(c.v, c.boost, c.scale), c.expected, 1e-6f)
            << c.v << " boost " << c.boost << " scale " << c.scale;
}

TEST(CarPaintShadingTest, HueRotationMovesPrimariesAndWrapsBelowZero)
{
    // Red, green and blue sit at hues 0, 120 and 240, so green turned by -240 reaches -120, which
    // wraps to 240, blue. The largest component is not clamped to 1: a red of 2 turned by 60
    // becomes yellow with both components at 2.
    struct Case {
        float rgb[3];
        float degrees;
        float expected[3];
    };
    for (const Case& c : std::vector<Case> { { { 1, 0, 0 }, 120, { 0, 1, 0 } },
             { { 1, 0, 0 }, 240, { 0, 0, 1 } }, { { 0, 1, 0 }, 120, { 0, 0, 1 } },
             { { 1, 0, 0 }, -120, { 0, 0, 1 } }, // hue 0 - 120 wraps to 240
             { { 0, 1, 0 }, -240, { 0, 0, 1 } },
             { { 0.5f, 0.5f, 0.5f }, 90, { 0.5f, 0.5f, 0.5f } }, // grey has no hue
             { { 0.8f, 0.4f, 0.2f }, 360, { 0.8f, 0.4f, 0.2f } },
             { { 2, 0, 0 }, 60, { 2, 2, 0 } } }) { // the value is kept
        float rgb[3] = { c.rgb[0], c.rgb[1], c.rgb[2] };
        rotateHue(rgb, c.degrees);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rgb[i], c.expected[i], 1e-5f) << c.degrees << " channel " << i;
    }
}

TEST(CarPaintShadingTest, CoatReflectanceFollowsFresnelWithItsThresholds)
{
    // At normal incidence the formula reduces to ((ior - 1) / (ior + 1))^2, so 1.5 gives (0.5 /
    // 2.5)^2 = 0.04 and 1.0 gives 0. With ior 0.5 at cosine 0.5 the squared sine of the refracted
    // ray would be 0.75 / 0.25 = 3, above 1, so no light gets through and the result is 1.
    struct Case {
        float cosine, ior, expected;
    };
    for (const Case& c : std::vector<Case> { { 1.0f, 1.5f, 0.04f }, { 1.0f, 1.0f, 0.0f },
             { 0.005f, 1.5f, 1.0f }, // below 0.008: reflects everything
             { 0.5f, 0.5f, 1.0f }, // total internal reflection
             { 0.5f, 1.5f, 0.0891867f } })
        EXPECT_NEAR(coatReflectance(c.cosine, c.ior), c.expected, 1e-5f)
            << c.cosine << " ior " << c.ior;
}

/// A first-generation paint with one Cook-Torrance lobe, a constant colour
/// table of `color`, the identity output matrix and no flakes.
void setUpFirstGeneration(CarPaintCPU& decoder, const std::vector<float>& color, float eta)
{
    const std::int32_t pixels[2] = { 1, 1 };
    const float mm[2] = { 10.0f, 10.0f };
    ASSERT_TRUE(decoder.initialize(
        pixels, mm, ColorSpec::sRGB_E(), lumf::ImageOrigin(lumf::ImageOrigin::value_type(1))));
    carpaint::CarPaintData& data = decoder.data();
    data.m_brdf.model = 0;
    data.m_brdf.eta = eta;
    data.m_brdf.lobeCount = 1;
    data.m_brdf.diffuse = 0.2f;
    data.m_brdf.lobes[0] = { 0.5f, 0.3f, 0.05f };
    carpaint::CarPaintColorTable& table = data.m_colorTable;
    table.m_tabulated = true;
    table.m_channels = std::int32_t(color.size());
    table.m_thetaHalfCount = 2;
    table.m_thetaDifferenceCount = 2;
    table.m_phiDifferenceCount = 2;
    table.m_stride = 4;
    table.m_values.clear();
    // Two samples on each of three axes make 8 cells, all holding the same colour, so the table
    // gives that colour whatever the directions are.
    for (int i = 0; i < 8; ++i)
        table.m_values.insert(table.m_values.end(), color.begin(), color.end());
    data.m_flakes.makeEmpty(3);
    for (int i = 0; i < 3; ++i)
        decoder.m_colorMatrix[i][i] = 1.0f;
}

TEST(CarPaintCpuTest, DirectionsBelowTheHorizonGiveZerosAndOpaqueAlpha)
{
    CarPaintCPU decoder;
    setUpFirstGeneration(decoder, { 1.0f, 0.5f, 0.25f }, 1.5f);
    const float grazing[3] = { 0.99999950f, 0.0f, 0.001f };
    // A z of 0.001 is positive yet already counts as below the horizon. It is tried once as the
    // light and once as the view, since either one alone must blank the colour while alpha still
    // becomes 1.
    for (const auto& [light, view] :
        { std::pair { grazing, normalView }, std::pair { tiltedLight, grazing } }) {
        float values[3] = { 7, 7, 7 };
        float alpha = 0.0f;
        decoder.evaluateBrdf(values, &alpha, light, view, nullptr, nullptr);
        EXPECT_EQ(alpha, 1.0f);
        EXPECT_EQ(std::vector<float>(values, values + 3), std::vector<float>(3, 0.0f));
    }
}

TEST(CarPaintCpuTest, HueRotationTurnsARedPaintGreenOnlyForThreeChannels)
{
    CarPaintCPU plain;
    setUpFirstGeneration(plain, { 1.0f, 0.0f, 0.0f }, 1.5f);
    float red[3];
    plain.evaluateBrdf(red, nullptr, tiltedLight, normalView, nullptr, nullptr);
    // Red must be positive, or the comparison with the rotated paint would also hold for an
    // all-black result.
    ASSERT_GT(red[0], 0.0f);
    EXPECT_EQ(red[1], 0.0f);

    CarPaintCPU rotated;
    setUpFirstGeneration(rotated, { 1.0f, 0.0f, 0.0f }, 1.5f);
    rotated.m_hueRotation = 120.0f;
    float green[3];
    rotated.evaluateBrdf(green, nullptr, tiltedLight, normalView, nullptr, nullptr);
    EXPECT_NEAR(green[0], 0.0f, 1e-6f);
    EXPECT_NEAR(green[1], red[0], 1e-6f * red[0]);
    EXPECT_NEAR(green[2], 0.0f, 1e-6f);

    // With a fourth channel the rotation is skipped; the matrix still runs.
    CarPaintCPU fourChannels;
    setUpFirstGeneration(fourChannels, { 1.0f, 0.0f, 0.0f, 0.5f }, 1.5f);
    fourChannels.m_hueRotation = 120.0f;
    fourChannels.m_colorMatrix[0][0] = 0.0f;
    // The first index is the model's channel, the second the output channel.
    fourChannels.m_colorMatrix[0][2] = 2.0f; // red goes to blue, doubled
    float four[4] = {};
    fourChannels.evaluateBrdf(four, nullptr, tiltedLight, normalView, nullptr, nullptr);
    // Had the rotation run, red would have moved to the second channel, which the matrix leaves in
    // place, and the third output would be zero. Instead it holds twice the plain paint's red.
    EXPECT_NEAR(four[0], 0.0f, 1e-6f);
    EXPECT_NEAR(four[1], 0.0f, 1e-6f);
    EXPECT_NEAR(four[2], 2.0f * red[0], 1e-5f * red[0]);
}

TEST(CarPaintCpuTest, FirstGenerationCoatReflectsLikeAFlatInterface)
{
    struct Case {
        float eta;
        float direction[3];
        float reflectance;
        float mirrored[3];
    };
    // Mirroring negates x and y and keeps z. An eta of 1 means no coat: hasClearcoat is false and
    // both outputs are zeroed. In the last case the cosine of 0.005 lies below the 0.008
    // threshold, so the coat reflects everything.
    for (const Case& c : std::vector<Case> { { 1.5f, { 0, 0, 1 }, 0.04f, { 0, 0, 1 } },
             { 1.0f, { 0.6f, 0, 0.8f }, 0.0f, { 0, 0, 0 } },
             { 1.5f, { 0.6f, 0.0f, 0.8f }, 0.0438947f, { -0.6f, 0.0f, 0.8f } },
             { 1.5f, { 0.99998750f, 0.0f, 0.005f }, 1.0f, { -0.99998750f, 0.0f, 0.005f } } }) {
        CarPaintCPU decoder;
        setUpFirstGeneration(decoder, { 1.0f, 1.0f, 1.0f }, c.eta);
        EXPECT_EQ(decoder.hasClearcoat(), c.eta != 1.0f);
        float values[3] = { 7, 7, 7 };
        float mirrored[3] = { 7, 7, 7 };
        decoder.evaluateClearcoatReflection(values, c.direction, mirrored, nullptr, nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(values[i], c.reflectance, 1e-5f) << c.eta;
            EXPECT_FLOAT_EQ(mirrored[i], c.mirrored[i]) << c.eta;
        }
    }
}

TEST(CarPaintCpuTest, FlakeValueCountsFromTheFileDoNotLiveOnTheStack)
{
    // A flake record of a million channels: a stack buffer of that size
    // would overrun the stack.
    constexpr std::uint64_t channels = 1u << 20;
    CarPaintCPU decoder;
    setUpFirstGeneration(decoder, { 1.0f, 1.0f, 1.0f }, 1.5f);
    carpaint::FlakeBtf& flakes = decoder.data().m_flakes;
    flakes.makeEmpty(channels);
    // The one non-zero value is set before precompute, and hasNoFlakes is checked afterwards, so
    // that the evaluation cannot pass merely because the record counts as empty.
    flakes.m_patches.front().getData()[0] = Imath::half(0.5f);
    flakes.precompute(false, nullptr);
    ASSERT_FALSE(flakes.hasNoFlakes());
    float values[3] = {};
    decoder.evaluateBrdf(values, nullptr, tiltedLight, normalView, nullptr, nullptr);
    EXPECT_TRUE(std::isfinite(values[0]));
}

/// A second-generation paint of one Cook-Torrance lobe without coat or
/// flakes, its colour table constant `color`, converted by `transform`.
void setUpSecondGeneration(
    Cpa2CPU& decoder, const std::vector<float>& color, const ov::ColorTransformPtr& transform)
{
    const std::int32_t pixels[2] = { 1, 1 };
    const float mm[2] = { 10.0f, 10.0f };
    ASSERT_TRUE(decoder.initialize(
        pixels, mm, ColorSpec::sRGB_E(), lumf::ImageOrigin(lumf::ImageOrigin::value_type(1))));
    cpa2::CarPaintBRDF& brdf = decoder.data().brdf;
    brdf.model = 0;
    brdf.lobeCount = 1;
    brdf.diffuse = 0.2f;
    brdf.lobes[0] = { 0.5f, 0.3f, 0.05f };
    // Width 2, height 2 and depth 1 give four texels, each with its channels side by side, so
    // texel t starts at t * color.size().
    brdf.colorTable.resize({ 2, 2, 1, color.size() });
    for (std::uint64_t t = 0; t < 4; ++t)
        std::copy(color.begin(), color.end(), brdf.colorTable.getData() + t * color.size());
    decoder.colorTableTransform = transform;
    // Comes last, when both the table and its transform are in place.
    decoder.updateFromModel();
}

TEST(Cpa2CpuTest, TheColourTransformTakesTheModelValuesIntoTheOutputChannels)
{
    Cpa2CPU identity;
    setUpSecondGeneration(
        identity, { 0.2f, 0.5f, 0.7f }, std::make_shared<ov::IdentityColorTransform>(3));
    float direct[3];
    float alpha = 0.0f;
    identity.evaluateBrdf(direct, &alpha, tiltedLight, normalView, nullptr, nullptr);
    EXPECT_EQ(alpha, 1.0f);
    ASSERT_GT(direct[0], 0.0f);
    // With the identity transform the outputs keep the table's proportions: 0.5 / 0.2 = 2.5 and
    // 0.7 / 0.2 = 3.5.
    EXPECT_NEAR(direct[1] / direct[0], 2.5f, 1e-5f);
    EXPECT_NEAR(direct[2] / direct[0], 3.5f, 1e-5f);

    // Rows are the model's channels, columns the outputs: a rotation of them.
    ov::RowMajorMatrixXf rotation = ov::RowMajorMatrixXf::Zero(3, 3);
    // The entry at (0, 1) sends model channel 0 to output 1, (1, 2) sends 1 to 2 and (2, 0) sends
    // 2 to 0, so the outputs should be direct[2], direct[0], direct[1].
    rotation(0, 1) = 1.0f;
    rotation(1, 2) = 1.0f;
    rotation(2, 0) = 1.0f;
    Cpa2CPU rotated;
    setUpSecondGeneration(
        rotated, { 0.2f, 0.5f, 0.7f }, std::make_shared<ov::GenericMatrixColorTransform>(rotation));
    float values[3];
    rotated.evaluateBrdf(values, nullptr, tiltedLight, normalView, nullptr, nullptr);
    EXPECT_FLOAT_EQ(values[0], direct[2]);
    EXPECT_FLOAT_EQ(values[1], direct[0]);
    EXPECT_FLOAT_EQ(values[2], direct[1]);
}

TEST(Cpa2CpuTest, DirectionsBelowTheHorizonGiveZeros)
{
    Cpa2CPU decoder;
    setUpSecondGeneration(decoder, { 1, 1, 1 }, std::make_shared<ov::IdentityColorTransform>(3));
    const float grazing[3] = { 0.99999950f, 0.0f, 0.001f };
    float values[3] = { 7, 7, 7 };
    float alpha = 0.0f;
    decoder.evaluateBrdf(values, &alpha, grazing, normalView, nullptr, nullptr);
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(std::vector<float>(values, values + 3), std::vector<float>(3, 0.0f));
}

TEST(Cpa2CpuTest, WithoutACoatThereIsNoClearCoatAndNoReflection)
{
    Cpa2CPU decoder;
    setUpSecondGeneration(decoder, { 1, 1, 1 }, std::make_shared<ov::IdentityColorTransform>(3));
    EXPECT_FALSE(decoder.hasClearcoat());
    float values[3] = { 7, 7, 7 };
    float mirrored[3] = { 7, 7, 7 };
    // Both arrays are written even without a coat: the sevens must give way to zeros in the
    // reflectance and in the mirrored direction.
    decoder.evaluateClearcoatReflection(values, normalView, mirrored, nullptr, nullptr);
    EXPECT_EQ(std::vector<float>(values, values + 3), std::vector<float>(3, 0.0f));
    EXPECT_EQ(std::vector<float>(mirrored, mirrored + 3), std::vector<float>(3, 0.0f));
}

TEST(Cpa2CpuTest, ColourTransformInputCountsFromTheFileDoNotLiveOnTheStack)
{
    // A colour table of a million channels, reduced to three by a matrix.
    constexpr Eigen::Index channels = 1 << 20;
    ov::RowMajorMatrixXf sum = ov::RowMajorMatrixXf::Zero(channels, 3);
    // Each table channel is 1 and weighs 1 / 2^20 in the first output, so the sum equals the value
    // of a single channel. The other two columns stay zero.
    sum.col(0).setConstant(1.0f / float(channels));
    Cpa2CPU decoder;
    setUpSecondGeneration(decoder, std::vector<float>(std::size_t(channels), 1.0f),
        std::make_shared<ov::GenericMatrixColorTransform>(sum));
    float values[3] = { 7, 7, 7 };
    decoder.evaluateBrdf(values, nullptr, tiltedLight, normalView, nullptr, nullptr);

    Cpa2CPU small;
    // A white three-channel paint supplies the value that the mean over the large table should
    // reach.
    setUpSecondGeneration(small, { 1, 1, 1 }, std::make_shared<ov::IdentityColorTransform>(3));
    float expected[3];
    small.evaluateBrdf(expected, nullptr, tiltedLight, normalView, nullptr, nullptr);
    EXPECT_NEAR(values[0], expected[0], 1e-2f * expected[0]); // a float sum of 2^20 terms
    EXPECT_EQ(values[1], 0.0f);
}

} // namespace
} // namespace MIRAVEL::decode
