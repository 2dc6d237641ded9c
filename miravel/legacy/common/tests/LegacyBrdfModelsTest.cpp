/*
 * Tests the BRDF models that createModel builds from an index, 0 to 20, through their common
 * interface. Fixed values pin single formulas, while loops over all indices check parameter
 * counts, agreement between the evaluation paths and the round trip through optimizer space.
 * directionPairs and sampleParameters supply the shared inputs. The last test compares the Ward
 * sampler's returned density with the separately computed one. The surface normal is the z axis
 * throughout.
 */
#include <miravel/legacy/common/LegacyBrdfModels.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace MIRAVEL::legacy::common {
namespace {

constexpr float kPi = 3.14159265358979f;
const float zenith[3] = { 0.0f, 0.0f, 1.0f };

struct Vec {
    float x[3];
};

// The input must not be the zero vector, as its length is the divisor.
Vec unit(float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    return { { x / length, y / length, z / length } };
}

// With the normal along z, the third component is n.l. Lights below the horizon are clamped to 0,
// the value the models are given as their cosine.
float cosine(const Vec& l)
{
    return std::max(0.0f, l.x[2]);
}

TEST(LegacyBrdfModels, PublishedValues)
{
    // Phong75, exponent 4: light and view 60° apart about the normal's
    // mirror, so that R.v = 0.5.
    const Vec l = unit(std::sin(kPi / 6), 0.0f, std::cos(kPi / 6));
    // The sine is -0.5 and its sign is flipped, so v equals l = (0.5, 0, 0.866). The mirrored
    // light is (-0.5, 0, 0.866), and the dot product is -0.25 + 0.75 = 0.5.
    const Vec v = unit(std::sin(kPi / 6 - kPi / 3) * -1.0f, 0.0f, std::cos(kPi / 6 - kPi / 3));
    const float mirror[3] = { -l.x[0], -l.x[1], l.x[2] };
    ASSERT_NEAR(mirror[0] * v.x[0] + mirror[1] * v.x[1] + mirror[2] * v.x[2], 0.5f, 1e-6f);
    const float exponent = 4.0f;
    // The expected value is 0.5^4 / pi = 0.0625 / pi.
    EXPECT_NEAR(
        createModel(0)->evaluate(zenith, &exponent, l.x, v.x, cosine(l)), 0.0198944f, 1e-7f);

    // Isotropic Ward92, alpha 0.1, H along n with n.l = n.v = 1.
    const float alpha = 0.1f;
    // At the peak the exponential is 1, which leaves 1 / (4 pi alpha²) = 1 / (0.04 pi).
    EXPECT_NEAR(createModel(6)->evaluate(zenith, &alpha, zenith, zenith, 1.0f), 7.957747f, 1e-5f);

    // BlinnPhongNormalized, g = 2 (e = 4), Ĥ = n.
    const float g = 2.0f;
    // The expected value is (e + 2) / (8 pi) with e = 4.
    EXPECT_NEAR(
        createModel(3)->evaluate(zenith, &g, zenith, zenith, 1.0f), 6.0f / (8.0f * kPi), 1e-6f);

    // FresnelFull with eta 1.5.
    const struct {
        // At vh = 1 the formula reduces to ((1.5 - 1) / (1.5 + 1))² = 0.04. At the nearly grazing
        // 0.005 the test demands full reflection.
        float vh;
        float f;
    } fresnel[] = { { 1.0f, 0.04f }, { 0.5f, 0.0891867f }, { 0.005f, 1.0f } };
    for (const auto& c : fresnel)
        EXPECT_NEAR(FresnelFull<float>::value(c.vh, 1.5f), c.f, 1e-6f) << c.vh;
}

TEST(LegacyBrdfModels, FactoryIndicesAndParameterCounts)
{
    // The position in this list is the factory index. sampleParameters has to return vectors of
    // these same lengths.
    const int counts[21] = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 1, 1, 2, 2, 4, 2, 4 };
    for (int index = 0; index < 21; ++index) {
        const auto model = createModel(index);
        ASSERT_NE(model, nullptr) << index;
        EXPECT_EQ(model->numLobeParameters(), counts[index]) << index;
    }
    // Indices just outside either end of the range give a null pointer instead of an exception.
    EXPECT_EQ(createModel(21), nullptr);
    EXPECT_EQ(createModel(-1), nullptr);
    // The aliases below are needed because the commas in the template arguments would otherwise
    // split the arguments of the EXPECT_NE macro.
    const auto last = createModel(20);
    using SchlickAnisotropic = CookTorranceBrdfModelFSchlick<float, 1, 0>;
    using WardAnisotropic = Ward92BrdfModel<float, 0>;
    using BlinnPhongAnisotropic = BlinnPhongNormalizedASBrdfModel<float, 0>;
    EXPECT_NE(dynamic_cast<SchlickAnisotropic*>(last.get()), nullptr);
    EXPECT_NE(dynamic_cast<WardAnisotropic*>(createModel(10).get()), nullptr);
    EXPECT_NE(dynamic_cast<BlinnPhongAnisotropic*>(createModel(16).get()), nullptr);
}

