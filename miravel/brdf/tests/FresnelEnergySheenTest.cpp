/*
 * Checks the reflectance side of the microfacet models: Fresnel terms, the compensation for energy
 * lost to multiple scattering, and the Charlie sheen lobe. Closed forms and table entries are
 * compared with exact numbers. The energy claims are checked by integrating a model over the
 * hemisphere with directionalAlbedo and bounding the result near or below 1. The models hold no
 * state between calls here; the lobe, Fresnel and sheen values travel in a Material or through
 * pointers, and a null pointer has a defined meaning where it is tried.
 */
#include "BrdfTestHarness.h"

#include <miravel/brdf/CookTorranceBrdfModels.h>
#include <miravel/brdf/EnergyCompensation.h>
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Fresnel terms, energy compensation and the Charlie sheen lobe with its
// parameter.

namespace MIRAVEL::brdf {
namespace {

using Model = LambertBasedBrdfModel<float>;
using test::Material;
constexpr float degree = test::pi / 180;

// The full dielectric term reads its parameter as an index of refraction, whereas the Schlick
// variants read it as F0, the reflectance at normal incidence.
TEST(FresnelTerms, DielectricAndSchlick)
{
    const CookTorranceBrdfModelClassic<float, 1, 1> classic;
    struct Case {
        float index, theta, expected;
    };
    // At normal incidence the value is ((n - 1) / (n + 1)) squared: 0.5 / 2.5 gives 0.04 for 1.5,
    // and 1 / 3 gives 0.1111 for 2. The last case is Brewster's angle for 1.5, where the parallel
    // part vanishes and half of the perpendicular 0.1479 remains.
    for (const Case& c : { Case { 1.5f, 0.0f, 0.04f }, Case { 1.33f, 0.0f, 0.0200593f },
             Case { 2.0f, 0.0f, 0.1111111f }, Case { 1.5f, 60 * degree, 0.0891867f },
             Case { 1.5f, 56.3099f * degree, 0.0739645f } }) {
        SCOPED_TRACE(c.index);
        // The 7 would show up in the result if this term used its second argument.
        EXPECT_NEAR(classic.applyFresnel(std::cos(c.theta), 7.0f, &c.index), c.expected, 2e-7f);
    }
    EXPECT_EQ(classic.applyFresnel(0.5f, 1.0f, nullptr), 0.0f) << "no array: index 1";
    // With index 1 the formula alone would give 0, so the 1 comes from a separate rule for grazing
    // cosines.
    EXPECT_EQ(classic.applyFresnel(0.005f, 1.0f, nullptr), 1.0f);

    const CookTorranceBrdfModelFSchlick<float, 1, 1> schlick;
    const float f0 = 0.04f;
    EXPECT_FLOAT_EQ(schlick.applyFresnel(1.0f, 1.0f, &f0), 0.04f);
    EXPECT_FLOAT_EQ(schlick.applyFresnel(0.0f, 1.0f, &f0), 1.0f);
    // Schlick at cosine 0.5 is 0.04 + 0.96 / 32 = 0.07. The normalised form divides this by F0,
    // giving 1.75.
    EXPECT_FLOAT_EQ(schlick.applyFresnel(0.5f, 1.0f, &f0), 0.07f);
    // The extra parentheses keep the commas of the template list from splitting the macro's
    // argument.
    EXPECT_FLOAT_EQ(
        (CookTorranceBrdfModelFSchlickNormalized<float, 1, 1>().applyFresnel(0.5f, 1.0f, &f0)),
        0.07f / 0.04f);
}

// Shows how the template flags change the role of the second argument: a factor on the term in the
// plain and normalised models, a part of F0 in the coloured one.
TEST(FresnelTerms, DefaultTermPerFlags)
{
    const float f0 = 0.25f;
    struct Case {
        const char* what;
        std::shared_ptr<Model> model;
        float cosine, value, expected;
    };
    // With F0 = 0.25 at normal incidence, the plain term gives 2 * 0.25 = 0.5, and normalising
    // cancels F0 and leaves 2. The coloured one uses 0.5 * 0.25 = 0.125 as its F0. Ward at cosine
    // 0 has a Schlick term of 1, so dividing by F0 gives 4.
    const Case cases[] = {
        { "plain at normal incidence", std::make_shared<GGXBrdfModelSmithFSchlick<float, 1, 0>>(),
            1.0f, 2.0f, 0.5f },
        { "normalised at normal incidence",
            std::make_shared<GGXBrdfModelSmithFSchlickNormalizedIsotropic<float, 0>>(), 1.0f, 2.0f,
            2.0f },
        { "coloured: F0 per channel", std::make_shared<GGXBrdfModelSmithFSchlick<float, 1, 1>>(),
            1.0f, 0.5f, 0.125f },
        { "Ward, normalised", std::make_shared<Ward92BrdfModel<float, 0, 1, 1>>(), 0.0f, 1.0f,
            4.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.model->applyFresnel(c.cosine, c.value, &f0), c.expected);
    }
    // Coloured and normalised: the colour is F0, the parameter unused.
    const GGXBrdfModel<float, MicrofacetTrowbridgeReitz<float>, GeometrySmithGGX<float>, 1, 1, 1,
        EnergyPreservationDSPBR10, 1>
        coloredNormalized;
    // Cosine 0.5 with F0 = 0.04 gives 0.07 for three different parameters. The result is not
    // divided by F0 here, which would have made it 1.75.
    for (const float any : { 0.0f, 0.3f, 1.0f })
        EXPECT_FLOAT_EQ(coloredNormalized.applyFresnel(0.5f, 0.04f, &any), 0.07f);
}

// Normalising divides by F0, so a zero would give infinity at cosine 0 and 0 / 0 at cosine 1. A
// floor on the divisor prevents both, in three separate class families.
TEST(FresnelTerms, ZeroF0WithANormalisedTermStaysFinite)
{
    const float zero = 0.0f;
    const GGXBrdfModelSmithFSchlickNormalizedIsotropic<float, 0> ggx;
    const CookTorranceBrdfModelFSchlickNormalized<float, 1, 1> cookTorrance;
    const Ward92BrdfModel<float, 1, 1, 1> ward;
    for (const float cosine : { 0.0f, 0.5f, 1.0f }) {
        EXPECT_TRUE(std::isfinite(ggx.applyFresnel(cosine, 1.0f, &zero))) << cosine;
        EXPECT_TRUE(std::isfinite(cookTorrance.applyFresnel(cosine, 1.0f, &zero))) << cosine;
        EXPECT_TRUE(std::isfinite(ward.applyFresnel(cosine, 1.0f, &zero))) << cosine;
    }
    // Repeats the check through a whole evaluation, where a single non-finite term would spoil the
    // sum.
    Material material { { 0.3f } };
    material.fresnel = { 0.0f };
    const std::vector<float> l = test::direction(0.4f, 0.0f);
    const std::vector<float> v = test::direction(0.6f, 2.0f);
    EXPECT_TRUE(std::isfinite(test::evaluatePair(ggx, material, l.data(), v.data())));
    // Above the floor nothing changes.
    const float f0 = 0.02f;
    // 0.02 is above the floor, so the plain quotient must come out: (0.02 + 0.98 / 32) / 0.02 =
    // 2.53.
    EXPECT_FLOAT_EQ(ggx.applyFresnel(0.5f, 1.0f, &f0), fresnelterm::schlick(0.5f, f0) / f0);
}

// Covers the limits where compensation must vanish, then the table lookup: its grid points, its
// clamping and its interpolation.
TEST(EnergyCompensation, VanishingTermsAndTables)
{
    for (const auto kind : { EnergyCompensation::tables, EnergyCompensation::fits,
             EnergyCompensation::kullaContyFits }) {
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(energy::multipleScattering(kind, 0.5f, 0.7f, 0.4f, 0.3f, 0.0f), 0.0f) << "w = 0";
        EXPECT_GT(energy::multipleScattering(kind, 0.5f, 0.7f, 0.4f, 0.3f, 1.0f), 0.0f);
    }
    // The table kind is not in this list; as the lookup below shows, its average at zero roughness
    // is 0.9998809 and not exactly 1.
    for (const auto kind : { EnergyCompensation::fits, EnergyCompensation::kullaContyFits })
        EXPECT_EQ(energy::multipleScattering(kind, 0.5f, 0.7f, 0.0f, 0.3f, 1.0f), 0.0f)
            << "a mirror loses nothing";
    EXPECT_EQ(energy::diffuseFactor(EnergyCompensation::none, 0.5f, 0.5f, 0.3f, 0.04f), 1.0f);

    // T_avg at its grid points, and clamped inputs.
    EXPECT_FLOAT_EQ(energy::averageLobeEnergy(0.0f), 0.9998809f);
    // The average table has 32 entries over 0 to 1, so 18 / 31 falls on entry 18 and needs no
    // interpolation. An input of 2 is clamped to the last entry.
    EXPECT_FLOAT_EQ(energy::averageLobeEnergy(18.0f / 31), 0.8217689f);
    EXPECT_FLOAT_EQ(energy::averageLobeEnergy(1.0f), 0.4227598f);
    EXPECT_FLOAT_EQ(energy::averageLobeEnergy(2.0f), 0.4227598f);
    EXPECT_FLOAT_EQ(energy::lobeEnergy(-1.0f, 3.0f), energy::lobeEnergy(0.0f, 1.0f));
    // 0.5 / 31 lies halfway between the first two entries, so the result is their mean.
    EXPECT_NEAR(energy::averageLobeEnergy(0.5f / 31), 0.5f * (0.9998809f + 0.9998751f), 1e-7f)
        << "linear between entries";
    // The mirror keeps all its energy, and its albedo is the Schlick term.
    EXPECT_FLOAT_EQ(energy::lobeEnergy(0.0f, 0.4f), 1.0f);
    // At normal incidence the Schlick term equals F0, so a mirror returns the 1 / 15 it was given.
    EXPECT_NEAR(energy::specularAlbedo(1.0f / 15, 0.0f, 1.0f), 1.0f / 15, 1e-6f);
}

/// Energy-preserving GGX with white specular, F0 = 1 and no diffuse keeps
/// the energy that falls on it.
TEST(EnergyCompensation, WhiteFurnace)
{
    // The bounds differ per variant because the fits and the tables approximate the lost energy
    // with different accuracy.
    struct Case {
        const char* what;
        const wchar_t* variant;
        double below, above;
    };
    const Case cases[] = {
        { "Kulla-Conty fits", L"KullaConty2017", 0.98, 1.02 },
        { "tables", L"TabulatedAlbedos", 0.97, 1.03 },
    };
    for (const Case& c : cases) {
        // The model is assembled from a run-time description and created by createModel, so this
        // also covers the path from the variant's name to the matching energy policy.
        BrdfModelInfo info;
        info.modelKind = decode::SpecularVariant(SpecularVariantBase::GGX);
        info.fresnel = true;
        info.fresnelVariant = decode::FresnelVariant(FresnelVariantBase::Schlick1994Colored);
        info.variant = decode::BrdfModelVariant(BrdfModelVariantBase::Ross2005);
        info.energyPreserving = true;
        info.specularEnergyPreservationVariant
            = decode::EnergyPreservationVariant(std::wstring(c.variant));
        const auto model = info.createModel();
        for (const float alpha : { 0.1f, 0.3f, 0.5f, 0.8f, 1.0f })
            for (const float view : { 10.0f, 30.0f, 60.0f, 75.0f }) {
                const Material material { { alpha } };
                const double albedo
                    = test::directionalAlbedo(*model, material, view * degree, 256, 128);
                // The lower bound is the one that needs the compensation: at roughness 1 the
                // average lobe energy in the table is about 0.42, far below 0.97.
                EXPECT_GE(albedo, c.below) << c.what << ", alpha " << alpha << ", view " << view;
                EXPECT_LE(albedo, c.above) << c.what << ", alpha " << alpha << ", view " << view;
            }
    }
}

// Compares the same materials with and without compensation. The policy may add energy to the
// single-scattering lobe but must not take any away or go noticeably beyond 1.
TEST(EnergyCompensation, FittedPolicyLiesBetweenSingleScatteringAndOne)
{
    const EPGGXBrdfModel<float, 1, EnergyPreservationDSPBR10> compensated;
    const GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 1, 1> single;
    for (const float alpha : { 0.3f, 1.0f })
        for (const float view : { 10.0f, 60.0f }) {
            const Material material { { alpha } };
            const double with
                = test::directionalAlbedo(compensated, material, view * degree, 256, 128);
            const double without
                = test::directionalAlbedo(single, material, view * degree, 256, 128);
            // The small slack allows for rounding in the two numerical integrals when the
            // compensation adds almost nothing.
            EXPECT_GE(with, without - 1e-6) << alpha << ", " << view;
            EXPECT_LE(with, 1.01) << alpha << ", " << view;
        }
}

// With a white diffuse part the specular and diffuse shares compete for the same energy, so the
// diffuse has to shrink by what the lobe reflects. No tolerance is given above 1.
TEST(EnergyCompensation, FittedPoliciesKeepWhiteDiffuseWithinOne)
{
    const EPGGXBrdfModel<float, 1, EnergyPreservationDSPBR10> fits;
    const EPGGXBrdfModel<float, 0, EnergyPreservationKullaConty1> kullaConty;
    // The two models have different types, and the casts give the braced list the single element
    // type it needs.
    for (const Model* model :
        { static_cast<const Model*>(&fits), static_cast<const Model*>(&kullaConty) })
        for (const float f0 : { 0.04f, 0.5f })
            for (const float alpha : { 0.1f, 0.5f, 1.0f })
                for (const float view : { 10.0f, 60.0f, 80.0f }) {
                    Material material;
                    // The models may differ in how many lobe parameters they take, so the block is
                    // sized by asking the model.
                    material.lobe.assign(std::size_t(model->getNumSpecularLobeParameters()), alpha);
                    material.fresnel = { f0 };
                    material.diffuse = 1.0f;
                    EXPECT_LE(
                        test::directionalAlbedo(*model, material, view * degree, 256, 128), 1.0)
                        << "F0 " << f0 << ", alpha " << alpha << ", view " << view;
                }
}

// The sheen lobe returns its value and also writes an albedo, which getSheenScale uses to dim the
// layer beneath by the energy the sheen has taken.
TEST(CharlieSheen, LobeAndScale)
{
    const CharlieSheenGGXBrdfModelSmithFSchlick<float, 1, 0> model;
    const float normal[] = { 0.0f, 0.0f, 1.0f };
    const float s = 0.5f;
    const std::vector<float> l = test::direction(0.5f, 0.0f);
    // This direction is 0.005 degrees above the horizon, close enough to be treated as not
    // visible.
    const std::vector<float> grazing = test::direction(90 * degree - 0.005f * degree, 1.0f);
    float albedo = -1.0f;
    // The albedo starts at -1, so a positive value afterwards proves that it was written even
    // though the lobe returned 0. The normal points along z, which makes l[2] the cosine passed
    // in.
    EXPECT_EQ(model.evaluateSheen(albedo, normal, l.data(), grazing.data(), l[2], &s), 0.0f);
    EXPECT_GT(albedo, 0.0f) << "written before the horizon test";
    const std::vector<float> v = test::direction(0.7f, 2.0f);
    EXPECT_GT(model.evaluateSheen(albedo, normal, l.data(), v.data(), l[2], &s), 0.0f);

    const float bright[] = { 0.2f, 1.7f, 0.5f };
    // The scale is 1 minus the largest sheen channel times the albedo. The 1.7 is clamped to 1,
    // giving 1 - 0.4 = 0.6. With a count of 1 just the 0.2 is read, giving 0.92, and with no
    // channels the scale is 1.
    EXPECT_FLOAT_EQ(model.getSheenScale(bright, 3, 0.4f), 0.6f) << "the maximum clamped to 1";
    EXPECT_FLOAT_EQ(model.getSheenScale(bright, 1, 0.4f), 1.0f - 0.2f * 0.4f);
    EXPECT_FLOAT_EQ(model.getSheenScale(bright, 0, 0.4f), 1.0f);

    // The sheen leaves keep their energy within 1 with a white sheen.
    Material material { { 0.5f } };
    // The specular colour is switched off so that it cannot hide energy added by the sheen.
    material.specular = 0.0f;
    material.sheen = { 0.3f };
    for (const float view : { 0.0f, 45.0f, 80.0f })
        EXPECT_LE(test::directionalAlbedo(model, material, view * degree, 256, 128), 1.01) << view;
}

// Follows the sheen parameter from its start value through the optimiser's variable and back, then
// through the weight and the penalty used while fitting.
TEST(CharlieSheen, ParameterRangeAndVariable)
{
    const CharlieSheenEPGGXBrdfModel<float, 1, 0, EnergyPreservationKullaConty1> model;
    EXPECT_EQ(model.getSheenLobeParameterMin(), 0.07f);
    EXPECT_EQ(model.getSheenLobeParameterMax(), 1.0f);
    float s = 0.0f;
    struct Start {
        float value, stored;
    };
    // A start value outside 0.07 to 1 is stored as the nearer bound; without a value the start is
    // 0.1.
    for (const Start& c : { Start { 0.02f, 0.07f }, Start { 1.5f, 1.0f }, Start { 0.5f, 0.5f } }) {
        model.initSheenLobeParameters(&s, c.value);
        EXPECT_EQ(s, c.stored) << c.value;
    }
    model.initSheenLobeParameters(&s);
    EXPECT_EQ(s, 0.1f);

    s = 0.5f;
    float variable = -1.0f;
    model.prepareSheenLobeParametersForBoundedOptimization(&s, &variable);
    // The figures match a variable of 0.1 / s: 0.1 / 0.5 = 0.2. It falls as s rises, so the upper
    // limit of the variable belongs to the lower limit of s.
    EXPECT_FLOAT_EQ(variable, 0.2f);
    model.prepareSheenLobeParametersForBoundedOptimization(nullptr, &variable);
    EXPECT_FLOAT_EQ(variable, 0.2f) << "a null block leaves the variable";
    struct Restore {
        float variable, stored;
    };
    // 5 would give 0.02 and is held at 0.07; 0.05 would give 2 and is held at 1. The variable
    // itself has to be limited before the division, since 0.1 / -infinity is zero and would
    // otherwise end at 0.07 instead of 1.
    for (const Restore& c : { Restore { 0.2f, 0.5f }, Restore { 5.0f, 0.07f },
             Restore { 0.05f, 1.0f }, Restore { -INFINITY, 1.0f }, Restore { INFINITY, 0.07f } }) {
        model.restoreSheenLobeParametersFromBoundedOptimization(&c.variable, &s);
        EXPECT_FLOAT_EQ(s, c.stored) << c.variable;
    }

    struct Weight {
        float s, expected;
    };
    // Inside the range the weight is 1 + 0.001 * (1 - s) / 0.93, where 0.93 is the width 1 - 0.07.
    // That would give 1 at s = 1, but 1.25 is expected, so the upper end is a separate case.
    for (const Weight& c : { Weight { 1.0f, 1.25f }, Weight { 0.07f, 1.001f },
             Weight { 0.9f, 1.0f + 0.001f * 0.1f / 0.93f } })
        EXPECT_FLOAT_EQ(model.sheenRegularizationWeight(&c.s), c.expected) << c.s;

    const float minimum = 0.2f;
    const float below = 0.05f;
    // A minimum of 0.2 for s limits the variable to 0.1 / 0.2 = 0.5, so 0.5 is still free of
    // penalty and 0.6 is not.
    for (const float inside : { 0.1f, 0.3f, 0.5f })
        EXPECT_EQ(model.sheenBoundPenalty(&inside, &minimum), 0.0f) << inside;
    const float outside = 0.6f;
    EXPECT_GT(model.sheenBoundPenalty(&outside, &minimum), 0.0f);
    const float wide = 1.4f;
    // The largest variable for s = 0.07 is about 1.43, so 1.4 is inside the full range, and a null
    // minimum leaves that range in force.
    EXPECT_EQ(model.sheenBoundPenalty(&wide, &below), 0.0f) << "a minimum below 0.07 is ignored";
    EXPECT_EQ(model.sheenBoundPenalty(&wide, nullptr), 0.0f);

    // Without sheen: the root's answers.
    const GGXBrdfModelSmithFSchlick<float, 1, 0> plain;
    // A model without sheen answers queries with neutral values, a weight of 1 and a penalty of 0,
    // so fitting code can call them regardless. Starting a sheen parameter has no neutral answer
    // and throws.
    EXPECT_EQ(plain.getSheenLobeParameterMin(), -1.0f);
    EXPECT_EQ(plain.sheenRegularizationWeight(&s), 1.0f);
    EXPECT_EQ(plain.sheenBoundPenalty(&outside, nullptr), 0.0f);
    EXPECT_THROW(plain.initSheenLobeParameters(&s), std::runtime_error);
}

} // namespace
} // namespace MIRAVEL::brdf
