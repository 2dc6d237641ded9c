#include "BrdfTestHarness.h"

#include <miravel/brdf/CookTorranceBrdfModels.h>
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/brdf/PhongBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

// The prepared evaluation for one fixed geometry: its cache sizes, and the
// plain and component paths against the ordinary evaluation.

namespace MIRAVEL::brdf {
namespace {

using Model = LambertBasedBrdfModel<float>;
using Factory = std::function<std::unique_ptr<Model>()>;

const float normal[3] = { 0.0f, 0.0f, 1.0f };

template <typename M> Factory maker()
{
    return [] { return std::make_unique<M>(); };
}

struct Case {
    const char* what;
    Factory make;
    std::vector<float> lobe;
};

std::vector<std::pair<std::vector<float>, std::vector<float>>> randomPairs(int count)
{
    std::mt19937 random(5);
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

float ordinary(const Model& model, const Case& c, float kd, float ks, float f0,
    const std::vector<float>& l, const std::vector<float>& v, float rotation)
{
    float out = 0.0f;
    model.evaluate(normal, rotation, kd, ks, c.lobe.data(), &f0, l.data(), v.data(), &out, 1);
    return out;
}

TEST(PreparedEvaluation, CacheSizes)
{
    const struct {
        const char* what;
        Factory make;
        int plain, component;
    } cases[] = {
        { "GGX", maker<GGXBrdfModelSmithFSchlick<float, 1, 0>>(), 44, 24 },
        { "GGX pair", maker<GGXBrdfModelSmithFSchlick<float, 0, 0>>(), 44, 48 },
        { "normalised GGX", maker<GGXBrdfModelSmithFSchlickNormalizedIsotropic<float, 0>>(), 24,
            24 },
        { "normalised GGX pair", maker<GGXBrdfModelSmithFSchlickNormalizedAnisotropic<float, 0>>(),
            48, 48 },
        { "Ward form 0", maker<Ward92BrdfModel<float, 0, 1, 0>>(), 16, 24 },
        { "Ward form 2", maker<WardVRayBrdfModel<float, 2, 0, 1>>(), 32, 40 },
        { "Phong", maker<Phong75BrdfModel<float>>(), 44, 56 },
        { "Cook-Torrance", maker<CookTorranceBrdfModelClassic<float, 1, 1>>(), 44, 56 },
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
    const Case cases[] = {
        { "Ward92", maker<Ward92BrdfModel<float, 0, 1, 0>>(), { 0.3f } },
        { "WardDuer06 pair", maker<WardDuer06BrdfModel<float, 1, 1, 1>>(), { 0.15f, 0.4f } },
        { "WardBalanced10 covariance", maker<WardBalanced10BrdfModel<float, 2, 0, 1>>(),
            { 0.2f, 0.03f, 0.35f } },
        { "WardVRay", maker<WardVRayBrdfModel<float, 0, 1, 1>>(), { 0.25f } },
        { "normalised GGX", maker<GGXBrdfModelSmithFSchlickNormalizedIsotropic<float, 0>>(),
            { 0.3f } },
        { "normalised GGX pair", maker<GGXBrdfModelSmithFSchlickNormalizedAnisotropic<float, 0>>(),
            { 0.2f, 0.5f } },
        { "Blinn-Phong", maker<BlinnPhongNormalizedBrdfModel<float>>(), { 4.0f } },
    };
    const float scale = 2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = c.make();
        std::vector<float> data(std::size_t(model->getEvaluationDataSize()) / sizeof(float));
        for (const auto& [l, v] : randomPairs(300)) {
            model->prepareEvaluationData(normal, 0.7f, scale, l.data(), v.data(), data.data());
            const float f0 = 0.2f;
            float result = -1.0f;
            const float value
                = model->evaluatePrepared(result, 0.3f, 0.8f, c.lobe.data(), &f0, data.data());
            const float expected = scale * ordinary(*model, c, 0.3f, 0.8f, f0, l, v, 0.7f);
            EXPECT_EQ(value, result);
            EXPECT_NEAR(value, expected, 2e-4f * std::abs(expected) + 1e-6f);
        }
    }
}

// kd c0 + ks (F0 + (1 - F0) w) c1 is the ordinary value with Schlick Fresnel.
TEST(PreparedEvaluation, ComponentsCombineLinearly)
{
    const Case cases[] = {
        { "GGX", maker<GGXBrdfModelSmithFSchlick<float, 1, 0>>(), { 0.3f } },
        { "GGX pair", maker<GGXBrdfModelSmithFSchlick<float, 0, 0>>(), { 0.2f, 0.45f } },
        { "height-correlated", maker<GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 1, 0>>(),
            { 0.35f } },
        { "height-correlated pair", maker<GGXBrdfModelHeightCorrelatedSmithFSchlick<float, 0, 0>>(),
            { 0.5f, 0.15f } },
        { "three lobes", maker<GGXBrdfModelSmithFSchlickMultiLobe<float, 1, 3>>(),
            { 0.1f, 0.5f, 0.3f, 0.3f, 0.6f, 0.2f } },
        { "two anisotropic lobes", maker<GGXBrdfModelSmithFSchlickMultiLobe<float, 0, 2>>(),
            { 0.1f, 0.2f, 0.6f, 0.4f, 0.3f, 0.4f } },
        { "Ward92", maker<Ward92BrdfModel<float, 0, 1, 0>>(), { 0.3f } },
        { "WardBalanced10 pair", maker<WardBalanced10BrdfModel<float, 1, 1, 0>>(), { 0.2f, 0.4f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = c.make();
        std::vector<float> data(
            std::size_t(model->getComponentEvaluationDataSize()) / sizeof(float));
        for (const auto& [l, v] : randomPairs(300)) {
            model->prepareComponentEvaluationData(
                normal, 0.4f, 1.0f, l.data(), v.data(), data.data());
            float parts[3] = {};
            model->evaluatePreparedComponents(parts, c.lobe.data(), data.data());
            const float f0 = 0.1f;
            const float combined
                = 0.3f * parts[0] + 0.8f * (f0 + (1.0f - f0) * parts[2]) * parts[1];
            const float expected = ordinary(*model, c, 0.3f, 0.8f, f0, l, v, 0.4f);
            EXPECT_NEAR(combined, expected, 2e-4f * std::abs(expected) + 1e-6f);
        }
    }
}

TEST(PreparedEvaluation, GrazingViewAndRootComponents)
{
    const GGXBrdfModelSmithFSchlick<float, 1, 0> ggx;
    const auto l = test::direction(0.5f, 1.0f);
    const auto v = test::direction(89.9f * test::pi / 180.0f, 0.0f);
    float data[6];
    ggx.prepareComponentEvaluationData(normal, 0.0f, 3.0f, l.data(), v.data(), data);
    float parts[3] = { -1, -1, -1 };
    const float alpha = 0.3f;
    ggx.evaluatePreparedComponents(parts, &alpha, data);
    EXPECT_FLOAT_EQ(parts[0], std::cos(0.5f) / test::pi * 3.0f);
    EXPECT_EQ(parts[1], 0.0f);
    EXPECT_EQ(parts[2], 0.0f);

    // The root path: no Fresnel, so no Schlick weight.
    const PhongCosineLobe93BrdfModel<float> phong;
    std::vector<float> root(std::size_t(phong.getComponentEvaluationDataSize()) / sizeof(float));
    const auto pl = test::direction(0.4f, 0.0f);
    const auto pv = test::direction(0.45f, test::pi);
    phong.prepareComponentEvaluationData(normal, 0.0f, 1.0f, pl.data(), pv.data(), root.data());
    const float exponent = 3.0f;
    phong.evaluatePreparedComponents(parts, &exponent, root.data());
    EXPECT_EQ(parts[2], 0.0f);
    float out = 0.0f;
    phong.evaluate(normal, 0.0f, 1.0f, 1.0f, &exponent, nullptr, pl.data(), pv.data(), &out, 1);
    EXPECT_NEAR(parts[0] + parts[1], out, 1e-5f * out);
}

} // namespace
} // namespace MIRAVEL::brdf
