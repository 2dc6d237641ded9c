/*
 * Compares the two cached evaluation paths with the ordinary evaluate call. Both work in two
 * steps: a prepare call stores what depends on normal, rotation, scale, light and view in a
 * caller-owned buffer, and later calls read it with changing material parameters. The plain path
 * returns the finished value, while the component path returns diffuse, specular and Fresnel
 * weight for the caller to combine. Fixed cases come first, then seeded random sweeps that report
 * the worst relative error, and last the edge cases of zero F0 and grazing views.
 */
#include "BrdfTestHarness.h"

#include <miravel/brdf/CookTorranceBrdfModels.h>
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/brdf/GaussianBrdfModels.h>
#include <miravel/brdf/PhongBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

// The prepared evaluation for one fixed geometry: its cache sizes, and the
// plain and component paths against the ordinary evaluation.

namespace MIRAVEL::brdf {
namespace {

using Model = LambertBasedBrdfModel<float>;
using Factory = std::function<std::unique_ptr<Model>()>;

// Hides the model type behind a maker, so one table can list unrelated template instances and each
// case gets a fresh model. It needs a default constructor; models without one use a lambda in the
// table.
template <typename M> Factory factoryOf()
{
    return [] { return std::make_unique<M>(); };
}

// One model with fixed lobe parameters. The array must have the layout the model reads, such as
// widths followed by a weight for each lobe.
struct ModelCase {
    const char* what;
    Factory make;
    std::vector<float> lobe;
};

std::vector<std::pair<std::vector<float>, std::vector<float>>> randomPairs(int count)
{
    // The fixed seed repeats the same pairs on each call, so all models in a table meet the same
    // geometries.
    std::mt19937 random(5);
    // Cosines are drawn instead of angles, which spreads directions evenly over the hemisphere.
    // The lower limit of 0.05 keeps them about 3 degrees above the horizon.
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

// Evaluates a single light and view pair about test::up. This path has no scale argument, so
// callers multiply the result themselves.
float ordinary(const Model& model, const ModelCase& c, float kd, float ks, float f0,
    const std::vector<float>& l, const std::vector<float>& v, float rotation)
{
    float out = 0.0f;
    model.evaluate(test::up, rotation, kd, ks, c.lobe.data(), &f0, l.data(), v.data(), &out, 1);
    return out;
}

TEST(PreparedEvaluation, CacheSizes)
{
    // Sizes are in bytes, and the tests below divide them by sizeof(float) to allocate. The two
    // numbers are independent: isotropic GGX needs 44 bytes for the plain path but 24, six floats,
    // for the components. A change of cache layout must be reflected here.
    const struct {
        const char* what;
        Factory make;
        int plain, component;
    } cases[] = {
        { "GGX", factoryOf<GGXBrdfModelSmithFSchlick<float, 1, 0>>(), 44, 24 },
        { "GGX pair", factoryOf<GGXBrdfModelSmithFSchlick<float, 0, 0>>(), 44, 48 },
        { "normalised GGX", factoryOf<GGXBrdfModelSmithFSchlickNormalizedIsotropic<float, 0>>(), 24,
            24 },
        { "normalised GGX pair",
            factoryOf<GGXBrdfModelSmithFSchlickNormalizedAnisotropic<float, 0>>(), 48, 48 },
        { "Ward form 0", factoryOf<Ward92BrdfModel<float, 0, 1, 0>>(), 16, 24 },
        { "Ward form 2", factoryOf<WardVRayBrdfModel<float, 2, 0, 1>>(), 32, 40 },
        { "Phong", factoryOf<Phong75BrdfModel<float>>(), 44, 56 },
        { "Cook-Torrance", factoryOf<CookTorranceBrdfModelClassic<float, 1, 1>>(), 44, 56 },
        { "height-correlated GGX pair",
            factoryOf<GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 0>>(), 44, 48 },
        { "normalised height-correlated GGX",
            factoryOf<GGXBrdfModelHeightCorrelatedSmithFSchlickNormalized<float, 1, 0>>(), 44, 24 },
        { "three GGX lobes", factoryOf<GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 3>>(), 44, 24 },
        { "normalised GGX lobe pairs",
            factoryOf<GGXBrdfModelSmithFSchlickNormalizedMultiLobe<float, 0, 2>>(), 44, 48 },
        { "energy-preserving GGX",
            factoryOf<EPGGXBrdfModel<float, 1, EnergyPreservationKullaConty1>>(), 44, 24 },
        { "sheen over GGX pair", factoryOf<CharlieSheenGGXBrdfModelSmithFSchlick<float, 0, 0>>(),
            44, 48 },
        { "Ward form 1", factoryOf<WardDuer06BrdfModel<float, 1, 1, 0>>(), 32, 40 },
        { "Blinn-Phong pair", factoryOf<BlinnPhongNormalizedASBrdfModel<float, 0>>(), 44, 56 },
        { "Gaussian",
            [] {
                // The constructor needs arguments, so factoryOf cannot build this model.
                return std::make_unique<GaussianBrdfModel<float, 1>>(
                    1, 4, std::vector<float> { 0.5f });
            },
            44, 56 },
        { "Gaussian2 wrapper",
            [] {
                return std::make_unique<Gaussian2BrdfModelWrapper<float>>(
                    std::make_shared<GGXBrdfModelSmithFSchlick<float, 1, 0>>(), 2, 3, 4);
            },
            44, 56 },
    };
    for (const auto& c : cases) {
        const auto model = c.make();
        EXPECT_EQ(model->getEvaluationDataSize(), c.plain) << c.what;
        EXPECT_EQ(model->getComponentEvaluationDataSize(), c.component) << c.what;
    }
}

// The plain path gives the ordinary value times the scale.
TEST(PreparedEvaluation, PlainPathMatchesTheOrdinaryEvaluation)
{
    const ModelCase cases[] = {
        { "Ward92", factoryOf<Ward92BrdfModel<float, 0, 1, 0>>(), { 0.3f } },
        { "WardDuer06 pair", factoryOf<WardDuer06BrdfModel<float, 1, 1, 1>>(), { 0.15f, 0.4f } },
        { "WardBalanced10 covariance", factoryOf<WardBalanced10BrdfModel<float, 2, 0, 1>>(),
            { 0.2f, 0.03f, 0.35f } },
        { "WardVRay", factoryOf<WardVRayBrdfModel<float, 0, 1, 1>>(), { 0.25f } },
        { "normalised GGX", factoryOf<GGXBrdfModelSmithFSchlickNormalizedIsotropic<float, 0>>(),
            { 0.3f } },
        { "normalised GGX pair",
            factoryOf<GGXBrdfModelSmithFSchlickNormalizedAnisotropic<float, 0>>(), { 0.2f, 0.5f } },
        { "Blinn-Phong", factoryOf<BlinnPhongNormalizedBrdfModel<float>>(), { 4.0f } },
    };
    // Differs from 1 so that a scale left out or applied twice would show.
    const float scale = 2.0f;
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = c.make();
        // The buffer belongs to the caller and is reused for every pair; each prepare call
        // overwrites it.
        std::vector<float> data(std::size_t(model->getEvaluationDataSize()) / sizeof(float));
        for (const auto& [l, v] : randomPairs(300)) {
            // The rotation 0.7 goes in here and not into evaluatePrepared, so it has to equal the
            // one handed to the ordinary evaluation below.
            model->prepareEvaluationData(test::up, 0.7f, scale, l.data(), v.data(), data.data());
            const float f0 = 0.2f;
            // The value comes back twice, through this reference and as the return value. Starting
            // at -1 reveals a reference that was never written.
            float result = -1.0f;
            const float value
                = model->evaluatePrepared(result, 0.3f, 0.8f, c.lobe.data(), &f0, data.data());
            const float expected = scale * ordinary(*model, c, 0.3f, 0.8f, f0, l, v, 0.7f);
            EXPECT_EQ(value, result);
            // The relative part covers rounding on large values; the small absolute part keeps
            // results near zero from failing on a tolerance that shrinks to nothing.
            EXPECT_NEAR(value, expected, 2e-4f * std::abs(expected) + 1e-6f);
        }
    }
}

// kd c0 + ks (F0 + (1 - F0) w) c1 is the ordinary value with Schlick Fresnel.
TEST(PreparedEvaluation, ComponentsCombineLinearly)
{
    // Each multi-lobe row carries weights that sum to 1, such as 0.5, 0.3 and 0.2 after the widths
    // 0.1, 0.3 and 0.6.
    const ModelCase cases[] = {
        { "GGX", factoryOf<GGXBrdfModelSmithFSchlick<float, 1, 0>>(), { 0.3f } },
        { "GGX pair", factoryOf<GGXBrdfModelSmithFSchlick<float, 0, 0>>(), { 0.2f, 0.45f } },
        { "height-correlated", factoryOf<GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 1, 0>>(),
            { 0.35f } },
        { "height-correlated pair",
            factoryOf<GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 0>>(), { 0.5f, 0.15f } },
        { "three lobes", factoryOf<GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 3>>(),
            { 0.1f, 0.5f, 0.3f, 0.3f, 0.6f, 0.2f } },
        { "two anisotropic lobes", factoryOf<GGXBrdfModelSmithFSchlickMultiLobe<float, 0, 2>>(),
            { 0.1f, 0.2f, 0.6f, 0.4f, 0.3f, 0.4f } },
        { "Ward92", factoryOf<Ward92BrdfModel<float, 0, 1, 0>>(), { 0.3f } },
        { "WardBalanced10 pair", factoryOf<WardBalanced10BrdfModel<float, 1, 1, 0>>(),
            { 0.2f, 0.4f } },
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = c.make();
        std::vector<float> data(
            std::size_t(model->getComponentEvaluationDataSize()) / sizeof(float));
        for (const auto& [l, v] : randomPairs(300)) {
            model->prepareComponentEvaluationData(
                test::up, 0.4f, 1.0f, l.data(), v.data(), data.data());
            float parts[3] = {};
            // Neither kd, ks nor F0 is passed, so one set of parts serves any choice of the three
            // without another evaluation.
            model->evaluatePreparedComponents(parts, c.lobe.data(), data.data());
            const float f0 = 0.1f;
            // Schlick's formula with parts[2] as its weight. With F0 = 0.1, a weight of 0 gives F
            // = 0.1 and a specular factor of 0.08, while a weight of 1 gives F = 1 and a factor of
            // 0.8.
            const float combined
                = 0.3f * parts[0] + 0.8f * (f0 + (1.0f - f0) * parts[2]) * parts[1];
            const float expected = ordinary(*model, c, 0.3f, 0.8f, f0, l, v, 0.4f);
            EXPECT_NEAR(combined, expected, 2e-4f * std::abs(expected) + 1e-6f);
        }
    }
}

/// One random geometry: a tilted normal, a rotation, a scale and a light and
/// view in the normal's hemisphere. (Below it the Ward caches drop the
/// diffuse term with the specular one, where the ordinary evaluation keeps
/// it.)
struct Geometry {
    std::vector<float> n, l, v;
    float phi, scale;
};

/// Random lobe parameters of one model.
using LobeMaker = std::function<std::vector<float>(std::mt19937&)>;

// Makes a generator of count independent values. The default range suits width parameters; the
// Phong rows pass 1 to 100 because their parameter is an exponent.
LobeMaker widths(int count, float low = 0.05f, float high = 0.6f)
{
    // Captured by value because the generator outlives this call.
    return [=](std::mt19937& random) {
        std::uniform_real_distribution<float> width(low, high);
        std::vector<float> lobe;
        for (int i = 0; i < count; ++i)
            lobe.push_back(width(random));
        return lobe;
    };
}

/// Lobes of `widthsPerLobe` widths and a weight each.
LobeMaker weightedLobes(int lobes, int widthsPerLobe)
{
    // The weight follows the widths of its lobe, the order the multi-lobe models read. With two
    // widths per lobe the array runs width, width, weight and then repeats.
    return [=](std::mt19937& random) {
        std::uniform_real_distribution<float> width(0.05f, 0.6f);
        // Weights are drawn independently and need not sum to 1, so the cached paths must agree
        // with the ordinary one for unnormalised mixtures as well.
        std::uniform_real_distribution<float> weight(0.0f, 1.0f);
        std::vector<float> lobe;
        for (int k = 0; k < lobes; ++k) {
            for (int w = 0; w < widthsPerLobe; ++w)
                lobe.push_back(width(random));
            lobe.push_back(weight(random));
        }
        return lobe;
    };
}

/// (width, cross term, width) of the covariance Ward form.
LobeMaker covariance()
{
    return [](std::mt19937& random) {
        std::uniform_real_distribution<float> width(0.05f, 0.6f);
        std::uniform_real_distribution<float> cross(-0.5f, 0.5f);
        const float a = width(random);
        const float c = width(random);
        // The cross term is at most half the product of the widths. For a = 0.2 and c = 0.4 it
        // stays within 0.04 either way, which keeps a matrix with a^2 and c^2 on its diagonal
        // positive definite.
        return std::vector<float> { a, cross(random) * a * c, c };
    };
}

// Draws normal, rotation, scale, light and view in that order from the caller's generator.
// Reordering the draws changes every sample that follows.
Geometry randomGeometry(std::mt19937& random)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> azimuth(0.0f, 2.0f * test::pi);
    Geometry g;
    // The tilt stays within 0.5 radians, so the normal's third component does not fall below about
    // 0.878 and the frame built from it cannot collapse.
    g.n = test::direction(0.5f * unit(random), azimuth(random));
    g.phi = azimuth(random);
    g.scale = 0.5f + 1.5f * unit(random);
    // Directions about the normal: a frame of n and any perpendicular.
    const float* n = g.n.data();
    // Perpendicular to n by construction, since n[0] * n[2] - n[2] * n[0] = 0. It is not yet of
    // unit length, hence the division below.
    std::vector<float> t { n[2], 0.0f, -n[0] };
    const float tl = std::sqrt(t[0] * t[0] + t[2] * t[2]);
    for (float& x : t)
        x /= tl;
    // The cross product of n and t; it needs no normalising because both are unit vectors at right
    // angles.
    const std::vector<float> b { n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2],
        n[0] * t[1] - n[1] * t[0] };
    // Draws a direction at the given cosine from n with a random azimuth. It is built about the
    // third axis and then carried over as d[0] * t + d[1] * b + d[2] * n, so the cosine to n stays
    // the one asked for.
    const auto around = [&](float cosine) {
        const float theta = std::acos(cosine);
        const auto d = test::direction(theta, azimuth(random));
        return std::vector<float> { d[0] * t[0] + d[1] * b[0] + d[2] * n[0],
            d[0] * t[1] + d[1] * b[1] + d[2] * n[1], d[0] * t[2] + d[1] * b[2] + d[2] * n[2] };
    };
    // Cosines from 0.02 to 1 reach to about 88.9 degrees, closer to the horizon than randomPairs
    // goes, yet never below it.
    g.l = around(0.02f + 0.98f * unit(random));
    g.v = around(0.02f + 0.98f * unit(random));
    return g;
}

