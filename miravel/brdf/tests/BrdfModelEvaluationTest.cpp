/*
 * Checks how the evaluation functions combine the terms a BRDF model supplies, using a model made
 * of constants so that each expected value can be computed by hand. The local evaluate runs
 * evaluateBrdfModel on three channels with one shared set of directions and colours, and the tests
 * switch the model's flags to choose a branch. The model also records the F0 it was given, which
 * is read after the call. Further tests cover the reflectance and diffuse factor helpers, the
 * model's own batch and prepared evaluation, and the attenuation of transmission.
 */
#include <miravel/brdf/BrdfModelEvaluation.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// The per-channel composition of diffuse, specular, Fresnel, energy
// compensation and sheen, on a model whose terms are fixed numbers.

namespace MIRAVEL::brdf {
namespace {

constexpr float invPi = 0.31830987f;

/// A model whose lobe, compensation and sheen are constants, with a Schlick
/// Fresnel term whose F0 is the value times the first Fresnel parameter. It records the F0 that
/// energyCompensationFactor was given.
class FixedTermsModel final : public LambertBasedBrdfModel<float> {
public:
    static constexpr float lobe = 0.25f;
    static constexpr float diffuseFactor = 0.9f;
    static constexpr float termPerF0 = 0.05f;
    static constexpr float sheenValue = 0.125f;
    static constexpr float sheenAlbedo = 0.4f;

    bool fresnel = false;
    bool coloredFresnel = false;
    bool energyPreservation = false;
    bool sheen = false;
    bool normalizedFresnel = false;
    // Mutable because energyCompensationFactor is const. The start value -1 lies outside the F0
    // values used here, so it stands for no call yet.
    mutable float factorF0 = -1.0f;

    static float schlick(float cosine, float f0)
    {
        // At the cosine 0.8 the power is 0.2^5 = 0.00032, so F0 0.04 gives 0.04 + 0.96 * 0.00032 =
        // 0.0403072. At the cosine 0.5 it is 0.03125 and the result is 0.07.
        return f0 + (1.0f - f0) * std::pow(1.0f - cosine, 5.0f);
    }

    SpecularVariant getModelKind() const override
    {
        return SpecularVariant(SpecularVariantBase::GGX);
    }
    int getNumSpecularLobeParameters() const override { return 1; }
    bool hasFresnel() const override { return fresnel; }
    bool hasColoredFresnel() const override { return coloredFresnel; }
    bool hasEnergyPreservation() const override { return energyPreservation; }
    bool hasSheen() const override { return sheen; }
    bool isFresnelNormalized() const override { return normalizedFresnel; }

    float evaluateSpecular(
        const float*, float, const float*, const float*, const float*, float) const override
    {
        return lobe;
    }
    // The expected values of the tests correspond to the value 1 for a plain Fresnel term and to
    // the channel's colour for a coloured one: the colour 0.2 gives the F0 0.2 * 0.04 = 0.008.
    float applyFresnel(float cosine, float value, const float* parameters) const override
    {
        // Nonlinear in the value, so that one factor per channel and one
        // term per channel differ.
        return schlick(cosine, value * parameters[0]);
    }
    float energyCompensationFactor(float, float, const float*, const float* f0) const override
    {
        factorF0 = f0[0];
        return diffuseFactor;
    }
    float energyCompensationTerm(
        float, float, const float*, const float* f0, float amount) const override
    {
        return termPerF0 * f0[0] * amount;
    }
    float evaluateSheen(
        float& albedo, const float*, const float*, const float*, float, const float*) const override
    {
        // The albedo leaves through the reference and is needed again as an argument of
        // getSheenScale, so the sheen has to be evaluated before the scale.
        albedo = sheenAlbedo;
        return sheenValue;
    }
    float getSheenScale(const float* color, int channels, float albedo) const override
    {
        // The largest channel sets one scale for all of them: 1 - 0.5 * 0.4 = 0.8 for sheenColor.
        // At least one channel is required, because an empty range has no maximum to read.
        return 1.0f - *std::max_element(color, color + channels) * albedo;
    }

