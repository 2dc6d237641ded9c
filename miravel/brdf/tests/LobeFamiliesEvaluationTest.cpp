/*
 * Tests five families of reflection lobes, first each by itself and then together through shared
 * tables. The family tests compare single evaluations with closed forms, or with a second
 * parameterisation that has to give the same lobe. The table tests build each model through a
 * stored maker function, give it a material with parameters in its own layout, and let the harness
 * check reciprocity, the energy bound and the diffuse integral. The Gaussian lobes have their
 * reference formula here, in a helper that the expected values divide by.
 */
#include "BrdfTestHarness.h"

#include <miravel/brdf/CookTorranceBrdfModels.h>
#include <miravel/brdf/GaussianBrdfModels.h>
#include <miravel/brdf/PhongBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// The Ward, Phong, Blinn-Phong, Cook-Torrance and Gaussian lobes: closed
// forms, the cases their formulas single out, and reciprocity and energy
// through the common harness.

namespace MIRAVEL::brdf {
namespace {

using test::Material;
using test::specular;
using Model = LambertBasedBrdfModel<float>;

/// Random pairs over the upper hemisphere.
std::vector<std::pair<std::vector<float>, std::vector<float>>> upperHemispherePairs(int count)
{
    // The generator is local and has a fixed seed, so each call starts the same sequence again and
    // repeated calls in a loop test the same pairs.
    std::mt19937 random(11);
    // Drawing the cosine evenly spreads the directions evenly over the hemisphere's area. The
    // lower bound of 0.05 keeps them within about 87 degrees of the normal, away from divisions by
    // a vanishing cosine.
    std::uniform_real_distribution<float> cosine(0.05f, 1.0f);
    std::uniform_real_distribution<float> azimuth(0.0f, 2.0f * test::pi);
    std::vector<std::pair<std::vector<float>, std::vector<float>>> pairs;
    for (int i = 0; i < count; ++i) {
        auto l = test::direction(std::acos(cosine(random)), azimuth(random));
        auto v = test::direction(std::acos(cosine(random)), azimuth(random));
        pairs.emplace_back(std::move(l), std::move(v));
    }
    return pairs;
}

// A row of the shared tables. The maker gives a new model for each use, and the lobe values must
// follow the parameter layout of that model.
struct FamilyCase {
    const char* what;
    std::function<std::unique_ptr<Model>()> make;
    std::vector<float> lobe;
};

// Wraps the construction of one model type, so that tables can hold different types behind one
// signature. The type must derive from Model and have a default constructor.
template <typename M> std::function<std::unique_ptr<Model>()> modelMaker()
{
    return [] { return std::make_unique<M>(); };
}

// --- Ward ----------------------------------------------------------------------------------------

TEST(WardEvaluation, ClosedFormAlongTheNormal)
{
    // E = 1 and W = |2n|^2 c_l / 2^4 = 0.25, so 0.25 / (pi alpha^2).
    const WardBalanced10BrdfModel<float, 0, 0, 1> balanced;
    EXPECT_NEAR(specular(balanced, { 0.2f }, { 0, 0, 1 }, { 0, 0, 1 }), 1.9894368f, 1e-5f);
    // Ward92's factor is 0.25 sqrt(c_l / n.v) = 0.25 there as well.
    const Ward92BrdfModel<float, 1, 0, 1> pair;
    // The widths multiply to 0.1 * 0.4 = 0.04, the square of the 0.2 used above, so the value is
    // again about 1.989. The rotation has no effect along the normal.
    EXPECT_NEAR(specular(pair, { 0.1f, 0.4f }, { 0, 0, 1 }, { 0, 0, 1 }, 0.7f),
        0.25f / (test::pi * 0.04f), 1e-4f);
    // The closed form divides by alpha squared, so a width of 0 has to be caught and give exactly
    // 0.
    EXPECT_EQ(specular(balanced, { 0.0f }, { 0, 0, 1 }, { 0, 0, 1 }), 0.0f);
}

TEST(WardEvaluation, EqualWidthPairEqualsTheIsotropicLobe)
{
    const WardDuer06BrdfModel<float, 0, 0, 1> isotropic;
    const WardDuer06BrdfModel<float, 1, 0, 1> pair;
    for (const auto& [l, v] : upperHemispherePairs(200)) {
        const float expected = specular(isotropic, { 0.3f }, l, v);
        // With equal widths the lobe is round, so the rotation of 1.1 must not show. The small
        // constant in the tolerance covers values close to 0, where a relative bound alone would
        // be too tight.
        EXPECT_NEAR(specular(pair, { 0.3f, 0.3f }, l, v, 1.1f), expected, 1e-5f * expected + 1e-7f);
    }
}

// The covariance form drops its cross term for equal widths and for a
// variance ratio above 10, and clamps its widths to [0.003, 0.6].
TEST(WardEvaluation, CovarianceFormBoundsItsParameters)
{
    const Ward92BrdfModel<float, 2, 0, 1> covariance;
    const Ward92BrdfModel<float, 1, 0, 1> pair;
    // A lobe is a width, a cross term and a second width; same holds what it should reduce to. Row
    // one has equal widths. Row two has a variance ratio of 0.25 / 0.01 = 25, above 10. Row three
    // is clamped at both ends, 0.9 to 0.6 and 0.001 to 0.003.
    const struct {
        std::vector<float> lobe, same;
    } cases[] = {
        { { 0.3f, 0.05f, 0.3f }, { 0.3f, 0.0f, 0.3f } },
        { { 0.1f, 0.04f, 0.5f }, { 0.1f, 0.0f, 0.5f } },
        { { 0.9f, 0.0f, 0.001f }, { 0.6f, 0.0f, 0.003f } },
    };
    for (const auto& c : cases)
        for (const auto& [l, v] : upperHemispherePairs(50)) {
            const float expected = specular(covariance, c.same, l, v, 0.4f);
            // The tolerance is purely relative, so where the expected value is 0 the two results
            // must be equal.
            EXPECT_NEAR(specular(covariance, c.lobe, l, v, 0.4f), expected, 1e-5f * expected);
        }
    // Without a cross term the covariance form is the width pair.
    for (const auto& [l, v] : upperHemispherePairs(50)) {
        // The widths 0.2 and 0.45 lie inside the clamping range and their variance ratio is about
        // 5, so none of the bounds above comes into play.
        const float expected = specular(pair, { 0.2f, 0.45f }, l, v, 0.4f);
        EXPECT_NEAR(specular(covariance, { 0.2f, 0.0f, 0.45f }, l, v, 0.4f), expected,
            1e-4f * expected + 1e-7f);
    }
}

TEST(WardEvaluation, GrazingViewsAndLightsBelowTheHorizon)
{
    const Ward92BrdfModel<float, 0, 0, 1> ward92;
    // The view lies exactly on the horizon, where sqrt(c_l / n.v) would divide by 0. The geometry
    // term checked further down keeps the view cosine at 0.1 or more.
    EXPECT_TRUE(std::isfinite(specular(ward92, { 0.3f }, { 0, 0, 1 }, { 1, 0, 0 })));
    // Duer06's factor holds no light cosine.
    const WardDuer06BrdfModel<float, 0, 0, 1> duer;
    const float below = 10.0f * test::pi / 180.0f;
    // The light is 10 degrees below the horizon, but the view is close to the normal, so the half
    // vector still points upwards and the lobe stays positive.
    EXPECT_GT(specular(duer, { 0.5f }, { std::cos(below), 0.0f, -std::sin(below) },
                  test::direction(0.05f, test::pi)),
        0.0f);
}

// The balanced factor 0.25 / (h_z^4 (v.h)^2) equals |l + v|^2 / (n.(l + v))^4.
TEST(WardEvaluation, GeometryTermsInTheLocalFrame)
{
    // Write H for l + v. For unit vectors v.h is |H| / 2, and h_z is H_z / |H|, so 0.25 / (h_z^4
    // (v.h)^2) becomes |H|^2 / H_z^4. Along the normal |H| = H_z = 2, which gives 4 / 16 = 0.25.
    const WardBalanced10BrdfModel<float, 0, 0, 1> balanced;
    const Ward92BrdfModel<float, 0, 0, 1> ward92;
    for (const auto& [l, v] : upperHemispherePairs(100)) {
        const float H[3] = { l[0] + v[0], l[1] + v[1], l[2] + v[2] };
        const float length = std::sqrt(H[0] * H[0] + H[1] * H[1] + H[2] * H[2]);
        const float h[3] = { H[0] / length, H[1] / length, H[2] / length };
        const float expected = length * length / std::pow(H[2], 4.0f);
        // The lobe parameters are passed as null: neither geometry term depends on the widths.
        EXPECT_NEAR(balanced.geometryTerm(0.0f, nullptr, l.data(), v.data(), h), expected,
            1e-4f * expected);
        // The pairs have cosines down to 0.05, so the floor of 0.1 on the view cosine can take
        // effect. For l_z = 0.4 and v_z = 0.05 the term is 0.25 / sqrt(0.04) = 1.25.
        EXPECT_NEAR(ward92.geometryTerm(0.0f, nullptr, l.data(), v.data(), h),
            0.25f / std::sqrt(l[2] * std::max(v[2], 0.1f)), 1e-6f);
    }
}

// --- Cook-Torrance
// ---------------------------------------------------------------------------------

TEST(CookTorranceEvaluation, ClosedFormsAndTheHorizon)
{
    const CookTorranceBrdfModelFSchlick<float, 1, 1> model;
    // D = 1/m^2, G = 1, c_v = 1: 1 / (pi m^2).
    EXPECT_NEAR(specular(model, { 0.3f }, { 0, 0, 1 }, { 0, 0, 1 }), 3.5367765f, 1e-5f);
    const float above = (90.0f - 0.4f) * test::pi / 180.0f;
    // The view is 0.4 degree above the horizon, where the model gives exactly 0 even with the
    // light along the normal.
    EXPECT_EQ(specular(model, { 0.3f }, { 0, 0, 1 }, test::direction(above, 0.0f)), 0.0f);
    EXPECT_EQ(model.getSpecularNormalization(nullptr), 1.0f);
}

TEST(CookTorranceEvaluation, AnisotropicFormsSayTheyAreMissing)
{
    const CookTorranceBrdfModelClassic<float, 1, 0> model;
    // Equal widths describe a round lobe, yet the call still has to throw: the form of the model
    // decides, not the values.
    const float lobe[2] = { 0.3f, 0.3f };
    try {
        model.evaluateSpecular(test::up, 0.0f, lobe, test::up, test::up, 1.0f);
        // Without this line a call that returns normally would pass the test. The text of the
        // exception is compared in full, so rewording it means changing this test as well.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Anisotropic CookTorrance not implemented yet!");
    }
}

// --- Phong and Blinn-Phong
// -------------------------------------------------------------------------

TEST(PhongEvaluation, ExponentsAndNormalisations)
{
    const Phong75BrdfModel<float> phong75;
    const std::vector<float> v = test::direction(0.4f, 0.0f);
    // p = 0: L = 1 wherever v.r > 0.
    EXPECT_FLOAT_EQ(
        phong75.evaluateSpecularUnnormalized(test::up, 0.0f, std::vector<float> { 0.0f }.data(),
            test::direction(0.9f, test::pi).data(), v.data(), 0.6f),
        1.0f);
    // Light and view share one direction 0.9 from the normal, so the mirrored light is 1.8 away
    // from the view, more than pi / 2. The cosine is negative and the lobe must be 0, although an
    // exponent of 0 would turn any positive cosine into 1.
    EXPECT_EQ(
        phong75.evaluateSpecularUnnormalized(test::up, 0.0f, std::vector<float> { 0.0f }.data(),
            test::direction(0.9f, 0.0f).data(), test::direction(0.9f, 0.0f).data(), 0.6f),
        0.0f);
    const float p0 = 0.0f;
    EXPECT_FLOAT_EQ(PhongNormalizedBrdfModel<float>().getSpecularNormalization(&p0), 0.31830987f);

    const BlinnPhong77BrdfModel<float> blinn;
    const float p = 12.0f;
    const auto l = test::direction(0.5f, 2.0f);
    // Exact equality is asked for: this model must take the same path with null in place of the
    // additional parameters.
    EXPECT_EQ(
        blinn.evaluateSpecularFromParameters(test::up, 0.0f, &p, nullptr, l.data(), v.data(), l[2]),
        blinn.evaluateSpecular(test::up, 0.0f, &p, l.data(), v.data(), l[2]));
}

TEST(PhongEvaluation, EqualExponentsOfTheAnisotropicFormMatchTheIsotropicOne)
{
    const BlinnPhongNormalizedASBrdfModel<float, 1> isotropic;
    const BlinnPhongNormalizedASBrdfModel<float, 0> pair;
    for (const auto& [l, v] : upperHemispherePairs(200)) {
        const float expected = specular(isotropic, { 5.0f }, l, v);
        EXPECT_NEAR(specular(pair, { 5.0f, 5.0f }, l, v), expected, 1e-4f * expected + 1e-7f);
    }
}

// --- the families through the harness
// --------------------------------------------------------------

const FamilyCase reciprocalCases[] = {
    { "Ward92", modelMaker<Ward92BrdfModel<float, 0, 1, 0>>(), { 0.25f } },
    { "WardDuer06 pair", modelMaker<WardDuer06BrdfModel<float, 1, 1, 1>>(), { 0.15f, 0.4f } },
    { "WardBalanced10", modelMaker<WardBalanced10BrdfModel<float, 0, 0, 1>>(), { 0.3f } },
    { "WardBalanced10 pair", modelMaker<WardBalanced10BrdfModel<float, 1, 1, 1>>(),
        { 0.2f, 0.35f } },
    { "WardBalanced10 covariance", modelMaker<WardBalanced10BrdfModel<float, 2, 1, 0>>(),
        { 0.2f, 0.02f, 0.3f } },
    { "Cook-Torrance", modelMaker<CookTorranceBrdfModelClassic<float, 1, 1>>(), { 0.3f } },
    { "Cook-Torrance Schlick", modelMaker<CookTorranceBrdfModelFSchlickNormalized<float, 1, 1>>(),
        { 0.2f } },
    { "PhongCosineLobe93", modelMaker<PhongCosineLobe93BrdfModel<float>>(), { 3.0f } },
    { "BlinnPhongCosineLobeLike", modelMaker<BlinnPhongCosineLobeLikeBrdfModel<float>>(),
        { 4.0f } },
};

TEST(LobeFamilies, Reciprocal)
{
    for (const FamilyCase& c : reciprocalCases) {
        SCOPED_TRACE(c.what);
        // The lobe values come from the row, one for an isotropic lobe, two for a pair and three
        // for the covariance form. The other material values are shared by all rows.
        const auto model = c.make();
        Material material;
        material.lobe = c.lobe;
        material.fresnel = { 0.3f };
        material.diffuse = 0.2f;
        material.rotation = 0.6f;
        test::expectReciprocal(*model, material, 10000, 1e-4f, 0.1f);
    }
}

TEST(LobeFamilies, DirectionalAlbedoStaysWithinOne)
{
    // Each entry of parameters is used alone as the single lobe parameter: a width for the Ward
    // models, an exponent for the Phong and Blinn-Phong ones.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Model>()> make;
        std::vector<float> parameters;
    };
    const Case cases[] = {
        { "WardBalanced10", modelMaker<WardBalanced10BrdfModel<float, 0, 0, 1>>(),
            { 0.05f, 0.2f, 0.4f, 0.6f } },
        { "Ward92", modelMaker<Ward92BrdfModel<float, 0, 0, 1>>(), { 0.05f, 0.2f, 0.4f, 0.6f } },
        { "PhongNormalized", modelMaker<PhongNormalizedBrdfModel<float>>(),
            { 0.0f, 2.0f, 4.0f, 6.0f } },
        { "PhongCosineLobe93", modelMaker<PhongCosineLobe93BrdfModel<float>>(),
            { 0.0f, 2.0f, 4.0f, 6.0f } },
        { "BlinnPhongNormalized", modelMaker<BlinnPhongNormalizedBrdfModel<float>>(),
            { 0.0f, 2.0f, 4.0f, 6.0f } },
        { "BlinnPhongCosineLobeLike", modelMaker<BlinnPhongCosineLobeLikeBrdfModel<float>>(),
            { 0.0f, 2.0f, 4.0f, 6.0f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = c.make();
        for (const float parameter : c.parameters)
            for (const float degrees : { 0.0f, 30.0f, 60.0f, 80.0f }) {
                Material material;
                material.lobe = { parameter };
                // The quadrature is centred on the mirror direction, so that a lobe as narrow as
                // 0.05 gets enough samples from a fairly coarse grid.
                const double albedo = test::mirrorCentredAlbedo(
                    *model, material, degrees * test::pi / 180, 128, 64);
                EXPECT_LE(albedo, 1.005) << "parameter " << parameter << ", view " << degrees;
            }
    }
}

TEST(LobeFamilies, LambertPartIntegratesToTheDiffuseColour)
{
    const FamilyCase cases[] = {
        { "Ward", modelMaker<WardVRayBrdfModel<float, 2, 1, 0>>(), { 0.2f, 0.0f, 0.3f } },
        { "Cook-Torrance", modelMaker<CookTorranceBrdfModelClassic<float, 1, 1>>(), { 0.3f } },
        { "Phong", modelMaker<Phong75BrdfModel<float>>(), { 8.0f } },
        { "Blinn-Phong", modelMaker<BlinnPhongNormalizedASBrdfModel<float, 0>>(), { 3.0f, 5.0f } },
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = c.make();
        Material material;
        material.lobe = c.lobe;
        // The same value goes to all families. Under a black specular colour it must not influence
        // the expected 0.6.
        material.fresnel = { 1.5f };
        material.specular = 0.0f;
        material.diffuse = 0.6f;
        EXPECT_NEAR(test::directionalAlbedo(*model, material, 0.7f, 64, 16), 0.6, 1e-4);
    }
    // Built outside the table because its constructor takes arguments: lobes per block, parameters
    // per lobe and the tabulated view angles.
    const GaussianBrdfModel<float, 1> gaussian(1, 4, { 0.5f });
    Material material;
    material.lobe = { 0.0f, 0.0f, 0.3f, 1.0f };
    material.specular = 0.0f;
    material.diffuse = 0.6f;
    EXPECT_NEAR(test::directionalAlbedo(gaussian, material, 0.7f, 64, 16), 0.6, 1e-4);
}

// --- Gaussian lobes
// --------------------------------------------------------------------------------

float gaussianDenominator(float sigma)
{
    // The constant term is 1 / (2 pi), so the difference returned below goes to about 0 with
    // sigma, and sigma has to be positive for the divisions in the tests. For a small sigma the
    // result is close to 2 pi sigma^2; for sigma = 1 it is about 3.932.
    const float polynomial = 0.099737905f * std::pow(sigma, 4.0f)
        + 0.007946787f * std::pow(sigma, 3.0f) + 0.15842627f * sigma * sigma + 9.700369e-6f * sigma
        + 0.15915492f;
    return 6.2831855f - 1.0f / polynomial;
}

float gaussianValue(const Model& model, const std::vector<float>& lobe, const std::vector<float>& l,
    const std::vector<float>& v)
{
    return model.evaluateSpecularUnnormalized(
        test::up, 0.0f, lobe.data(), l.data(), v.data(), l[2]);
}

TEST(GaussianEvaluation, LobeAroundTheMirrorDirection)
{
    const GaussianBrdfModel<float, 1> model(1, 4, { 0.7f });
    // The parameters are two offsets from the mirror direction, then sigma, then the amplitude.
    // With no offset, sigma 1 and amplitude 2 the peak is 2 / 3.932, about 0.509, at both view
    // angles.
    const std::vector<float> lobe { 0.0f, 0.0f, 1.0f, 2.0f };
    for (const float viewTheta : { 0.2f, 0.9f }) {
        const auto v = test::direction(viewTheta, 0.5f);
        const auto mirror = test::direction(viewTheta, 0.5f + test::pi);
        EXPECT_NEAR(gaussianValue(model, lobe, mirror, v), 2.0f / gaussianDenominator(1.0f), 1e-5f);
        // The light is tilted 0.3 away from the mirror direction in the plane of incidence, so
        // with sigma = 1 the peak falls by exp(-0.3^2 / 2) = exp(-0.045). The larger angle, 1.2,
        // is still above the horizon.
        const auto l = test::direction(viewTheta + 0.3f, 0.5f + test::pi);
        EXPECT_NEAR(gaussianValue(model, lobe, l, v),
            2.0f * std::exp(-0.045f) / gaussianDenominator(1.0f), 1e-4f);
    }
}

// x = 1.5 folds to -0.5 with z negated: the lobe points below the mirror
// direction's plane, so g = 0 and t = (pi / 2) / sigma.
TEST(GaussianEvaluation, DirectionsPastTheRimAreFolded)
{
    const GaussianBrdfModel<float, 1> model(1, 4, { 0.7f });
    const auto v = test::direction(0.4f, 0.0f);
    const auto mirror = test::direction(0.4f, test::pi);
    const float sigma = 0.8f;
    // With sigma = 0.8 this is about 1.963, so the lobe has fallen to roughly 0.146 of its peak.
    const float t = test::pi / 2 / sigma;
    EXPECT_NEAR(gaussianValue(model, { 1.5f, 0.0f, sigma, 1.0f }, mirror, v),
        std::exp(-t * t / 2) / gaussianDenominator(sigma), 1e-5f);
}

TEST(GaussianEvaluation, BlocksAreBlendedBetweenTabulatedViewAngles)
{
    // Two lobes per block, five parameters each (the fifth is not read).
    const GaussianBrdfModel<float, 1> model(2, 5, { 0.2f, 0.6f });
    // Each row is one block, the first for view angle 0.2 and the second for 0.6, so the vector
    // holds 2 * 2 * 5 = 20 values. The amplitudes are 1 and 3. The 9 in the unread slot would
    // disturb the results if the stride were wrong.
    const std::vector<float> lobe { 0, 0, 0.5f, 1.0f, 9, /**/ 0, 0, 0.5f, 1.0f, 9, //
        0, 0, 0.5f, 3.0f, 9, /**/ 0, 0, 0.5f, 3.0f, 9 };
    const float peak = 1.0f / gaussianDenominator(0.5f);
    // The light is always the mirror direction of the view, so this reads the peak and only the
    // blending can change it.
    const auto at = [&](float theta) {
        return gaussianValue(
            model, lobe, test::direction(theta, test::pi), test::direction(theta, 0.0f));
    };
    // A view at 0.4 is halfway between 0.2 and 0.6, so the amplitude is (1 + 3) / 2 = 2 for each
    // of the two lobes.
    EXPECT_NEAR(at(0.4f), 2.0f * 2.0f * peak, 1e-4f);
    // Outside the tabulated angles nothing is extrapolated: 0.05 takes the first block as it is,
    // and 1.2 below takes the last.
    EXPECT_NEAR(at(0.05f), 2.0f * 1.0f * peak, 1e-4f);
    EXPECT_NEAR(at(1.2f), 2.0f * 3.0f * peak, 1e-4f);
    // An angle list out of order holds no interval for the view.
    const GaussianBrdfModel<float, 1> unordered(2, 5, { 0.3f, 0.1f });
    // The view at 0.5 is beyond both angles, yet the last block is not used as it was for 1.2. The
    // angles therefore have to be given in ascending order.
    EXPECT_EQ(gaussianValue(
                  unordered, lobe, test::direction(0.5f, test::pi), test::direction(0.5f, 0.0f)),
        0.0f);
}

} // namespace
} // namespace MIRAVEL::brdf