// Unlike ModelCase, this holds a generator, so the lobe parameters vary along with the geometry.
struct RandomCase {
    const char* what;
    Factory make;
    LobeMaker lobe;
};

/// The worst relative difference of the plain path to the ordinary value
/// times the scale, over `count` random geometries and parameter sets.
float worstPlainDifference(const RandomCase& c, int count)
{
    // Geometry, lobe and material all draw from this one generator. Models with the same lobe
    // maker therefore see identical samples, while another number of lobe draws shifts everything
    // after the first lobe.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto model = c.make();
    std::vector<float> data(std::size_t(model->getEvaluationDataSize()) / sizeof(float));
    float worst = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Geometry g = randomGeometry(random);
        const std::vector<float> lobe = c.lobe(random);
        const float kd = unit(random);
        const float ks = unit(random);
        // Stays at or above 0.01, because the normalised forms divide by F0; a value of zero has
        // its own test below.
        const float f0 = 0.01f + 0.99f * unit(random);
        model->prepareEvaluationData(
            g.n.data(), g.phi, g.scale, g.l.data(), g.v.data(), data.data());
        float result = 0.0f;
        const float prepared
            = model->evaluatePrepared(result, kd, ks, lobe.data(), &f0, data.data());
        float ordinary = 0.0f;
        // Called directly, because the helper above is tied to test::up while the normal is tilted
        // here.
        model->evaluate(
            g.n.data(), g.phi, kd, ks, lobe.data(), &f0, g.l.data(), g.v.data(), &ordinary, 1);
        ordinary *= g.scale;
        // The floor on the divisor turns two zero results into a difference of 0 instead of 0 / 0.
        // If only the ordinary value is zero, any deviation that matters becomes enormous and
        // fails the limit.
        const float difference = std::abs(prepared - ordinary)
            / std::max(std::abs(ordinary), std::numeric_limits<float>::min());
        worst = std::max(worst, difference);
    }
    return worst;
}