/// Light and view pairs over the upper hemisphere, some off the specular
/// peak, some on it, one light below the horizon.
std::vector<std::pair<Vec, Vec>> directionPairs()
{
    std::vector<std::pair<Vec, Vec>> pairs;
    // The fixed seed makes each run, and each test that calls this, use the same pairs.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-0.8f, 0.8f);
    for (int i = 0; i < 40; ++i) {
        // z is 1 before normalising while x and y stay within 0.8, so these directions are all
        // above the horizon.
        const Vec l = unit(spread(random), spread(random), 1.0f);
        // Every fourth view is the mirror image of its light, which puts the half vector on the
        // normal, where the specular peak lies.
        const Vec v = i % 4 == 0 ? unit(-l.x[0], -l.x[1], l.x[2])
                                 : unit(spread(random), spread(random), 1.0f);
        pairs.emplace_back(l, v);
    }
    // The light's z is about -0.49 and the view's about 0.98. The cosine is therefore 0, yet the
    // half vector still points upwards, so the prepared path is compared for this pair too.
    pairs.emplace_back(unit(0.3f, 0.2f, -0.2f), unit(-0.1f, 0.2f, 1.0f));
    return pairs;
}

TEST(LegacyBrdfModels, AnisotropicCookTorranceIsBlack)
{
    for (const int index : { 18, 20 }) {
        const auto model = createModel(index);
        std::vector<float> parameters(4);
        model->defaultLobeParameters(parameters.data());
        // The comparison is exact: even a tiny non-zero value fails.
        for (const auto& [l, v] : directionPairs())
            EXPECT_EQ(model->evaluate(zenith, parameters.data(), l.x, v.x, cosine(l)), 0.0f)
                << index;
    }
}

/// Lobe parameters of a sharp but finite lobe for every model, in their
/// order of the model table.
std::vector<float> sampleParameters(int index)
{
    switch (index) {
    case 0:
    case 1:
        return { 30.0f };
    case 10:
    case 11:
    case 12:
    case 13:
        // The middle value must stay within |0.2 - 0.3| · 0.2 = 0.02, or the optimizer round trip
        // would clamp it and fail.
        return { 0.2f, 0.01f, 0.3f };
    case 16:
        return { 4.0f, 6.0f };
    case 17:
        return { 0.3f, 1.5f };
    case 18:
        return { 0.0f, 0.3f, 0.3f, 1.5f };
    case 19:
        return { 0.3f, 0.04f };
    case 20:
        return { 0.0f, 0.3f, 0.3f, 0.04f };
    case 6:
    case 7:
    case 8:
    case 9:
        return { 0.2f };
    default:
        // Covers indices 2 to 5, 14 and 15, which take a single parameter.
        return { 5.0f };
    }
}

