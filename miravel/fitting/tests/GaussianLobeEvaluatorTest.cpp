/*
 * Checks the lobe-mixture evaluator by rebuilding its results from smaller pieces: a single lobe's
 * value, the model's grazing and geometry terms, and the final normalisation. The tests build an
 * evaluator from a model and a lobe count, then call evaluateLocal in the frame whose normal is
 * +z, or evaluate with a normal in world space. Lobe arrays hold (width relative to alpha, scale)
 * for the isotropic model and (x offset, y offset, width, scale) for the anisotropic one. The
 * closing tests cover reflection, lobe ordering and value casts, which need no evaluator.
 */
#include <miravel/brdf/GGXBrdfModels.h>
#include <miravel/brdf/WardBrdfModels.h>
#include <miravel/fitting/GaussianLobeEvaluator.h>
#include <miravel/fitting/LobeHelpers.h>

#include "LobeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

// The Gaussian-lobe mixture against the models it stands for, and the lobe
// helpers.

namespace MIRAVEL::fitting {
namespace {

using gaussian::evaluateGaussianLobe;
using gaussian::GaussianLobeEvaluator;
using gaussian::gaussianLobeIntegral;
using gaussian::GaussianLobeRecord;
using test::anisotropicGGX;
using test::isotropicGGX;

constexpr float pi = 3.14159265f;

// Theta is measured from +z and phi from +x, in radians. Azimuths 0 and pi lie on opposite sides
// of the normal, so a light near phi = pi sits around the mirror direction of a view at phi = 0.
Vector3 direction(float theta, float phi)
{
    return { std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta) };
}

TEST(GaussianLobeEvaluator, TakesTheModelsAnisotropy)
{
    const auto model = anisotropicGGX();
    const GaussianLobeEvaluator evaluator(model, 3);
    EXPECT_TRUE(evaluator.anisotropic);
    EXPECT_EQ(evaluator.numLobes, 3);
    // One owner is the local variable, the other the evaluator: it shares the model and does not
    // clone it.
    EXPECT_EQ(model.use_count(), 2);
    EXPECT_FALSE(GaussianLobeEvaluator(isotropicGGX(), 1).anisotropic);
}

TEST(GaussianLobeEvaluator, LobeIntegralBranches)
{
    // Up to and including 0.02 the integral is 2 pi a^2: 0.02^2 = 0.0004 gives about 0.00251.
    EXPECT_FLOAT_EQ(gaussianLobeIntegral(0.02f), 6.2831855f * 0.0004f);
    EXPECT_FLOAT_EQ(gaussianLobeIntegral(0.0f), 0.0f);
    // The rational branch rises from 0 towards 2 pi.
    EXPECT_NEAR(gaussianLobeIntegral(0.0201f), 6.2831855f * 0.0201f * 0.0201f, 2e-4f);
    EXPECT_NEAR(gaussianLobeIntegral(100.0f), 6.2831855f, 1e-3f);
    float previous = 0.0f;
    for (float a = 0.03f; a < 5.0f; a += 0.05f) {
        EXPECT_GT(gaussianLobeIntegral(a), previous) << a;
        previous = gaussianLobeIntegral(a);
    }
}

TEST(GaussianLobeEvaluator, BelowTheHorizonGivesZero)
{
    const GaussianLobeEvaluator evaluator(isotropicGGX(), 1);
    const float params[] = { 0.3f };
    const float lobes[] = { 1.0f, 1.0f };
    const Vector3 up { 0.0f, 0.0f, 1.0f };
    const Vector3 v = direction(0.3f, 0.0f);
    const Vector3 l = direction(0.3f, pi);
    // The light is the exact mirror of the view, so the lobe is at its peak; this positive value
    // shows that the zeros below come from the horizon tests.
    EXPECT_GT(evaluator.evaluateLocal(0.0f, params, lobes, l, v, l.z), 0.0f);
    EXPECT_EQ(evaluator.evaluateLocal(0.0f, params, lobes, l, { v.x, v.y, -v.z }, l.z), 0.0f);
    // The light still points upwards here; the cosine passed as the last argument is enough to
    // give 0.
    EXPECT_EQ(evaluator.evaluateLocal(0.0f, params, lobes, l, v, 0.0f), 0.0f);
    // 1.7 rad is past pi / 2 = 1.571, so the light's z is about -0.13; evaluate derives the cosine
    // from the normal itself.
    EXPECT_EQ(evaluator.evaluate(up, 0.0f, params, lobes, direction(1.7f, pi), v), 0.0f);
}

TEST(GaussianLobeEvaluator, GGXCutsLobesMirroredBelowTheHorizon)
{
    const GaussianLobeEvaluator evaluator(isotropicGGX(), 1);
    const float params[] = { 0.3f };
    // The view mirrored about a strongly tilted axis points below the horizon.
    const Vector3 axis = direction(1.2f, pi);
    const Vector3 v = direction(1.0f, 0.0f);
    const Vector3 r = reflect(v, axis);
    // Guards the setup: the axis is 2.2 rad from the view, which puts r.z near -0.97. With r above
    // the horizon the zero expected below would not hold.
    ASSERT_LE(r.z, 0.0f);
    // Keeping r's horizontal part but lifting z to 0.05 puts the light above the horizon, so its
    // own cosine cannot cause the zero.
    const Vector3 l = normalize({ r.x, r.y, 0.05f });
    // Both calls are alike except for the flag after params, so the lobe's tail reaches this light
    // when the cut is off.
    EXPECT_EQ(
        evaluateGaussianLobe(evaluator, axis, 0.0f, params, true, 0.5f, 1.0f, l, v, l.z), 0.0f);
    EXPECT_GT(
        evaluateGaussianLobe(evaluator, axis, 0.0f, params, false, 0.5f, 1.0f, l, v, l.z), 0.0f);
}

// The GGX grazing term blends the lobe sum with the model's own value at a
// view just above the horizon.
float withGrazing(const GaussianLobeEvaluator& evaluator, const float* params, float lobeSum,
    Vector3 l, Vector3 v)
{
    const float e = evaluator.model->grazingTerm(0.0f, params, &v.x);
    // Replacing z before normalising keeps the view's azimuth. A view along the normal has x = y =
    // 0 and comes back as the normal.
    const Vector3 g = normalize({ v.x, v.y, 0.0087265363f });
    const Vector3 up { 0.0f, 0.0f, 1.0f };
    // With e = 0 this returns lobeSum unchanged. The unnormalised model value is the right
    // partner, as evaluateLocal leaves out 1 / (pi alpha^2) too.
    return e * evaluator.model->evaluateSpecularUnnormalized(&up.x, 0.0f, params, &l.x, &g.x, l.z)
        + (1.0f - e) * lobeSum;
}

TEST(GaussianLobeEvaluator, IsotropicLobeWidthIsRelativeToTheModel)
{
    const GaussianLobeEvaluator evaluator(isotropicGGX(), 1);
    const float params[] = { 0.4f };
    const float lobes[] = { 0.8f, 2.0f };
    const Vector3 v = direction(0.5f, 0.0f);
    for (const float theta : { 0.2f, 0.5f, 0.9f }) {
        const Vector3 l = direction(theta, pi + 0.3f);
        // The stored width 0.8 times alpha 0.4 is the absolute width 0.32 that
        // evaluateGaussianLobe expects; the scale 2 passes through unchanged.
        const float lobe = evaluateGaussianLobe(
            evaluator, { 0.0f, 0.0f, 1.0f }, 0.0f, params, true, 0.32f, 2.0f, l, v, l.z);
        EXPECT_FLOAT_EQ(evaluator.evaluateLocal(0.0f, params, lobes, l, v, l.z),
            withGrazing(evaluator, params, lobe, l, v))
            << theta;
    }
}

TEST(GaussianLobeEvaluator, OffCentreLobesAreMirroredAboutTheNormal)
{
    const GaussianLobeEvaluator evaluator(anisotropicGGX(), 2);
    const float params[] = { 0.3f, 0.5f };
    // The central lobe has scale 0, so only the off-centre pair counts.
    const float lobes[] = { 0.0f, 0.0f, 0.4f, 0.0f, 0.2f, -0.1f, 0.3f, 1.5f };
    // The offsets are the x and y of a unit axis, so z^2 = 1 - (0.04 + 0.01). The mirrored axis
    // negates both, a half turn about the normal.
    const Vector3 p { 0.2f, -0.1f, std::sqrt(1.0f - 0.05f) };
    const Vector3 mirrored { -0.2f, 0.1f, p.z };
    const Vector3 v = direction(0.4f, 0.2f);
    const Vector3 l = direction(0.5f, pi + 0.4f);
    // Unlike the isotropic case, the width 0.3 goes in as stored, with no factor from params.
    const float pair = evaluateGaussianLobe(evaluator, p, 0.0f, params, true, 0.3f, 1.5f, l, v, l.z)
        + evaluateGaussianLobe(evaluator, mirrored, 0.0f, params, true, 0.3f, 1.5f, l, v, l.z);
    // With a pair of 0 the comparison below would also pass for an evaluator that drops both
    // lobes.
    ASSERT_GT(pair, 0.0f);
    EXPECT_FLOAT_EQ(evaluator.evaluateLocal(0.0f, params, lobes, l, v, l.z),
        withGrazing(evaluator, params, pair, l, v));
}

// The world-space form normalises by 1 / (pi alpha^2) and is the same for
// the whole configuration turned about the y axis.
TEST(GaussianLobeEvaluator, WorldFrameAndNormalisation)
{
    const GaussianLobeEvaluator evaluator(isotropicGGX(), 1);
    const float params[] = { 0.3f };
    const float lobes[] = { 1.0f, 1.0f };
    const Vector3 v = direction(0.5f, 0.1f);
    const Vector3 l = direction(0.4f, pi);
    const float local = evaluator.evaluateLocal(0.0f, params, lobes, l, v, l.z);
    const float world = evaluator.evaluate({ 0.0f, 0.0f, 1.0f }, 0.0f, params, lobes, l, v);
    EXPECT_FLOAT_EQ(world, local / (pi * 0.09f));
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    // Turns by 0.3 rad about y, so the normal (0, 0, 1) becomes (sin 0.3, 0, cos 0.3).
    const auto turn = [&](Vector3 d) {
        return Vector3 { c * d.x + s * d.z, d.y, -s * d.x + c * d.z };
    };
    EXPECT_NEAR(
        evaluator.evaluate(turn({ 0.0f, 0.0f, 1.0f }), 0.0f, params, lobes, turn(l), turn(v)),
        world, 1e-5f * world);
}

TEST(GaussianLobeEvaluator, NonGGXModelsTakeTheGeometryTermOnce)
{
    const auto ward = std::make_shared<brdf::Ward92BrdfModel<float, 0, 1, 0>>();
    const GaussianLobeEvaluator evaluator(ward, 1);
    const float params[] = { 0.3f };
    const float lobes[] = { 1.0f, 1.0f };
    const Vector3 v = direction(0.5f, 0.0f);
    const Vector3 l = direction(0.3f, pi);
    const Vector3 h = normalize(l + v);
    const float lobe = evaluateGaussianLobe(
        evaluator, { 0.0f, 0.0f, 1.0f }, 0.0f, params, false, 0.3f, 1.0f, l, v, l.z);
    const float geometry = ward->geometryTerm(0.0f, params, &l.x, &v.x, &h.x);
    // The expected product below has no grazing blend, which is right only while this term is 0.
    ASSERT_EQ(ward->grazingTerm(0.0f, params, &v.x), 0.0f);
    EXPECT_FLOAT_EQ(evaluator.evaluateLocal(0.0f, params, lobes, l, v, l.z), lobe * geometry * l.z);
}

TEST(LobeHelpers, Reflect)
{
    const Vector3 n = normalize({ 0.3f, -0.2f, 0.9f });
    // Reflection is 2 (n.v) n - v for a unit axis n, so the axis maps to itself and a
    // perpendicular vector is negated.
    const Vector3 r = reflect(n, n);
    EXPECT_NEAR(r.x, n.x, 1e-6f);
    EXPECT_NEAR(r.y, n.y, 1e-6f);
    EXPECT_NEAR(r.z, n.z, 1e-6f);
    const Vector3 v = reflect({ 1.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 1.0f });
    EXPECT_EQ(v.x, -1.0f);
    EXPECT_EQ(v.z, 0.0f);
    const Vector3 m = reflect(direction(0.5f, 0.0f), { 0.0f, 0.0f, 1.0f });
    EXPECT_FLOAT_EQ(m.x, -std::sin(0.5f));
    EXPECT_FLOAT_EQ(m.z, std::cos(0.5f));
}

TEST(LobeHelpers, LobeOrder)
{
    const GaussianLobeRecord left { -0.5f, 0.4f, 0.1f, 1.0f };
    const GaussianLobeRecord right { 0.5f, -0.4f, 0.1f, 1.0f };
    // With rx = 1 and ry = 0 the x offsets decide, -0.5 before 0.5. The y offsets have the
    // opposite order, so reading the wrong axis would flip the answer.
    EXPECT_TRUE(lobeOrderLess(1.0f, 0.0f, left, right));
    EXPECT_FALSE(lobeOrderLess(1.0f, 0.0f, right, left));
    // |rx| = 0.001 is not above 0.001: the y offsets decide.
    EXPECT_TRUE(lobeOrderLess(0.001f, 1.0f, right, left));
    // Both quotients beyond 1 clamp to the same key.
    const GaussianLobeRecord far { 0.9f, 0.0f, 0.1f, 1.0f };
    const GaussianLobeRecord farther { 0.95f, 0.0f, 0.1f, 1.0f };
    // The quotients are 0.9 / 0.5 = 1.8 and 0.95 / 0.5 = 1.9. Equal keys must compare false both
    // ways, as a strict weak ordering for sorting requires.
    EXPECT_FALSE(lobeOrderLess(0.5f, 0.0f, far, farther));
    EXPECT_FALSE(lobeOrderLess(0.5f, 0.0f, farther, far));
}

TEST(LobeHelpers, ValueCasts)
{
    EXPECT_EQ(castIntNormalized(2147483647), 1.0f);
    // The smallest int is written as a difference because 2147483648 does not fit in an int.
    EXPECT_EQ(castIntNormalized(-2147483647 - 1), -1.0f);
    EXPECT_EQ(castIntNormalized(0), 0.0f);
    EXPECT_EQ(castIntPlain(-7), -7.0f);
    // 16777217 is 2^24 + 1, the first integer a float cannot hold; it rounds to the even
    // neighbour.
    EXPECT_EQ(castIntPlain(16777217), 16777216.0f);
    EXPECT_EQ(castDoublePlain(0.1), 0.1f);
}

} // namespace
} // namespace MIRAVEL::fitting