TEST(PreparedEvaluation, PlainPathEqualsTheOrdinaryEvaluationPerClassGroup)
{
    // Rows marked as root layout are models that fill the 44-byte cache, next to those with a
    // smaller or larger one of their own. Each lobe maker must produce the array length its model
    // reads: one width, a pair, or width, cross term, width for form 2.
    const RandomCase cases[] = {
        { "normalised GGX", factoryOf<GGXBrdfModelSmithFSchlickNormalizedIsotropic<float, 0>>(),
            widths(1) },
        { "normalised GGX pair",
            factoryOf<GGXBrdfModelSmithFSchlickNormalizedAnisotropic<float, 0>>(), widths(2) },
        { "GGX (root layout)", factoryOf<GGXBrdfModelSmithFSchlick<float, 1, 0>>(), widths(1) },
        { "height-correlated GGX pair (root layout)",
            factoryOf<GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 0>>(), widths(2) },
        { "three GGX lobes (root layout)",
            factoryOf<GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 3>>(), weightedLobes(3, 1) },
        { "Ward92 form 0", factoryOf<Ward92BrdfModel<float, 0, 1, 0>>(), widths(1) },
        { "WardDuer06 form 0", factoryOf<WardDuer06BrdfModel<float, 0, 1, 1>>(), widths(1) },
        { "WardBalanced10 form 1", factoryOf<WardBalanced10BrdfModel<float, 1, 1, 0>>(),
            widths(2) },
        { "WardVRay form 1", factoryOf<WardVRayBrdfModel<float, 1, 0, 1>>(), widths(2) },
        { "Ward92 form 2", factoryOf<Ward92BrdfModel<float, 2, 1, 1>>(), covariance() },
        { "WardBalanced10 form 2", factoryOf<WardBalanced10BrdfModel<float, 2, 1, 0>>(),
            covariance() },
        { "Phong", factoryOf<PhongCosineLobe93BrdfModel<float>>(), widths(1, 1.0f, 100.0f) },
        { "Blinn-Phong", factoryOf<BlinnPhongNormalizedBrdfModel<float>>(),
            widths(1, 1.0f, 100.0f) },
        { "Cook-Torrance", factoryOf<CookTorranceBrdfModelFSchlick<float, 1, 1>>(), widths(1) },
    };
    // The limit is relative and has no absolute part, so small values must agree to the same five
    // digits as large ones.
    for (const RandomCase& c : cases)
        EXPECT_LE(worstPlainDifference(c, 10000), 1e-5f) << c.what;
}