    // The composition reads none of these.
    float getSpecularNormalization(const float*) const override { return 1.0f; }
    float evaluateSpecularUnnormalized(
        const float*, float, const float*, const float*, const float*, float) const override
    {
        return 0.0f;
    }
    void restoreParametersFromBoundedOptimization(const float*, float*, float*, int) const override
    {
    }
    float getLobeWidth(const float*) const override { return 0.0f; }
    float lobeParameterFromWidth(float) const override { return 0.0f; }
    using LambertBasedBrdfModel<float>::initSpecularLobeParameters;
    // Overriding one overload hides the base's others of the same name; the using declaration
    // above keeps them callable on this class.
    void initSpecularLobeParameters(float*) const override { }
    void scaleSpecularLobeParameters(float*, float, int) const override { }
    float lobeParameterFromSharpness(float) const override { return 0.0f; }
    float sharpnessFromLobeParameter(float) const override { return 0.0f; }
    float getNormalizedUpperBound(int) const override { return 1.0f; }
    float getNormalizedLowerBound(int) const override { return 0.0f; }
};

// Light and view mirrored about the normal: cosines 0.8 at the normal and
// 0.8 between the view and the half vector (the normal itself).
const float mirroredNormal[3] = { 0.0f, 0.0f, 1.0f };
const float mirroredLight[3] = { 0.0f, 0.6f, 0.8f };
const float mirroredView[3] = { 0.0f, -0.6f, 0.8f };
constexpr float mirroredCosine = 0.8f;
const float diffuseColor[3] = { 0.5f, 0.25f, 0.125f };
const float specularColor[3] = { 0.2f, 0.6f, 1.0f };
const float fresnelParameters[1] = { 0.04f };
const float lobeParameters[1] = { 0.3f };
const float sheenColor[3] = { 0.5f, 0.1f, 0.25f };
const float sheenParameters[1] = { 0.7f };

std::vector<float> evaluate(const FixedTermsModel& model, float amount,
    const float* sheenColorArgument = nullptr, const float* sheenArgument = nullptr)
{
    // Starts at -1, a value no case expects, so a channel left unwritten is noticed.
    std::vector<float> out(3, -1.0f);
    evaluateBrdfModel(model, out.data(), 3, mirroredNormal, 0.0f, diffuseColor, specularColor,
        lobeParameters, fresnelParameters, mirroredLight, mirroredView, amount, sheenColorArgument,
        sheenArgument);
    return out;
}

TEST(BrdfModelEvaluation, ComposesDiffuseSpecularFresnelAndCompensation)
{
    // Lambert diffuse weight: the cosine times 1/pi, about 0.2546. The specular part of the
    // expected values has no cosine beside it, so the result of evaluateSpecular has to be used as
    // it is.
    const float w = mirroredCosine * invPi;
    const float f = FixedTermsModel::schlick(mirroredCosine, 0.04f);
    const float s = FixedTermsModel::lobe;
    const float e = FixedTermsModel::diffuseFactor;

    struct Case {
        const char* what;
        bool fresnel, colored, energy;
        float amount;
        /// The value of channel c.
        std::function<float(int c, float amount)> expected;
    };
    const Case cases[] = {
        { "no Fresnel: the specular colour as it is", false, false, false, 1.0f,
            [=](int c, float) { return diffuseColor[c] * w + s * specularColor[c]; } },
        { "one Fresnel factor on every channel", true, false, false, 1.0f,
            [=](int c, float) { return diffuseColor[c] * w + s * f * specularColor[c]; } },
        // Coloured Fresnel: the channel's colour is the term's F0.
        { "a Fresnel term per channel", true, true, false, 1.0f,
            [=](int c, float) {
                return diffuseColor[c] * w
                    + s * FixedTermsModel::schlick(mirroredCosine, 0.04f * specularColor[c]);
            } },
        { "compensation, w = 1", true, false, true, 1.0f,
            [=](int c, float a) {
                // At the amount 1 the diffuse weight is the full factor 0.9. The compensation term
                // is added without the specular colour, so it is the same 0.05 * 0.04 = 0.002 on
                // each channel.
                return diffuseColor[c] * (e * a + 1.0f - a) * w + s * a * f * specularColor[c]
                    + FixedTermsModel::termPerF0 * 0.04f * a;
            } },
        { "compensation, w = 0.5", true, false, true, 0.5f,
            [=](int c, float a) {
                // At the amount 0.5 the diffuse weight is 0.9 * 0.5 + 1 - 0.5 = 0.95. Channel 0
                // then adds up 0.5 * 0.95 * 0.2546 for diffuse, 0.25 * 0.5 * 0.0403 * 0.2 for
                // specular and 0.001 for compensation, about 0.1230.
                return diffuseColor[c] * (e * a + 1.0f - a) * w + s * a * f * specularColor[c]
                    + FixedTermsModel::termPerF0 * 0.04f * a;
            } },
        { "coloured compensation, w = 0.5: one term per channel's F0", true, true, true, 0.5f,
            [=](int c, float a) {
                // The colour enters through the F0 of both the Fresnel and the compensation term
                // and must not be multiplied on a second time.
                return diffuseColor[c] * (e * a + 1.0f - a) * w
                    + s * a * FixedTermsModel::schlick(mirroredCosine, 0.04f * specularColor[c])
                    + FixedTermsModel::termPerF0 * 0.04f * specularColor[c] * a;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixedTermsModel model;
        model.fresnel = c.fresnel;
        model.coloredFresnel = c.colored;
        model.energyPreservation = c.energy;
        const std::vector<float> out = evaluate(model, c.amount);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(out[channel], c.expected(channel, c.amount), 1e-6f) << channel;
        if (c.energy) {
            EXPECT_FLOAT_EQ(model.factorF0, c.colored ? 1.0f * 0.04f : 0.04f)
                << "coloured: F0 times the largest colour value";
        }
    }
}

TEST(BrdfModelEvaluation, SheenOnlyWithBothSheenArguments)
{
    FixedTermsModel model;
    model.fresnel = true;
    // Compared below with exact equality: a call that leaves the sheen out has to give the very
    // same numbers, not merely close ones.
    const std::vector<float> plain = evaluate(model, 1.0f);
    EXPECT_EQ(evaluate(model, 1.0f, sheenColor, sheenParameters), plain)
        << "a model without sheen ignores the arguments";

    model.sheen = true;
    EXPECT_EQ(evaluate(model, 1.0f, sheenColor, nullptr), plain);
    EXPECT_EQ(evaluate(model, 1.0f, nullptr, sheenParameters), plain);
    const std::vector<float> withSheen = evaluate(model, 1.0f, sheenColor, sheenParameters);
    // The layer below is dimmed by the scale 0.8 and the sheen is added undimmed. Channel 0 gives
    // 0.1293 * 0.8 + 0.125 * 0.5, about 0.1660.
    const float scale = 1.0f - 0.5f * FixedTermsModel::sheenAlbedo;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(
            withSheen[c], plain[c] * scale + FixedTermsModel::sheenValue * sheenColor[c], 1e-6f);
}

TEST(BrdfModelEvaluation, SpecularReflectanceAndDiffuseFactorHelpers)
{
    FixedTermsModel model;
    float out[3];
    computeSpecularReflectance(model, out, 3, 0.5f, specularColor, fresnelParameters);
    EXPECT_EQ(
        std::vector<float>(out, out + 3), std::vector<float>(specularColor, specularColor + 3));

    model.fresnel = true;
    // The factor is 0.07 here, so channel 0 becomes 0.07 * 0.2 = 0.014. With the coloured term
    // further down it is schlick(0.5, 0.008) = 0.039 instead.
    const float f = FixedTermsModel::schlick(0.5f, 0.04f);
    computeSpecularReflectance(model, out, 3, 0.5f, specularColor, fresnelParameters);
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(out[c], f * specularColor[c]);
    model.coloredFresnel = true;
    computeSpecularReflectance(model, out, 3, 0.5f, specularColor, fresnelParameters);
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(out[c], FixedTermsModel::schlick(0.5f, 0.04f * specularColor[c]));

    // The energyPreservation flag is off here, and the helper is still expected to ask the model
    // for its factor. Coloured Fresnel is still on, so the F0 is the largest colour value 1 times
    // 0.04.
    EXPECT_FLOAT_EQ(computeDiffuseEnergyFactor(
                        model, 0.5f, 0.5f, specularColor, 3, lobeParameters, fresnelParameters),
        FixedTermsModel::diffuseFactor);
    EXPECT_FLOAT_EQ(model.factorF0, 0.04f);
    computeDiffuseEnergyFactor(
        model, 0.5f, 0.5f, specularColor, 0, lobeParameters, fresnelParameters);
    EXPECT_EQ(model.factorF0, 0.0f) << "no channels: F0 0";
}

TEST(BrdfModelEvaluation, RootEvaluatePathsUseOneChannelAndScale)
{
    FixedTermsModel model;
    model.fresnel = true;
    model.energyPreservation = true;
    const float lights[6] = { 0.0f, 0.6f, 0.8f, 0.0f, 0.6f, 0.8f };
    const float views[6] = { 0.0f, -0.6f, 0.8f, 0.0f, -0.6f, 0.8f };
    float values[2] = {};
    model.evaluate(mirroredNormal, 0.0f, diffuseColor[0], specularColor[0], lobeParameters,
        fresnelParameters, lights, views, values, 2);
    // The reference uses one channel, the amount 1 and no sheen, and the model's own evaluate has
    // to agree with it. With compensation on it comes to about 0.1186.
    float expected = 0.0f;
    evaluateBrdfModel(model, &expected, 1, mirroredNormal, 0.0f, diffuseColor, specularColor,
        lobeParameters, fresnelParameters, mirroredLight, mirroredView, 1.0f, nullptr, nullptr);
    EXPECT_FLOAT_EQ(values[0], expected);
    EXPECT_FLOAT_EQ(values[1], expected);

    // getEvaluationDataSize counts bytes, so it is divided by the size of a float to get the
    // length of the buffer.
    std::vector<float> data(std::size_t(model.getEvaluationDataSize()) / sizeof(float));
    // The scale 2 goes in with the prepared data and comes back as a factor on the whole result,
    // which evaluatePrepared both returns and leaves in its first argument.
    model.prepareEvaluationData(
        mirroredNormal, 0.0f, 2.0f, mirroredLight, mirroredView, data.data());
    float result = 0.0f;
    EXPECT_FLOAT_EQ(model.evaluatePrepared(result, diffuseColor[0], specularColor[0],
                        lobeParameters, fresnelParameters, data.data()),
        2.0f * expected);
    EXPECT_FLOAT_EQ(result, 2.0f * expected);
}

TEST(BrdfModelEvaluation, TransmissionLosesWhatTheSpecularReflectionKeeps)
{
    const float schlickAtView = FixedTermsModel::schlick(mirroredCosine, 0.04f);
    // The third component is negative, yet the case expects the same loss as for the view above
    // the surface, so only the magnitude of the cosine may count.
    const float below[3] = { 0.0f, 0.6f, -0.8f };
    struct Case {
        const char* title;
        bool fresnel, colored, normalized;
        std::vector<float> transmission;
        const float* viewDirection;
        std::vector<float> expected;
    };
    // Both scales divide by 1 - 0.04, the part that passes at normal incidence, so a view along
    // the normal leaves plain transmission unchanged. Plain gives 0.9596928 / 0.96 = 0.99968. For
    // the normalised form the Fresnel value is multiplied by 0.04 before it is subtracted, which
    // gives about 1.04.
    const float plainScale = (1.0f - schlickAtView) / (1.0f - 0.04f);
    const float normalizedScale = (1.0f - 0.04f * schlickAtView) / (1.0f - 0.04f);
    // The amount 0.5 and the specular colour enter only the coloured row, which has no division by
    // 1 - F0. Its channel 0 is 0.5 * (1 - 0.5 * 0.00832), about 0.4979.
    const Case cases[] = {
        { "no Fresnel", false, false, false, { 0.5f, 0.3f, 0.1f }, mirroredView,
            { 0.5f, 0.3f, 0.1f } },
        { "black", true, false, false, { 0.0f, 0.0f, 0.0f }, mirroredView, { 0.0f, 0.0f, 0.0f } },
        { "plain Schlick", true, false, false, { 0.5f, 0.3f, 0.1f }, mirroredView,
            { 0.5f * plainScale, 0.3f * plainScale, 0.1f * plainScale } },
        { "view below the surface", true, false, false, { 0.5f, 0.3f, 0.1f }, below,
            { 0.5f * plainScale, 0.3f * plainScale, 0.1f * plainScale } },
        { "normalised Schlick", true, false, true, { 0.5f, 0.3f, 0.1f }, mirroredView,
            { 0.5f * normalizedScale, 0.3f * normalizedScale, 0.1f * normalizedScale } },
        { "coloured, weighted by the amount 0.5", true, true, false, { 0.5f, 0.3f, 0.1f },
            mirroredView,
            { 0.5f * (1.0f - 0.5f * FixedTermsModel::schlick(mirroredCosine, 0.2f * 0.04f)),
                0.3f * (1.0f - 0.5f * FixedTermsModel::schlick(mirroredCosine, 0.6f * 0.04f)),
                0.1f * (1.0f - 0.5f * FixedTermsModel::schlick(mirroredCosine, 1.0f * 0.04f)) } },
    };
    for (const Case& c : cases) {
        FixedTermsModel model;
        model.fresnel = c.fresnel;
        model.coloredFresnel = c.colored;
        model.normalizedFresnel = c.normalized;
        std::vector<float> values = c.transmission;
        attenuateTransmission(model, values.data(), 3, specularColor, fresnelParameters,
            mirroredNormal, c.viewDirection, 0.5f);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(values[std::size_t(i)], c.expected[std::size_t(i)], 1e-6f)
                << c.title << ", channel " << i;
    }
}

} // namespace
} // namespace MIRAVEL::brdf
