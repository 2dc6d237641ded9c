/*
 * Pins the numeric contract of the specular lobe parameters, with model families driven through
 * the shared Model base class. A lobe is a plain float array whose length and layout belong to the
 * model, so each table row pairs a model with an array of the matching size. Most tests walk such
 * a table: they copy or build the array, call the model on it and compare entry by entry, with
 * SCOPED_TRACE naming the row that failed. The expected values are written out or computed from
 * closed forms here, so changing a family's range or formula means changing its rows too.
 */
#include <miravel/brdf/CookTorranceBrdfModels.h>
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/brdf/GaussianBrdfModels.h>
#include <miravel/brdf/PhongBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The specular lobe parameters of every family: widths, start values, the
// normalised sharpness scale, bounds, scaling and canonical anisotropic pairs.

namespace MIRAVEL::brdf {
namespace {

using Model = LambertBasedBrdfModel<float>;
constexpr float halfPi = 1.5707964f;
// Ratio of lobe width to lobe parameter in the GGX rows and most Ward ones: a parameter of 0.2 has
// a width of about 0.2828.
constexpr float sqrt2 = 1.4142135f;

using GgxIsotropic = GGXBrdfModelSmithFSchlick<float, 1, 0>;
using GgxAnisotropic = GGXBrdfModelSmithFSchlick<float, 0, 0>;
using ThreeLobes = GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 3>;
using TwoAnisotropicLobes = GGXBrdfModelSmithFSchlickMultiLobe<float, 0, 2>;
using WardIsotropic = Ward92BrdfModel<float, 0, 1, 1>;
using WardPair = WardDuer06BrdfModel<float, 1, 1, 0>;
using WardCovariance = WardVRayBrdfModel<float, 2, 0, 1>;
using CookTorrance = CookTorranceBrdfModelFSchlick<float, 1, 1>;
using CookTorrancePair = CookTorranceBrdfModelClassic<float, 1, 0>;

// The model writes through a bare pointer and is never told the size, so count must cover every
// float it writes.
std::vector<float> defaults(const Model& model, std::size_t count)
{
    // No expected start value is -1, so an entry the model leaves unwritten shows up in the
    // comparison.
    std::vector<float> out(count, -1.0f);
    model.initSpecularLobeParameters(out.data());
    return out;
}

TEST(LobeParameters, DefaultsPerFamily)
{
    struct Case {
        const char* what;
        std::shared_ptr<Model> model;
        std::vector<float> expected;
    };
    // Multi-lobe rows store each lobe's widths followed by its weight. Weights halve from lobe to
    // lobe and sum to 1 (4/7, 2/7, 1/7), while each further width moves half way towards 0.6:
    // 0.3015, then (0.3015 + 0.6) / 2 = 0.45075, then 0.525375. The first width, 0.3015, is itself
    // the middle of the range 0.003 to 0.6.
    const Case cases[] = {
        { "GGX", std::make_shared<GgxIsotropic>(), { 0.3015f } },
        { "GGX anisotropic", std::make_shared<GgxAnisotropic>(), { 0.3015f, 0.3015f } },
        { "three lobes", std::make_shared<ThreeLobes>(),
            { 0.3015f, 4.0f / 7, 0.45075f, 2.0f / 7, 0.525375f, 1.0f / 7 } },
        { "two anisotropic lobes", std::make_shared<TwoAnisotropicLobes>(),
            { 0.3015f, 0.3015f, 2.0f / 3, 0.45075f, 0.45075f, 1.0f / 3 } },
        { "Ward kind 0", std::make_shared<WardIsotropic>(), { 0.35f } },
        { "Ward kind 1", std::make_shared<WardPair>(), { 0.35f, 0.35f } },
        { "Ward kind 2", std::make_shared<WardCovariance>(), { 0.35f, 0.0f, 0.35f } },
        { "Cook-Torrance", std::make_shared<CookTorrance>(), { 0.35f } },
        { "Phong 1975", std::make_shared<Phong75BrdfModel<float>>(), { 4.0f } },
        { "Blinn 1977", std::make_shared<BlinnPhong77BrdfModel<float>>(), { 16.0f } },
        { "normalised Phong", std::make_shared<PhongNormalizedBrdfModel<float>>(), { 2.0f } },
        { "cosine lobe", std::make_shared<PhongCosineLobe93BrdfModel<float>>(), { 2.0f } },
        { "anisotropic Blinn-Phong", std::make_shared<BlinnPhongNormalizedASBrdfModel<float, 0>>(),
            { 4.0f, 4.0f } },
        { "Gaussian", std::make_shared<GaussianBrdfModel<float, 1>>(2, 3, std::vector<float>(2)),
            std::vector<float>(12, 0.0f) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> out = defaults(*c.model, c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << i;
    }
}

TEST(LobeParameters, WidthsPerFamily)
{
    // The raw parameters of one model, with the single mean width expected from them and the
    // widths along the two axes. Isotropic models report the same value three times.
    struct Case {
        const char* what;
        std::shared_ptr<Model> model;
        std::vector<float> lobe;
        float width;
        float first, second;
    };
    // Cook-Torrance measures width as a squared angle, acos(sqrt(1 - m))^2. For m = 0.25 the angle
    // is pi/6 and the width about 0.274. The value 0.25 is the mean of the pair 0.1 and 0.4, whose
    // own widths are ctX and ctY.
    const float ct = std::pow(std::acos(std::sqrt(1.0f - 0.25f)), 2.0f);
    const float ctX = std::pow(std::acos(std::sqrt(1.0f - 0.1f)), 2.0f);
    const float ctY = std::pow(std::acos(std::sqrt(1.0f - 0.4f)), 2.0f);
    // Pairs are averaged before conversion: the exponents 2 and 6 give halfPi / 4, not the mean of
    // halfPi / 2 and halfPi / 6. Several lobes are averaged by weight, here 0.75 * 0.1 + 0.25 *
    // 0.5 = 0.2 on the first axis and 0.75 * 0.3 + 0.25 * 0.7 = 0.4 on the second. The covariance
    // cross term does not enter the widths, and a Cook-Torrance parameter above 1 saturates at a
    // right angle.
    const Case cases[] = {
        { "GGX", std::make_shared<GgxIsotropic>(), { 0.2f }, 0.2f * sqrt2, 0.2f * sqrt2,
            0.2f * sqrt2 },
        { "GGX pair", std::make_shared<GgxAnisotropic>(), { 0.1f, 0.3f }, 0.2f * sqrt2,
            0.1f * sqrt2, 0.3f * sqrt2 },
        { "two anisotropic lobes", std::make_shared<TwoAnisotropicLobes>(),
            { 0.1f, 0.3f, 0.75f, 0.5f, 0.7f, 0.25f }, (0.2f + 0.4f) * 0.5f * sqrt2, 0.2f * sqrt2,
            0.4f * sqrt2 },
        { "Ward kind 2", std::make_shared<WardCovariance>(), { 0.1f, 0.05f, 0.3f }, 0.2f * sqrt2,
            0.1f * sqrt2, 0.3f * sqrt2 },
        { "Cook-Torrance pair", std::make_shared<CookTorrancePair>(), { 0.1f, 0.4f }, ct, ctX,
            ctY },
        { "Cook-Torrance beyond 1", std::make_shared<CookTorrance>(), { 1.5f }, halfPi * halfPi,
            halfPi * halfPi, halfPi * halfPi },
        { "Phong", std::make_shared<PhongNormalizedBrdfModel<float>>(), { 8.0f }, halfPi / 8,
            halfPi / 8, halfPi / 8 },
        { "anisotropic Blinn-Phong", std::make_shared<BlinnPhongNormalizedASBrdfModel<float, 0>>(),
            { 2.0f, 6.0f }, halfPi / 4, halfPi / 2, halfPi / 6 },
        { "Gaussian: the widest lobe",
            std::make_shared<GaussianBrdfModel<float, 1>>(2, 4, std::vector<float>(1)),
            { 0, 0, 0.2f, 0, 0, 0, 0.7f, 0 }, 0.7f, 0.7f, 0.7f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.model->getLobeWidth(c.lobe.data()), c.width);
        const auto [first, second] = c.model->getAnisotropicLobeWidths(c.lobe.data());
        EXPECT_FLOAT_EQ(first, c.first);
        EXPECT_FLOAT_EQ(second, c.second);
        // The scaled width is the width divided by sqrt(2) in every family, which for GGX leads
        // back to the mean parameter.
        EXPECT_FLOAT_EQ(c.model->getLobeWidthScaled(c.lobe.data()), c.width * 0.70710677f);
    }

    // The anisotropic Ward forms measure their mean width as an angle squared.
    const float pair[] = { 0.1f, 0.3f };
    EXPECT_FLOAT_EQ(
        WardPair().getLobeWidthAt(pair), std::pow(std::acos(std::sqrt(1.0f - 0.2f)), 2.0f));
    // The isotropic form reads just the first entry of the pair and keeps the linear measure.
    EXPECT_FLOAT_EQ(WardIsotropic().getLobeWidthAt(pair), 0.1f * sqrt2);
    // The inverse direction: each call undoes the width formula of its family. Cook-Torrance takes
    // sin(sqrt(width))^2, so the angle pi/6 gives 0.25 again.
    EXPECT_FLOAT_EQ(GgxIsotropic().lobeParameterFromWidth(0.2f * sqrt2), 0.2f);
    EXPECT_FLOAT_EQ(CookTorrance().lobeParameterFromWidth(ct), 0.25f);
    EXPECT_FLOAT_EQ(Phong75BrdfModel<float>().lobeParameterFromWidth(halfPi / 8), 8.0f);
}

TEST(LobeParameters, SharpnessScaleAndBounds)
{
    // Sharpness runs from 0 (widest, 0.6) to 1 (narrowest, 0.003) and is clamped first, so 1.5
    // acts as 1 and -1 as 0.
    EXPECT_FLOAT_EQ(GgxIsotropic().lobeParameterFromSharpness(1.5f), 0.003f);
    EXPECT_FLOAT_EQ(GgxIsotropic().lobeParameterFromSharpness(-1.0f), 0.6f);
    EXPECT_FLOAT_EQ(GgxIsotropic().sharpnessFromLobeParameter(0.6f), 0.0f);
    // The 1975 exponent is logarithmic in sharpness: 16384 is 2^14, and half way lies 2^7 = 128.
    // The normalised Phong form gives 7 at that same half way point, so the two scales must not be
    // mixed.
    EXPECT_FLOAT_EQ(Phong75BrdfModel<float>().lobeParameterFromSharpness(1.5f), 16384.0f);
    EXPECT_FLOAT_EQ(Phong75BrdfModel<float>().sharpnessFromLobeParameter(128.0f), 0.5f);
    EXPECT_FLOAT_EQ(PhongNormalizedBrdfModel<float>().lobeParameterFromSharpness(0.5f), 7.0f);
    EXPECT_FLOAT_EQ(CookTorrance().lobeParameterFromSharpness(1.0f), 0.001f);
    // The range here is 0.7 down to 0.001, so 0.35 maps to (0.7 - 0.35) / 0.699.
    EXPECT_FLOAT_EQ(CookTorrance().sharpnessFromLobeParameter(0.35f), 0.35f / 0.699f);

    struct Case {
        const char* what;
        std::shared_ptr<Model> model;
        float upper1, lower1;
    };
    // On the scale from 0.6 to 0.003, the bounds of row 1 stand for widths: 0.6 - 0.597 *
    // 0.8458961 = 0.095 and 0.6 - 0.597 * 0.4187605 = 0.35. Scaling in row 1 clamps Ward widths to
    // these same two numbers.
    for (const Case& c : { Case { "GGX", std::make_shared<ThreeLobes>(), 0.8458961f, 0.4187605f },
             Case { "Ward", std::make_shared<WardPair>(), 0.8458961f, 0.4187605f },
             Case { "Cook-Torrance", std::make_shared<CookTorrance>(), 1.0f, 0.0f },
             Case {
                 "Blinn-Phong", std::make_shared<BlinnPhong77BrdfModel<float>>(), 1.0f, 0.0f } }) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.model->getNormalizedUpperBound(1), c.upper1);
        EXPECT_FLOAT_EQ(c.model->getNormalizedLowerBound(1), c.lower1);
        // The other two rows leave the whole sharpness scale open.
        for (const int row : { 0, 2 }) {
            EXPECT_FLOAT_EQ(c.model->getNormalizedUpperBound(row), 1.0f);
            EXPECT_FLOAT_EQ(c.model->getNormalizedLowerBound(row), 0.0f);
        }
    }
}

TEST(LobeParameters, StartValuesFromSharpnessAndRatio)
{
    float pair[2];
    // The ratio splits the width without moving the mean: 0.3015 * 2 / (1 + 3) = 0.15075 and three
    // times that, 0.45225, average to 0.3015 again.
    GgxAnisotropic().initSpecularLobeParameters(pair, 0.5f, 3.0f);
    EXPECT_FLOAT_EQ(pair[0], 0.3015f * 2 / 4);
    EXPECT_FLOAT_EQ(pair[1], 0.3015f * 2 / 4 * 3);
    float covariance[3];
    // The covariance form starts without a cross term, so the middle entry is 0.
    WardCovariance().initSpecularLobeParameters(covariance, 0.0f, 1.0f);
    EXPECT_EQ(
        std::vector<float>(covariance, covariance + 3), (std::vector<float> { 0.6f, 0, 0.6f }));
    float roughness = 0.0f;
    // A t of 2 lies outside the sharpness scale and runs on to a negative roughness. The start
    // value follows its own line, as 0.7 - 0.699 * 2 would be -0.698.
    CookTorrance().initSpecularLobeParameters(&roughness, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(roughness, -0.55f) << "t is not clamped";
    float exponents[2];
    BlinnPhongNormalizedASBrdfModel<float, 0>().initSpecularLobeParameters(exponents, 1.0f, 5.0f);
    EXPECT_EQ(exponents[0], 14.0f);
    EXPECT_EQ(exponents[1], 14.0f) << "the root form ignores the ratio";

    // Stays at -1 only if the model throws before it writes. The overload without sharpness does
    // work for Gaussians and writes zeros, as the defaults test shows.
    float untouched = -1.0f;
    try {
        GaussianBrdfModel<float, 1>(1, 1, { 0.0f })
            .initSpecularLobeParameters(&untouched, 0.5f, 1.0f);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Not implemented");
    }
    EXPECT_EQ(untouched, -1.0f);
}

TEST(LobeParameters, ScalingClampsToTheFamilyBounds)
{
    // The factor is a gain in sharpness: widths are divided by it, exponents multiplied. The row
    // picks the bounds for the families that look at it.
    struct Case {
        const char* what;
        std::shared_ptr<Model> model;
        std::vector<float> lobe;
        float factor;
        int row;
        std::vector<float> expected;
    };
    // Traced for GGX: 0.5 / 0.5 = 1 is cut to 0.6 and 0.001 / 0.5 = 0.002 raised to 0.003, even in
    // row 1. Ward in row 1 gets the same kind of quotients but ends at 0.35 and 0.095. Cross terms
    // and weights pass through untouched, since neither is a width.
    const Case cases[] = {
        { "GGX ignores the row", std::make_shared<GgxAnisotropic>(), { 0.5f, 0.001f }, 0.5f, 1,
            { 0.6f, 0.003f } },
        { "Ward honours it", std::make_shared<WardPair>(), { 0.5f, 0.01f }, 0.5f, 1,
            { 0.35f, 0.095f } },
        { "Ward keeps the cross term", std::make_shared<WardCovariance>(), { 0.2f, 5.0f, 0.1f },
            2.0f, 0, { 0.1f, 5.0f, 0.05f } },
        { "weights stay", std::make_shared<TwoAnisotropicLobes>(),
            { 0.2f, 0.4f, 0.75f, 0.1f, 2.0f, 0.25f }, 2.0f, 0,
            { 0.1f, 0.2f, 0.75f, 0.05f, 0.6f, 0.25f } },
        { "Cook-Torrance", std::make_shared<CookTorrancePair>(), { 0.2f, 0.0001f }, 0.1f, 2,
            { 0.7f, 0.001f } },
        { "Phong exponents grow unbounded",
            std::make_shared<BlinnPhongNormalizedASBrdfModel<float, 0>>(), { 100.0f, 3.0f },
            1000.0f, 0, { 100000.0f, 3000.0f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> lobe = c.lobe;
        c.model->scaleSpecularLobeParameters(lobe.data(), c.factor, c.row);
        for (std::size_t i = 0; i < lobe.size(); ++i)
            EXPECT_FLOAT_EQ(lobe[i], c.expected[i]) << i;
    }
    float lobe[3] = { 0.1f, 0.2f, 0.3f };
    const GaussianBrdfModel<float, 0> gaussian(1, 3, { 0.0f });
    EXPECT_THROW(gaussian.scaleSpecularLobeParameters(lobe, 2, 0), std::runtime_error);
}

TEST(LobeParameters, AnisotropicPairsInCanonicalForm)
{
    struct Case {
        const char* what;
        std::shared_ptr<Model> model;
        std::vector<float> lobe;
        float rotation;
        std::vector<float> expected;
        float expectedRotation;
    };
    // Canonical means the smaller width first. A pair whose ratio is below about 1.05 becomes its
    // mean, and the rotation drops to 0 because a round lobe has no direction. A swap turns the
    // rotation by a quarter, down from zero or above and up from below zero. With several lobes
    // sharing one rotation, lobe 0 alone decides the swap, and the rotation is reset only when
    // every lobe was averaged.
    const Case cases[] = {
        { "ratio 1.04 is averaged", std::make_shared<GgxAnisotropic>(), { 1.0f, 1.04f }, 0.7f,
            { 1.02f, 1.02f }, 0.0f },
        { "ratio 1.05 stays", std::make_shared<GgxAnisotropic>(), { 1.0f, 1.05f }, 0.7f,
            { 1.0f, 1.05f }, 0.7f },
        { "swap at rotation 0", std::make_shared<WardPair>(), { 0.3f, 0.1f }, 0.0f, { 0.1f, 0.3f },
            -halfPi },
        { "swap at a negative rotation", std::make_shared<WardCovariance>(), { 0.3f, 0.02f, 0.1f },
            -0.3f, { 0.1f, 0.02f, 0.3f }, -0.3f + halfPi },
        { "Cook-Torrance swaps without averaging", std::make_shared<CookTorrancePair>(),
            { 0.2f, 0.199f }, 0.5f, { 0.199f, 0.2f }, 0.5f - halfPi },
        { "lobe 0 averaged, lobe 1 reversed: nothing swapped",
            std::make_shared<TwoAnisotropicLobes>(), { 0.1f, 0.102f, 0.5f, 0.4f, 0.2f, 0.5f }, 0.4f,
            { 0.101f, 0.101f, 0.5f, 0.4f, 0.2f, 0.5f }, 0.4f },
        { "lobe 0 reversed: every lobe swapped", std::make_shared<TwoAnisotropicLobes>(),
            { 0.3f, 0.1f, 0.5f, 0.2f, 0.4f, 0.5f }, 0.4f, { 0.1f, 0.3f, 0.5f, 0.4f, 0.2f, 0.5f },
            0.4f - halfPi },
        { "every lobe averaged", std::make_shared<TwoAnisotropicLobes>(),
            { 0.1f, 0.102f, 0.5f, 0.2f, 0.2f, 0.5f }, 0.4f,
            { 0.101f, 0.101f, 0.5f, 0.2f, 0.2f, 0.5f }, 0.0f },
        { "isotropic GGX", std::make_shared<GgxIsotropic>(), { 0.3f }, 0.4f, { 0.3f }, 0.4f },
        { "anisotropic Blinn-Phong", std::make_shared<BlinnPhongNormalizedASBrdfModel<float, 0>>(),
            { 9.0f, 1.0f }, 0.4f, { 9.0f, 1.0f }, 0.4f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> lobe = c.lobe;
        float rotation = c.rotation;
        c.model->snapToIsotropic(lobe.data(), &rotation);
        for (std::size_t i = 0; i < lobe.size(); ++i)
            EXPECT_FLOAT_EQ(lobe[i], c.expected[i]) << i;
        EXPECT_FLOAT_EQ(rotation, c.expectedRotation);
    }
    float rotation = 0.4f;
    // A null lobe is accepted, and the rotation keeps its value.
    GgxAnisotropic().snapToIsotropic(nullptr, &rotation);
    EXPECT_EQ(rotation, 0.4f);
}

TEST(LobeParameters, WrapperForwardsToItsModel)
{
    // The results equal those of a bare isotropic GGX model, so the wrapper's three numbers have
    // no influence on them.
    const Gaussian2BrdfModelWrapper<float> wrapper(std::make_shared<GgxIsotropic>(), 2, 3, 1);
    const float alpha = 0.2f;
    EXPECT_FLOAT_EQ(wrapper.getLobeWidth(&alpha), alpha * sqrt2);
    EXPECT_FLOAT_EQ(wrapper.lobeParameterFromSharpness(1.0f), 0.003f);
    EXPECT_FLOAT_EQ(wrapper.getNormalizedUpperBound(1), 0.8458961f);
    EXPECT_FLOAT_EQ(defaults(wrapper, 1)[0], 0.3015f);
}

} // namespace
} // namespace MIRAVEL::brdf