/// The worst relative difference of kd c0 + ks F c1, F the Schlick term of
/// the component weight c2 (1 without Fresnel), to the ordinary value times
/// the scale.
float worstComponentDifference(const RandomCase& c, int count)
{
    // Repeats the scheme of the plain comparison with a seed of its own, so the two sweeps do not
    // share their samples.
    std::mt19937 random(13);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto model = c.make();
    std::vector<float> data(std::size_t(model->getComponentEvaluationDataSize()) / sizeof(float));
    float worst = 0.0f;
    for (int i = 0; i < count; ++i) {
        const Geometry g = randomGeometry(random);
        const std::vector<float> lobe = c.lobe(random);
        const float kd = unit(random);
        const float ks = unit(random);
        const float f0 = 0.01f + 0.99f * unit(random);
        // The scale enters the cache here and is already contained in the parts; only the ordinary
        // value needs multiplying afterwards.
        model->prepareComponentEvaluationData(
            g.n.data(), g.phi, g.scale, g.l.data(), g.v.data(), data.data());
        float parts[3] = {};
        model->evaluatePreparedComponents(parts, lobe.data(), data.data());
        // Without Fresnel the weight carries no information, and F must be 1. Using Schlick there
        // would shrink the specular part to F0 times its value.
        const float fresnel = model->hasFresnel() ? f0 + (1.0f - f0) * parts[2] : 1.0f;
        const float combined = kd * parts[0] + ks * fresnel * parts[1];
        float ordinary = 0.0f;
        model->evaluate(
            g.n.data(), g.phi, kd, ks, lobe.data(), &f0, g.l.data(), g.v.data(), &ordinary, 1);
        ordinary *= g.scale;
        worst = std::max(worst,
            std::abs(combined - ordinary)
                / std::max(std::abs(ordinary), std::numeric_limits<float>::min()));
    }
    return worst;
}

