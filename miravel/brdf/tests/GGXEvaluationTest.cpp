/*
 * Checks the GGX reflection models against values worked out by hand, against exact zeros at the
 * edges of their domain, and against reciprocity and energy limits. Some tests construct a model
 * class directly and pass lobe parameters straight to a harness helper. Others loop over tables of
 * descriptions: each row becomes a model through the factory, a material is sized by what that
 * model reports, and the harness samples directions for the two together. The models are only read
 * during evaluation, so the varying state sits in the material.
 */
#include "BrdfTestHarness.h"

#include <miravel/brdf/GGXBrdfModels.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

// The GGX lobes: closed forms, degenerate configurations, and reciprocity and
// energy over the GGX classes the factory makes.

namespace MIRAVEL::brdf {
namespace {

using test::Material;
using test::specular;
using Model = LambertBasedBrdfModel<float>;

using Separable = GGXBrdfModelSmithFSchlick<float, 1, 0>;
using SeparablePair = GGXBrdfModelSmithFSchlick<float, 0, 0>;
using HeightCorrelated = GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 1, 0>;
using HeightCorrelatedPair = GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 0>;
using TwoLobes = GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 2>;

TEST(GGXEvaluation, ClosedFormAlongTheNormal)
{
    const std::vector<float> n { 0.0f, 0.0f, 1.0f };
    // 1 / (4 pi alpha^2) for alpha = 0.5, whatever the masking form.
    EXPECT_FLOAT_EQ(specular(Separable(), { 0.5f }, n, n), 0.31830988f);
    EXPECT_FLOAT_EQ(specular(HeightCorrelated(), { 0.5f }, n, n), 0.31830988f);
    // The widths multiply to 0.5 * 0.5 = 0.25, the same alpha squared as in the isotropic checks.
    // The rotation of 0.7 cannot matter, since the half vector along the normal has no tangential
    // part to rotate.
    EXPECT_FLOAT_EQ(specular(SeparablePair(), { 0.5f, 0.5f }, n, n, 0.7f), 0.31830988f);
    // The parameters are two pairs of width and weight. Both widths are 0.5 and the weights 0.25 +
    // 0.75 add up to 1, so the sum equals the single lobe.
    EXPECT_FLOAT_EQ(specular(TwoLobes(), { 0.5f, 0.25f, 0.5f, 0.75f }, n, n), 0.31830988f);

    // alpha = 1: D = 1/pi for every half vector, so the lobe is
    // G1(c_v) G1(c_l) / (4 pi c_v) with G1(c) = 2c / (c + 1).
    for (const float theta : { 0.2f, 0.6f, 1.1f }) {
        const std::vector<float> l = test::direction(theta, 0.4f);
        const std::vector<float> v = test::direction(0.5f, 2.0f);
        const float g = 2 * l[2] / (l[2] + 1) * 2 * v[2] / (v[2] + 1);
        // Only the view cosine stays in the denominator: the value includes the light cosine,
        // which cancels c_l in G / (4 c_l c_v).
        EXPECT_NEAR(specular(Separable(), { 1.0f }, l, v), g / (4 * test::pi * v[2]), 1e-6f)
            << theta;
    }
}

TEST(GGXEvaluation, DegenerateConfigurationsGiveZero)
{
    const std::vector<float> l = test::direction(0.5f, 0.0f);
    // At 0.4 degree above the horizon the cosine is still positive, about 0.007, so the zero
    // expected for this view comes from a cut-off at a small angle and not from a sign test.
    const std::vector<float> grazingView
        = test::direction(test::pi / 2 - 0.4f * test::pi / 180, 3.0f);
    const std::vector<float> below = test::direction(test::pi / 2 + 0.1f, 1.0f);
    const std::vector<float> v = test::direction(0.3f, 3.0f);
    // Only the first row names the tuple type. The element type of the list is deduced from it,
    // and the other rows are converted to it.
    for (const auto& [what, model, lobe] :
        { std::tuple<const char*, std::shared_ptr<Model>, std::vector<float>> {
              "separable", std::make_shared<Separable>(), { 0.3f } },
            { "height-correlated", std::make_shared<HeightCorrelatedPair>(), { 0.3f, 0.1f } },
            { "two lobes", std::make_shared<TwoLobes>(), { 0.3f, 0.5f, 0.2f, 0.5f } } }) {
        SCOPED_TRACE(what);
        EXPECT_EQ(specular(*model, lobe, l, grazingView), 0.0f) << "view 0.4 degree high";
        EXPECT_EQ(specular(*model, lobe, below, v), 0.0f) << "light below the horizon";
        Material material { lobe };
        // The diffuse part makes this stricter than the check of the lobe alone: a light below the
        // horizon has to switch off the Lambert term as well.
        material.diffuse = 0.5f;
        EXPECT_EQ(test::evaluatePair(*model, material, below.data(), v.data()), 0.0f);
    }

    // alpha = 0: no lobe, the diffuse part alone.
    EXPECT_EQ(specular(Separable(), { 0.0f }, l, v), 0.0f);
    // The closed form 1 / (4 pi alpha^2) has no finite value at alpha = 0, so the lobe has to drop
    // out before it can spoil the sum. What remains is 0.5 * l_z / pi.
    Material mirror { { 0.0f } };
    mirror.diffuse = 0.5f;
    EXPECT_FLOAT_EQ(
        test::evaluatePair(Separable(), mirror, l.data(), v.data()), 0.5f * l[2] * 0.31830987f);

    // Weights of 0 switch lobes off, in the lobe and in the geometry term.
    const std::vector<float> off { 0.3f, 0.0f, 0.2f, 0.0f };
    EXPECT_EQ(specular(TwoLobes(), off, l, v), 0.0f);
    // With both weights 0 the weight sum is 0 too, so the term is checked on its own: it must be
    // exactly 0 and not NaN.
    EXPECT_EQ(TwoLobes().geometryTerm(0.0f, off.data(), l.data(), v.data(), nullptr), 0.0f);
}

// The geometry term is G / (4 c_l c_v), without the distribution. The grazing term is a weight
// that is 0 along the normal and reaches 1 at the horizon, whatever the width.
TEST(GGXEvaluation, GeometryAndGrazingTerms)
{
    const std::vector<float> l = test::direction(1.2f, 0.3f);
    const std::vector<float> n { 0.0f, 0.0f, 1.0f };
    const float alpha = 0.4f;
    // Height-correlated masking is 1 with the view along the normal.
    EXPECT_FLOAT_EQ(
        HeightCorrelated().geometryTerm(0.0f, &alpha, l.data(), n.data(), nullptr), 0.25f / l[2]);
    // Separable: the product of both directions' G1.
    const float a2 = alpha * alpha;
    const float g1 = 2 * l[2] / (l[2] + std::sqrt(l[2] * l[2] * (1 - a2) + a2));
    // The same direction serves as light and view, so both G1 factors are equal and both cosines
    // are l[2], which gives the two squares.
    EXPECT_FLOAT_EQ(Separable().geometryTerm(0.0f, &alpha, l.data(), l.data(), nullptr),
        0.25f * g1 * g1 / (l[2] * l[2]));

    const float rough = 0.5f;
    EXPECT_EQ(Separable().grazingTerm(0.0f, &rough, n.data()), 0.0f);
    const std::vector<float> horizon { 1.0f, 0.0f, 0.0f };
    for (const float a : { 0.01f, 0.2f, 0.5f }) {
        EXPECT_NEAR(Separable().grazingTerm(0.0f, &a, horizon.data()), 1.0f, 1e-5f) << a;
    }
    // A z of 0.5 puts this direction 60 degrees from the normal. For width 0.5 the angle is scaled
    // by 0.75, so the term is (sin 45 / sin 67.5)^2, about 0.586. The divisor is the same sine
    // taken at the horizon, 0.75 * 90 = 67.5 degrees, which is why the term ends at 1 there.
    const std::vector<float> half { std::sqrt(0.75f), 0.0f, 0.5f };
    const float expected
        = std::pow(std::sin(0.75f * std::acos(0.5f)) / std::sin(67.5f * test::pi / 180), 2.0f);
    EXPECT_NEAR(Separable().grazingTerm(0.0f, &rough, half.data()), expected, 1e-6f);
    // An anisotropic lobe as wide as 0.5 along the direction grazes the same way.
    const float pair[] = { 0.5f, 0.05f };
    EXPECT_NEAR(SeparablePair().grazingTerm(0.0f, pair, half.data()), expected, 1e-6f);
}

/// The GGX classes the factory makes, one per description.
struct FactoryCase {
    // Reported through SCOPED_TRACE, so that a failure inside a loop names its row.
    const char* what;
    const wchar_t* fresnelVariant;
    const wchar_t* variant;
    bool anisotropic;
    int lobes;
    const wchar_t* energy; // empty: no energy preservation
};

// Translates the strings of a row through the decode types into a BrdfModelInfo and lets that
// choose the class. Fields not set here keep their defaults.
std::unique_ptr<Model> makeModel(const FactoryCase& c)
{
    BrdfModelInfo info;
    info.modelKind = decode::SpecularVariant(SpecularVariantBase::GGX);
    info.fresnel = true;
    info.fresnelVariant = decode::FresnelVariant(std::wstring(c.fresnelVariant));
    info.variant = decode::BrdfModelVariant(std::wstring(c.variant));
    info.anisotropic = c.anisotropic;
    info.numLobes = c.lobes;
    // The first character decides, so energy has to point to a string and must not be null. The
    // flag and the variant are set together, or both keep their defaults.
    if (*c.energy) {
        info.energyPreserving = true;
        info.specularEnergyPreservationVariant
            = decode::EnergyPreservationVariant(std::wstring(c.energy));
    }
    return info.createModel();
}

/// Unequal widths for anisotropic lobes, so that the rotation matters.
Material materialFor(const Model& model)
{
    Material material;
    // The vector needs its final size first, because the model writes its parameters through a raw
    // pointer. The size depends on the class, so it is asked for and not assumed.
    material.lobe.assign(std::size_t(model.getNumSpecularLobeParameters()), 0.0f);
    model.initSpecularLobeParameters(material.lobe.data(), 0.6f, 2.0f);
    material.rotation = 0.3f;
    material.diffuse = 0.2f;
    return material;
}

const FactoryCase factoryCases[] = {
    { "separable", L"Schlick1994", L"", false, 1, L"" },
    { "separable pair", L"Schlick1994", L"", true, 1, L"" },
    { "normalised pair", L"Schlick1994Normalized", L"", true, 1, L"" },
    { "coloured", L"Schlick1994Colored", L"", false, 1, L"" },
    { "height-correlated", L"Schlick1994", L"Ross2005", false, 1, L"" },
    { "height-correlated pair", L"Schlick1994Normalized", L"Ross2005", true, 1, L"" },
    { "three lobes", L"Schlick1994", L"", false, 3, L"" },
    { "four anisotropic lobes", L"Schlick1994Normalized", L"", true, 4, L"" },
};

/// The energy-preserving classes, reciprocal too.
const FactoryCase energyCases[] = {
    { "tables, coloured, height-correlated", L"Schlick1994Colored", L"Ross2005", false, 1,
        L"TabulatedAlbedos" },
    { "fits, normalised pair", L"Schlick1994Normalized", L"", true, 1, L"Dassault2019" },
    { "Kulla-Conty, coloured pair", L"Schlick1994Colored", L"Ross2005", true, 1,
        L"KullaConty2017" },
    { "Kulla-Conty, separable", L"Schlick1994", L"", false, 1, L"KullaConty2017" },
};

TEST(GGXEvaluation, ReciprocalForEveryClassGroup)
{
    // Both tables run through the same check, so the energy-preserving classes are held to the
    // same symmetry as the plain lobes.
    const auto check = [](const FactoryCase& c) {
        SCOPED_TRACE(c.what);
        const auto model = makeModel(c);
        Material material = materialFor(*model);
        // materialFor does not set the Fresnel value, so each test that needs a certain one sets
        // it afterwards.
        material.fresnel = { 0.3f };
        test::expectReciprocal(*model, material, 10000);
    };
    for (const FactoryCase& c : factoryCases)
        check(c);
    for (const FactoryCase& c : energyCases)
        check(c);
}

TEST(GGXEvaluation, SheenThroughTheChannelEvaluationIsReciprocal)
{
    // The flag changes three things together: false takes Schlick1994 with Lewis1993, true takes
    // Schlick1994Colored with Ross2005 and turns energy preservation on. The sheen settings are
    // the same in both rounds.
    for (const bool energy : { false, true }) {
        SCOPED_TRACE(energy);
        BrdfModelInfo info;
        info.modelKind = decode::SpecularVariant(SpecularVariantBase::GGX);
        info.fresnel = true;
        info.hasSheenModel = true;
        info.sheenModel = decode::SheenVariant(SheenVariantBase::Charlie);
        info.sheenVariant = decode::SheenBrdfModelVariant(SheenBrdfModelVariantBase::Estevez2017);
        info.fresnelVariant = decode::FresnelVariant(
            energy ? FresnelVariantBase::Schlick1994Colored : FresnelVariantBase::Schlick1994);
        info.variant = decode::BrdfModelVariant(
            energy ? BrdfModelVariantBase::Ross2005 : BrdfModelVariantBase::Lewis1993);
        info.energyPreserving = energy;
        const auto model = info.createModel();
        Material material = materialFor(*model);
        material.fresnel = { 0.1f };
        material.sheen = { 0.4f };
        material.sheenColor = 0.8f;
        test::expectReciprocal(*model, material, 10000);
    }
}

TEST(GGXEvaluation, DirectionalAlbedoStaysWithinOne)
{
    for (const FactoryCase& c : factoryCases) {
        SCOPED_TRACE(c.what);
        const auto model = makeModel(c);
        for (const float alpha : { 0.05f, 0.2f, 0.5f, 1.0f }) {
            Material material;
            material.lobe.assign(std::size_t(model->getNumSpecularLobeParameters()), alpha);
            // The fill above wrote alpha into the weight slots too, so three lobes at alpha = 1
            // would weigh 3 in total. An isotropic lobe takes 2 slots with the weight at offset 1,
            // an anisotropic one 3 slots with the weight at offset 2. Three isotropic lobes thus
            // get 1/3 at indices 1, 3 and 5, four anisotropic ones 0.25 at 2, 5, 8 and 11.
            if (c.lobes > 1) // the lobes' weights
                for (int i = 0; i < c.lobes; ++i)
                    material
                        .lobe[std::size_t((c.anisotropic ? 3 : 2) * i + (c.anisotropic ? 2 : 1))]
                        = 1.0f / float(c.lobes);
            for (const float degrees : { 0.0f, 30.0f, 60.0f, 80.0f }) {
                const double albedo = test::mirrorCentredAlbedo(
                    *model, material, degrees * test::pi / 180, 128, 64);
                // The bound leaves half a percent above 1 for the error of the numerical
                // integration.
                EXPECT_LE(albedo, 1.005) << "alpha " << alpha << ", view " << degrees;
            }
        }
    }
}

// Compares two implementations of one lobe, a single class and a composition of distribution,
// geometry and energy parts, so a change to either one has to be matched in the other.
TEST(GGXEvaluation, OnePassAnisotropicLeafMatchesTheComposition)
{
    using OnePassLeaf = GGXBrdfModelSmithFSchlickNormalizedAnisotropic<float, 0>;
    using Composed = GGXBrdfModel<float, MicrofacetTrowbridgeReitz<float>, GeometrySmithGGX<float>,
        0, 1, 0, EnergyPreservationGGXNone<float>, 1>;
    const OnePassLeaf leaf;
    const Composed composed;
    Material material { { 0.15f, 0.45f } };
    material.rotation = 0.8f;
    material.diffuse = 0.3f;
    material.specular = 0.7f;
    material.fresnel = { 0.05f };
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) {
        // Angles up to 1.7 go past pi / 2, about 1.571, so some of the lights lie below the
        // horizon and the two models must agree on the cut-off as well.
        const std::vector<float> l = test::direction(unit(random) * 1.7f, unit(random) * 6.3f);
        const std::vector<float> v = test::direction(unit(random) * 1.6f, unit(random) * 6.3f);
        const float expected = test::evaluatePair(composed, material, l.data(), v.data());
        // The tolerance is absolute up to a value of 1 and relative beyond it: an expected value
        // of 50 allows a difference of 5e-4.
        EXPECT_NEAR(test::evaluatePair(leaf, material, l.data(), v.data()), expected,
            1e-5f * std::max(1.0f, std::abs(expected)))
            << i;
        EXPECT_NEAR(specular(leaf, material.lobe, l, v, material.rotation),
            specular(composed, material.lobe, l, v, material.rotation), 1e-5f)
            << i;
    }
    // A Fresnel value of 0 is tested apart from the comparison, and only for being finite.
    material.fresnel = { 0.0f };
    const std::vector<float> l = test::direction(0.4f, 0.2f);
    const std::vector<float> v = test::direction(0.5f, 2.2f);
    EXPECT_TRUE(std::isfinite(test::evaluatePair(leaf, material, l.data(), v.data())))
        << "F0 = 0 stays finite";
}

TEST(GGXEvaluation, LambertPartIntegratesToTheDiffuseColour)
{
    for (const FactoryCase& c : factoryCases) {
        SCOPED_TRACE(c.what);
        const auto model = makeModel(c);
        // Coloured Fresnel keeps S(c, 0) = (1 - c)^5 of a black specular colour.
        if (model->hasColoredFresnel())
            continue;
        Material material = materialFor(*model);
        material.specular = 0.0f;
        material.diffuse = 0.6f;
        // A Lambert term of 0.6 / pi times the light cosine integrates to 0.6 over the hemisphere
        // from any view. Any remainder of the lobe under a black specular colour would show as a
        // deviation.
        EXPECT_NEAR(test::directionalAlbedo(*model, material, 0.7f, 64, 16), 0.6, 1e-4);
    }
}

// The lobes reflect less than 1 because light scattered more than once between microfacets is not
// counted, and the loss grows with alpha. At alpha = 1 the two masking forms differ by 0.0416,
// about twenty times the tolerance of 0.002, so those rows tell them apart.
TEST(GGXEvaluation, PublishedAlbedosAtSixtyDegrees)
{
    struct Case {
        const char* what;
        std::shared_ptr<Model> model;
        float alpha;
        double albedo;
    };
    const Case cases[] = {
        { "separable, alpha 0.3", std::make_shared<Separable>(), 0.3f, 0.8181 },
        { "height-correlated, alpha 0.3", std::make_shared<HeightCorrelated>(), 0.3f, 0.8217 },
        { "separable, alpha 1", std::make_shared<Separable>(), 1.0f, 0.4091 },
        { "height-correlated, alpha 1", std::make_shared<HeightCorrelated>(), 1.0f, 0.4507 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Material material { { c.alpha } };
        EXPECT_NEAR(test::directionalAlbedo(*c.model, material, test::pi / 3, 512, 256), c.albedo,
            0.005 * c.albedo);
        // Repeating the comparison with this quadrature ties it to known values, which supports
        // the energy test above that relies on it alone.
        EXPECT_NEAR(test::mirrorCentredAlbedo(*c.model, material, test::pi / 3, 256, 128), c.albedo,
            0.005 * c.albedo)
            << "the quadrature around the mirror direction";
    }
}

} // namespace
} // namespace MIRAVEL::brdf