/// Every way of evaluating gives one value: evaluate, the unnormalised lobe
/// times the normalisation, the batch, the prepared record and the colour.
TEST(LegacyBrdfModels, EvaluationPathsAgree)
{
    const auto pairs = directionPairs();
    // The batch call reads directions as flat arrays, three floats per pair, in the order of
    // pairs.
    std::vector<float> lights;
    std::vector<float> views;
    for (const auto& [l, v] : pairs) {
        lights.insert(lights.end(), l.x, l.x + 3);
        views.insert(views.end(), v.x, v.x + 3);
    }
    const float diffuse = 0.3f;
    const float specular = 0.7f;
    const float scale = 1.5f;
    for (int index = 0; index < 21; ++index) {
        const auto model = createModel(index);
        const auto p = sampleParameters(index);
        std::vector<float> batch(pairs.size());
        model->evaluateBatch(zenith, diffuse, specular, p.data(), lights.data(), views.data(),
            batch.data(), int(pairs.size()));
        // The record is raw bytes whose size the model dictates, and it is refilled for each pair.
        std::vector<unsigned char> record(std::size_t(model->evaluationDataSize()));
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const auto& [l, v] = pairs[i];
            const float c = cosine(l);
            const float value = model->evaluate(zenith, p.data(), l.x, v.x, c);
            // The full value is the weighted lobe plus a Lambert term that already includes the
            // cosine.
            const float expected = specular * value + diffuse * c / kPi;
            // The tolerance grows with results above 1 and stays at 1e-5 for small ones, where a
            // purely relative bound would be too strict.
            const float tolerance = 1e-5f * std::max(1.0f, std::abs(expected) * scale);
            EXPECT_NEAR(model->evaluateUnnormalized(zenith, p.data(), l.x, v.x, c)
                    * model->normalization(p.data()),
                value, tolerance)
                << index << " pair " << i;
            EXPECT_NEAR(batch[i], expected, tolerance) << index << " pair " << i;
            // The scale goes into the record here and not into evaluatePrepared, which is why the
            // result is compared with expected * scale.
            model->prepareEvaluation(zenith, scale, l.x, v.x, record.data());
            // The starting value of -1 would reveal a call that returns its result without also
            // writing it.
            float written = -1.0f;
            const float prepared
                = model->evaluatePrepared(&written, diffuse, specular, p.data(), record.data());
            EXPECT_EQ(written, prepared);
            // The Ward records hold no diffuse part when n.H <= 0.
            const bool below = (l.x[2] + v.x[2]) <= 0.0f;
            if (!below) {
                EXPECT_NEAR(prepared, expected * scale, 4.0f * tolerance) << index << " pair " << i;
            }
            // The first three floats are the diffuse colour, the last three the specular one.
            // Channel 0 mixes both as in the scalar calls, channel 1 is purely specular and
            // channel 2 purely diffuse.
            const float colours[6] = { diffuse, 0.0f, 1.0f, specular, 1.0f, 0.0f };
            float colour[3];
            model->evaluateColor(colour, zenith, colours, colours + 3, p.data(), l.x, v.x);
            EXPECT_NEAR(colour[0], expected, tolerance) << index;
            EXPECT_NEAR(colour[1], value, tolerance) << index;
            EXPECT_NEAR(colour[2], c / kPi, 1e-6f) << index;
        }
    }
}

TEST(LegacyBrdfModels, DefaultsGlossAndWidths)
{
    const struct {
        int index;
        std::vector<float> defaults;
        // The gloss input leaves some models at their defaults, such as index 0, and changes just
        // the first parameter of others: index 17 goes from 0.35 to 0.05 and keeps 1.4.
        float gloss; // lobeParametersFromGloss input
        std::vector<float> fromGloss;
        // For the exponent models 0, 1, 2 and 16 this is pi / (2 · first parameter), so an
        // exponent of 16 gives pi / 32.
        float width; // lobeWidth of the defaults
    } cases[] = {
        { 0, { 4.0f }, 0.9f, { 4.0f }, kPi / 8.0f },
        { 1, { 16.0f }, 0.9f, { 16.0f }, kPi / 32.0f },
        { 2, { 2.0f }, 0.1f, { 2.0f }, kPi / 4.0f },
        { 16, { 4.0f, 4.0f }, 0.1f, { 4.0f, 4.0f }, kPi / 8.0f },
        { 6, { 0.35f }, 1.0f, { 0.01f }, 0.35f / 0.70710677f },
        { 10, { 0.35f, 0.0f, 0.35f }, 0.0f, { 0.5f, 0.0f, 0.5f },
            std::pow(std::acos(std::sqrt(1.0f - 0.35f)), 2.0f) },
        { 17, { 0.35f, 1.4f }, 1.0f, { 0.05f, 1.4f },
            std::pow(std::acos(std::sqrt(1.0f - 0.35f)), 2.0f) },
        { 19, { 0.35f, 0.1f }, 0.0f, { 0.65f, 0.1f },
            std::pow(std::acos(std::sqrt(1.0f - 0.35f)), 2.0f) },
        { 18, { 0.0f, 0.35f, 0.35f, 1.4f }, 0.5f, { 0.0f, 0.35f, 0.35f, 1.4f },
            std::pow(std::acos(std::sqrt(1.0f - 0.175f)), 2.0f) },
    };
    for (const auto& c : cases) {
        const auto model = createModel(c.index);
        std::vector<float> p(c.defaults.size());
        model->defaultLobeParameters(p.data());
        for (std::size_t i = 0; i < p.size(); ++i)
            EXPECT_NEAR(p[i], c.defaults[i], 1e-6f) << c.index << " default " << i;
        // The widths have to be checked before the gloss call, which may overwrite p.
        EXPECT_NEAR(model->lobeWidth(p.data()), c.width, 1e-5f) << c.index;
        EXPECT_NEAR(model->samplingLobeWidth(p.data()), c.width * 0.70710677f, 1e-5f) << c.index;
        // p still holds the defaults at this point, and the expected values for parameters that
        // gloss doesn't touch depend on that.
        model->lobeParametersFromGloss(p.data(), c.gloss);
        for (std::size_t i = 0; i < p.size(); ++i)
            EXPECT_NEAR(p[i], c.fromGloss[i], 1e-6f) << c.index << " gloss " << i;
    }
}