TEST(PreparedEvaluation, ComponentPathEqualsTheOrdinaryEvaluationPerClassGroup)
{
    // The row without Fresnel takes the other branch of the combination above, in which the
    // specular part is used unchanged.
    const RandomCase cases[] = {
        { "GGX", factoryOf<GGXBrdfModelSmithFSchlick<float, 1, 0>>(), widths(1) },
        { "GGX pair", factoryOf<GGXBrdfModelSmithFSchlick<float, 0, 0>>(), widths(2) },
        { "height-correlated GGX",
            factoryOf<GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 1, 0>>(), widths(1) },
        { "height-correlated GGX pair",
            factoryOf<GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 0>>(), widths(2) },
        { "three GGX lobes", factoryOf<GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 3>>(),
            weightedLobes(3, 1) },
        { "two anisotropic GGX lobes", factoryOf<GGXBrdfModelSmithFSchlickMultiLobe<float, 0, 2>>(),
            weightedLobes(2, 2) },
        { "Ward92 form 0", factoryOf<Ward92BrdfModel<float, 0, 1, 0>>(), widths(1) },
        { "WardVRay form 0 without Fresnel", factoryOf<WardVRayBrdfModel<float, 0, 0, 1>>(),
            widths(1) },
        { "WardDuer06 form 1", factoryOf<WardDuer06BrdfModel<float, 1, 1, 0>>(), widths(2) },
        { "WardBalanced10 form 2", factoryOf<WardBalanced10BrdfModel<float, 2, 1, 0>>(),
            covariance() },
        { "Phong", factoryOf<PhongCosineLobe93BrdfModel<float>>(), widths(1, 1.0f, 100.0f) },
        { "Cook-Torrance", factoryOf<CookTorranceBrdfModelFSchlick<float, 1, 1>>(), widths(1) },
    };
    for (const RandomCase& c : cases)
        EXPECT_LE(worstComponentDifference(c, 10000), 1e-5f) << c.what;
}

