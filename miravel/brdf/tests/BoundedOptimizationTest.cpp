/*
 * Checks how reflectance models map their parameters to a bounded optimiser's variables and back,
 * and how they weigh and penalise lobe widths. A width w becomes 0.1 / w, so the widths 0.003 to
 * 0.6 span variables from 33.3 down to 0.1667, and restoring clamps to that range. Further cases
 * cover weights, exponents, combined lobe and Fresnel layouts, and models whose regularisation
 * weight and penalty stay constant.
 */
#include <miravel/brdf/CookTorranceBrdfModels.h>
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/brdf/GaussianBrdfModels.h>
#include <miravel/brdf/PhongBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

// Lobe and Fresnel parameters to and from a bounded optimiser's variables,
// the specular regularisation weight and the bound penalty.

namespace MIRAVEL::brdf {
namespace {

using Model = LambertBasedBrdfModel<float>;
using Isotropic = GGXBrdfModelSmithFSchlick<float, 1, 0>;
using TwoLobes = GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 2>;

TEST(BoundedOptimization, WidthsBecomeTenthsOfTheirInverse)
{
    const Isotropic ggx;
    const float width = 0.2f;
    float variable = 0.0f;
    ggx.prepareSpecularParametersForBoundedOptimization(&width, nullptr, &variable, 0);
    EXPECT_FLOAT_EQ(variable, 0.5f);
    // Row 1 has a tighter upper width than row 0: variable 0.2 would stand for width 0.5 but comes
    // back as 0.35, since 0.1 / 0.35 = 0.2857.
    const struct {
        float variable;
        int row;
        float width;
    } cases[] = {
        { 0.5f, 0, 0.2f }, { 0.0f, 0, 0.6f }, // clamped to 0.1 / 0.6
        { 100.0f, 0, 0.003f }, // clamped to 0.1 / 0.003
        { 0.2f, 1, 0.35f }, // row 1: clamped to 0.2857143
    };
    for (const auto& c : cases) {
        float restored = 0.0f;
        ggx.restoreSpecularParametersFromBoundedOptimization(&c.variable, &restored, c.row);
        EXPECT_FLOAT_EQ(restored, c.width) << c.variable << " in row " << c.row;
    }
    const Ward92BrdfModel<float, 0, 1, 0> ward;
    const float wide = 0.5f;
    // Preparing in row 1 leaves the width 0.5 unclamped: 0.1 / 0.5 = 0.2.
    ward.prepareSpecularParametersForBoundedOptimization(&wide, nullptr, &variable, 1);
    EXPECT_FLOAT_EQ(variable, 0.2f);
}

TEST(BoundedOptimization, CovarianceCrossTermIsHeldAtZero)
{
    const WardBalanced10BrdfModel<float, 2, 1, 0> ward;
    const float lobe[3] = { 0.2f, 0.05f, 0.4f };
    // The -1 fill proves that the 0 of the cross term is written and not left over from
    // initialisation.
    float variables[3] = { -1, -1, -1 };
    ward.prepareSpecularParametersForBoundedOptimization(lobe, nullptr, variables, 0);
    EXPECT_FLOAT_EQ(variables[0], 0.5f);
    EXPECT_EQ(variables[1], 0.0f);
    EXPECT_FLOAT_EQ(variables[2], 0.25f);
    float restored[3] = { -1, -1, -1 };
    ward.restoreSpecularParametersFromBoundedOptimization(variables, restored, 0);
    EXPECT_FLOAT_EQ(restored[0], 0.2f);
    EXPECT_EQ(restored[1], 0.0f);
    EXPECT_FLOAT_EQ(restored[2], 0.4f);
}

TEST(BoundedOptimization, LobeWeightsAreClampedAndNormalised)
{
    const TwoLobes ggx;
    // Width variables and weights alternate. The weights 0.3 and 0.9 sum to 1.2, hence 0.25 and
    // 0.75.
    const float variables[4] = { 0.5f, 0.3f, 1.0f, 0.9f };
    float lobe[4] = {};
    ggx.restoreSpecularParametersFromBoundedOptimization(variables, lobe, 0);
    EXPECT_FLOAT_EQ(lobe[1], 0.25f);
    EXPECT_FLOAT_EQ(lobe[3], 0.75f);
    // A negative weight counts as 0 and leaves the whole share to the other lobe.
    const float negative[4] = { 0.5f, -0.4f, 1.0f, 0.9f };
    ggx.restoreSpecularParametersFromBoundedOptimization(negative, lobe, 0);
    EXPECT_EQ(lobe[1], 0.0f);
    EXPECT_FLOAT_EQ(lobe[3], 1.0f);
    // No weight left: the lobes share equally instead of dividing by 0.
    const float none[4] = { 0.5f, -0.4f, 1.0f, 0.0f };
    ggx.restoreSpecularParametersFromBoundedOptimization(none, lobe, 0);
    EXPECT_EQ(lobe[1], 0.5f);
    EXPECT_EQ(lobe[3], 0.5f);
    float three[9] = {};
    // Two widths per lobe put the weights at 2, 5 and 8.
    const float threeNone[9] = { 1.0f, 0.0f, 0.0f, 0.5f, 0.2f, 0.0f, 0.8f, 0.3f, 0.0f };
    GGXBrdfModelSmithFSchlickMultiLobe<float, 0, 3>()
        .restoreSpecularParametersFromBoundedOptimization(threeNone, three, 0);
    for (const int weight : { 2, 5, 8 })
        EXPECT_FLOAT_EQ(three[weight], 1.0f / 3.0f) << weight;
}

// The Fresnel variable follows the lobe variables, or stands first without
// them; restoring gives both back.
TEST(BoundedOptimization, FresnelVariableFollowsTheLobe)
{
    const Isotropic ggx;
    const float f0 = 0.3f;
    float fresnelOnly = 0.0f;
    ggx.prepareSpecularParametersForBoundedOptimization(nullptr, &f0, &fresnelOnly, 0);
    float expected = 0.0f;
    ggx.prepareFresnelParametersForBoundedOptimization(&f0, &expected);
    EXPECT_EQ(fresnelOnly, expected);

    const std::unique_ptr<Model> models[] = {
        std::make_unique<Isotropic>(),
        std::make_unique<WardDuer06BrdfModel<float, 1, 1, 0>>(),
        std::make_unique<CookTorranceBrdfModelFSchlick<float, 1, 1>>(),
    };
    for (const auto& model : models) {
        const std::vector<float> lobe { 0.25f, 0.4f };
        // Room for two lobe variables and the Fresnel variable behind them; a model with one width
        // leaves the last slot unused.
        std::vector<float> variables(3, 0.0f);
        model->prepareSpecularParametersForBoundedOptimization(
            lobe.data(), &f0, variables.data(), 0);
        std::vector<float> restored(2, 0.0f);
        float fresnel = 0.0f;
        model->restoreParametersFromBoundedOptimization(
            variables.data(), restored.data(), &fresnel, 0);
        const int count = model->getNumSpecularLobeParameters();
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(restored[std::size_t(i)], lobe[std::size_t(i)], 1e-6f);
        EXPECT_NEAR(fresnel, f0, 1e-5f);
        fresnel = 0.0f;
        // Without an output lobe the Fresnel variable is read from the first position, so the
        // pointer is moved past the lobe variables.
        model->restoreParametersFromBoundedOptimization(
            variables.data() + count, nullptr, &fresnel, 0);
        EXPECT_NEAR(fresnel, f0, 1e-5f);
    }
}

TEST(BoundedOptimization, ExponentsAndGaussianEntries)
{
    const BlinnPhongNormalizedASBrdfModel<float, 0> phong;
    const float exponents[2] = { 3.0f, 7.0f };
    float variables[2] = {};
    // Exponents are passed on rather than inverted: 7 stays 7, even in row 2.
    phong.prepareSpecularParametersForBoundedOptimization(exponents, nullptr, variables, 2);
    EXPECT_EQ(variables[1], 7.0f);
    // Restoring raises a negative exponent to 0 and leaves 5 as it is.
    const float negative[2] = { -2.0f, 5.0f };
    float restored[2] = {};
    phong.restoreParametersFromBoundedOptimization(negative, restored, nullptr, 0);
    EXPECT_EQ(restored[0], 0.0f);
    EXPECT_EQ(restored[1], 5.0f);

    const GaussianBrdfModel<float, 1> gaussian(1, 4, { 0.1f, 0.5f });
    // Eight distinct values reveal a shifted or shortened copy as well as a changed one.
    const std::vector<float> entries { 1, 2, 3, 4, 5, 6, 7, 8 };
    std::vector<float> copy(8, 0.0f);
    gaussian.restoreParametersFromBoundedOptimization(entries.data(), copy.data(), nullptr, 0);
    EXPECT_EQ(copy, entries);

    // The wrapper restores as its model does.
    const Gaussian2BrdfModelWrapper<float> wrapper(std::make_shared<Isotropic>(), 2, 3, 4);
    const float variable = 0.5f;
    float width = 0.0f;
    wrapper.restoreParametersFromBoundedOptimization(&variable, &width, nullptr, 0);
    EXPECT_FLOAT_EQ(width, 0.2f);
}

TEST(BoundedOptimization, RegularisationWeights)
{
    const Isotropic ggx;
    const float narrow = 0.003f;
    const float wide = 0.6f;
    // The pull 0.001 * (0.6 - w) / (0.6 - 0.003) is full at the smallest width, giving 1.001, and
    // gone at the largest, where another term adds 2.
    EXPECT_NEAR(ggx.specularRegularizationWeight(&narrow, 0), 1.001f, 1e-6f);
    EXPECT_NEAR(ggx.specularRegularizationWeight(&wide, 0), 3.0f, 1e-5f);
    // At the same width of 0.6 the Ward model adds only 0.5.
    const Ward92BrdfModel<float, 0, 0, 1> ward;
    EXPECT_NEAR(ward.specularRegularizationWeight(&wide, 0), 1.5f, 1e-5f);
    // A pair inside the range and below the threshold: only the small pulls.
    const GGXBrdfModelSmithFSchlick<float, 0, 0> pair;
    const float widths[2] = { 0.1f, 0.3f };
    // The first pull is 0.01 * 0.197 / 0.591 = 0.00333 and the second 0.001 * 0.5 / 0.597 =
    // 0.00084, about 1.00417 in all.
    const float expected = 1.0f + 0.01f * (0.99f * 0.3f - 0.1f) / (0.99f * 0.6f - 0.003f)
        + 0.001f * (0.6f - 0.1f) / (0.6f - 0.003f);
    EXPECT_NEAR(pair.specularRegularizationWeight(widths, 0), expected, 1e-6f);
    // Two lobes weigh each lobe's term by its weight.
    const float lobes[4] = { 0.6f, 0.25f, 0.003f, 0.75f };
    // Width 0.6 adds 2 at weight 0.25 and width 0.003 adds 0.001 at weight 0.75, so the result is
    // about 1.50075.
    EXPECT_NEAR(TwoLobes().specularRegularizationWeight(lobes, 0),
        1.0f + 0.25f * 2.0f + 0.75f * 0.001f, 1e-5f);
}

TEST(BoundedOptimization, BoundPenalties)
{
    const Isotropic ggx;
    // The outer values are 0.1 / 0.6 and 0.1 / 0.003; the ends of the range still count as inside,
    // with a penalty of exactly 0.
    for (const float inside : { 0.16666667f, 1.0f, 33.333332f })
        EXPECT_EQ(ggx.specularBoundPenalty(&inside, 0, nullptr), 0.0f) << inside;
    const float above = 10.5f;
    const float below = 9.9f;
    // A minimum width of 0.01 lowers the upper limit to 0.1 / 0.01 = 10, which separates 10.5 from
    // 9.9.
    const float minimum = 0.01f;
    // A minimum below 0.003 does not tighten the range, so 10.5 stays free of penalty.
    const float tooSmall = 0.002f;
    EXPECT_EQ(ggx.specularBoundPenalty(&above, 0, nullptr), 0.0f);
    EXPECT_GT(ggx.specularBoundPenalty(&above, 0, &minimum), 0.0f);
    EXPECT_EQ(ggx.specularBoundPenalty(&below, 0, &minimum), 0.0f);
    EXPECT_EQ(ggx.specularBoundPenalty(&above, 0, &tooSmall), 0.0f);
    const float outside = 40.0f;
    EXPECT_GT(ggx.specularBoundPenalty(&outside, 0, nullptr), 0.0f);

    // The families without a bounded width answer 1 and 0 whatever they get.
    const std::unique_ptr<Model> others[] = {
        std::make_unique<CookTorranceBrdfModelClassic<float, 1, 1>>(),
        std::make_unique<Phong75BrdfModel<float>>(),
        std::make_unique<GaussianBrdfModel<float, 1>>(1, 4, std::vector<float> { 0.5f }),
    };
    // Values far outside the width range, read in row 1, would show up in the results if these
    // models looked at them.
    const float wild[4] = { -5.0f, 1e6f, 0.0f, 3.0f };
    for (const auto& model : others) {
        EXPECT_EQ(model->specularRegularizationWeight(wild, 1), 1.0f);
        EXPECT_EQ(model->specularBoundPenalty(wild, 1, &minimum), 0.0f);
    }
}

} // namespace
} // namespace MIRAVEL::brdf