TEST(LegacyBrdfModels, OptimizerSpaceRoundTripsAndClamps)
{
    const struct {
        int index;
        // The unclamped widths follow 0.1 / value, so 0.2 becomes 0.5. For index 6, 0.05 would
        // give 2 and is limited to 1, while 1000 would give 0.0001 and is raised to 0.001.
        std::vector<float> values; // optimizer space
        std::vector<float> parameters; // fromOptimizerSpace
    } clamps[] = {
        { 6, { 0.05f }, { 1.0f } },
        { 6, { 1000.0f }, { 0.001f } },
        { 0, { -3.0f }, { 0.0f } },
        // c limited to |sx − sy| min(sx, sy) = 0.5 x 0.5.
        { 10, { 0.1f, 0.9f, 0.2f }, { 1.0f, 0.25f, 0.5f } },
        { 17, { 1000.0f, 9.0f }, { 0.001f, 5.0f } },
        { 19, { 0.01f, -1.0f }, { 2.0f, 0.0f } },
        { 20, { 7.0f, 1.0f, 0.5f, 2.0f }, { 7.0f, 0.1f, 0.2f, 1.0f } },
    };
    for (const auto& c : clamps) {
        const auto model = createModel(c.index);
        std::vector<float> p(c.parameters.size());
        model->fromOptimizerSpace(c.values.data(), p.data());
        for (std::size_t i = 0; i < p.size(); ++i)
            EXPECT_NEAR(p[i], c.parameters[i], 1e-6f) << c.index << " parameter " << i;
    }
    // A round trip works just for parameters inside the clamping ranges, so new entries in
    // sampleParameters must respect those limits.
    for (int index = 0; index < 21; ++index) {
        const auto model = createModel(index);
        const auto p = sampleParameters(index);
        std::vector<float> values(p.size());
        std::vector<float> back(p.size());
        model->toOptimizerSpace(p.data(), values.data());
        model->fromOptimizerSpace(values.data(), back.data());
        // The bound is relative for parameters above 1, such as the exponent 30, and absolute for
        // the rest.
        for (std::size_t i = 0; i < p.size(); ++i)
            EXPECT_NEAR(back[i], p[i], 1e-5f * std::max(1.0f, p[i])) << index << " " << i;
    }
}

TEST(LegacyBrdfModels, SampledWardDirectionsCarryTheirPairDensity)
{
    // t, b and zenith form the orthonormal frame in which the sampler builds its direction.
    const float t[3] = { 1.0f, 0.0f, 0.0f };
    const float b[3] = { 0.0f, 1.0f, 0.0f };
    const Vec v = unit(0.2f, -0.3f, 1.0f);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    int above = 0;
    for (int i = 0; i < 200; ++i) {
        float o[3];
        // The sampled direction is written to o, and the return value is its density.
        const float density
            = sampleWardLobe(0.2f, uniform(random), uniform(random), v.x, o, t, b, zenith);
        EXPECT_NEAR(o[0] * o[0] + o[1] * o[1] + o[2] * o[2], 1.0f, 1e-5f);
        // A sample can fall below the surface. It must then carry a density of exactly 0, and
        // there is nothing further to compare.
        if (o[2] <= 0.0f) {
            EXPECT_EQ(density, 0.0f);
            continue;
        }
        ++above;
        // The allowed error is a thousandth of the density itself, because a narrow lobe's
        // densities vary over a wide range.
        EXPECT_NEAR(density, wardPairPdf(0.2f, o, v.x, zenith), 1e-3f * density) << i;
    }
    // Without this check the test could pass with nearly all samples below the horizon and hardly
    // any density compared.
    EXPECT_GT(above, 150);
}

} // namespace
} // namespace MIRAVEL::legacy::common