// A Fresnel texel of 0 must not turn the normalised forms' F / F0 into
// infinity or NaN: F0 is floored at 1e-8, as in the ordinary evaluation.
TEST(PreparedEvaluation, NormalisedFresnelDividesByAFlooredF0)
{
    const RandomCase cases[] = {
        { "normalised GGX", factoryOf<GGXBrdfModelSmithFSchlickNormalizedIsotropic<float, 0>>(),
            widths(1) },
        { "normalised GGX pair",
            factoryOf<GGXBrdfModelSmithFSchlickNormalizedAnisotropic<float, 0>>(), widths(2) },
    };
    const auto l = test::direction(0.3f, 0.2f);
    const auto v = test::direction(0.5f, 2.9f);
    for (const RandomCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = c.make();
        // Two equal widths serve both rows: the pair form reads both entries, the isotropic one
        // just the first.
        const std::vector<float> lobe(2, 0.3f);
        std::vector<float> data(std::size_t(model->getEvaluationDataSize()) / sizeof(float));
        model->prepareEvaluationData(test::up, 0.0f, 1.0f, l.data(), v.data(), data.data());
        // Only F0 changes between calls, on one prepared cache. With kd = 0 and ks = 1 the result
        // is purely specular, so no diffuse part can mask an effect of F0.
        const auto prepared = [&](float f0) {
            float result = 0.0f;
            return model->evaluatePrepared(result, 0.0f, 1.0f, lobe.data(), &f0, data.data());
        };
        const float atZero = prepared(0.0f);
        ASSERT_TRUE(std::isfinite(atZero));
        // Finite alone would also hold for a result of 0. Schlick's term stays positive at F0 = 0
        // for these slanted directions, so the quotient must be positive too.
        EXPECT_GT(atZero, 0.0f);
        EXPECT_NEAR(atZero, prepared(1e-12f), 1e-5f * atZero); // both divide by 1e-8
        float ordinary = 0.0f;
        const float f0 = 0.0f;
        model->evaluate(
            test::up, 0.0f, 0.0f, 1.0f, lobe.data(), &f0, l.data(), v.data(), &ordinary, 1);
        // Ties the cached path to the ordinary one at the floor itself, which the random sweeps
        // never reach with F0 at 0.01 or more.
        EXPECT_NEAR(atZero, ordinary, 1e-5f * ordinary);
    }
}

TEST(PreparedEvaluation, GrazingViewAndRootComponents)
{
    const GGXBrdfModelSmithFSchlick<float, 1, 0> ggx;
    const auto l = test::direction(0.5f, 1.0f);
    // A tenth of a degree above the horizon, where the cosine is about 0.0017.
    const auto v = test::direction(89.9f * test::pi / 180.0f, 0.0f);
    // Six floats are the 24 bytes that the size table lists for this model's components.
    float data[6];
    ggx.prepareComponentEvaluationData(test::up, 0.0f, 3.0f, l.data(), v.data(), data);
    // Starting at -1 makes the zeros expected below proof that the call wrote them.
    float parts[3] = { -1, -1, -1 };
    const float alpha = 0.3f;
    ggx.evaluatePreparedComponents(parts, &alpha, data);
    // The Lambert part survives the grazing view: cos(0.5) / pi * 3 is about 0.838, with the scale
    // of 3 included. The specular part and its Schlick weight are exactly 0 at this angle.
    EXPECT_FLOAT_EQ(parts[0], std::cos(0.5f) / test::pi * 3.0f);
    EXPECT_EQ(parts[1], 0.0f);
    EXPECT_EQ(parts[2], 0.0f);

    // The root path: no Fresnel, so no Schlick weight.
    const PhongCosineLobe93BrdfModel<float> phong;
    std::vector<float> root(std::size_t(phong.getComponentEvaluationDataSize()) / sizeof(float));
    // Light and view lie on opposite sides of the normal at nearly equal angles, close to a mirror
    // pair, so the specular lobe contributes clearly to the sum.
    const auto pl = test::direction(0.4f, 0.0f);
    const auto pv = test::direction(0.45f, test::pi);
    phong.prepareComponentEvaluationData(test::up, 0.0f, 1.0f, pl.data(), pv.data(), root.data());
    const float exponent = 3.0f;
    phong.evaluatePreparedComponents(parts, &exponent, root.data());
    EXPECT_EQ(parts[2], 0.0f);
    float out = 0.0f;
    // F0 may be null because this model has no Fresnel term.
    phong.evaluate(test::up, 0.0f, 1.0f, 1.0f, &exponent, nullptr, pl.data(), pv.data(), &out, 1);
    // With kd = ks = 1 and scale 1, the plain sum of diffuse and specular has to be the ordinary
    // value.
    EXPECT_NEAR(parts[0] + parts[1], out, 1e-5f * out);
}

} // namespace
} // namespace MIRAVEL::brdf
