/*
 * Checks the clear coat's reflection and transmission models against worked values, then the
 * CoatingLayer factory functions that choose a model from decoded description values. The normal
 * is the z axis throughout, so the third component of a direction is its cosine to the normal. A
 * transmission model's evaluate may overwrite the directions it is given with refracted ones, so
 * the tests pass it mutable copies. A refused description is recognised by the exact text of the
 * std::runtime_error that the factory throws.
 */
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/CoatingLayer.h>

#include "BrdfTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The clear coat's reflection and transmission models and how a coating
// layer's description selects them.

namespace MIRAVEL::brdf {
namespace {

const float up[3] = { 0.0f, 0.0f, 1.0f };

// The tilt is measured from the normal, so 60 degrees gives a third component of 0.5.
std::vector<float> atDegrees(float degrees)
{
    return test::direction(degrees * test::pi / 180.0f, 0.0f);
}

TEST(ClearCoatReflection, RoughLobeAndSmoothCoat)
{
    const RoughClearCoatReflectionLumf18 rough;
    // G = 1, F = 0.04, D u = 1: 0.04 / (4 pi a^2).
    EXPECT_NEAR(rough.evaluate(up, 1.5f, 0.1f, up, up), 0.3183099f, 1e-6f);
    // With a = 0 the formula above would divide by zero; the model has to answer exactly 0
    // instead.
    EXPECT_EQ(rough.evaluate(up, 1.5f, 0.0f, up, up), 0.0f);
    // An index of 1 gives F = ((1 - 1) / (1 + 1))^2 = 0, so nothing is reflected whatever the
    // roughness.
    EXPECT_EQ(rough.evaluate(up, 1.0f, 0.1f, up, up), 0.0f);
    EXPECT_EQ(SmoothClearCoat().evaluate(up, 1.5f, 0.1f, up, up), 0.0f);
    EXPECT_TRUE(rough.isRough());
    EXPECT_FALSE(SmoothClearCoat().isRough());
}

// The rough coat is a GGX lobe: reciprocal in the cosine-weighted sense.
TEST(ClearCoatReflection, RoughLobeIsReciprocal)
{
    const RoughClearCoatReflectionLumf18 rough;
    for (const float a : { 0.05f, 0.3f })
        for (const float lt : { 5.0f, 40.0f, 70.0f })
            for (const float vt : { 10.0f, 50.0f, 80.0f }) {
                // The azimuths 0.3 and 2.5 keep the two directions out of a common plane with the
                // normal, so the half vector is a general one.
                const auto l = test::direction(lt * test::pi / 180, 0.3f);
                const auto v = test::direction(vt * test::pi / 180, 2.5f);
                // evaluate includes the cosine of the light direction. Dividing by it leaves the
                // bare lobe, which must not change when light and view are swapped.
                const float forward = rough.evaluate(up, 1.5f, a, l.data(), v.data()) / l[2];
                const float backward = rough.evaluate(up, 1.5f, a, v.data(), l.data()) / v[2];
                // The relative part of the tolerance covers rounding in large values; the small
                // constant covers pairs far from the narrow lobe, where both results are close to
                // 0.
                EXPECT_NEAR(forward, backward, 1e-4f * std::max(forward, backward) + 1e-12f);
            }
}

TEST(ClearCoatTransmission, LightAlongTheNormalViewAtSixtyDegrees)
{
    // Light along the normal passes 1 - 0.04 = 0.96 and the view at 60 degrees about 0.91081,
    // product 0.87438. The compressed model divides this by 1.5^2 = 2.25. The simple model uses
    // Schlick's term for the view, 0.04 + 0.96 * 0.5^5 = 0.07, and keeps 1 - 0.07.
    const struct {
        const char* what;
        std::shared_ptr<ClearCoatTransmissionModel> model;
        float expected;
    } cases[] = {
        { "refractive", std::make_shared<RefractiveCCTModel>(), 0.8743808f },
        { "refractive, compressed", std::make_shared<RefractiveCCTModelLumf18>(), 0.3886137f },
        { "simple non-refractive", std::make_shared<SimpleNonRefractiveCCTModel>(), 0.93f },
    };
    for (const auto& c : cases) {
        // Both directions are built anew for each model, because a refracted view left by one case
        // would spoil the next.
        std::vector<float> l(up, up + 3);
        std::vector<float> v = atDegrees(60.0f);
        EXPECT_NEAR(c.model->evaluate(up, 1.5f, l.data(), v.data()), c.expected, 1e-6f) << c.what;
        // A refracting model must also have bent the view in place: sin = 0.8660 / 1.5 = 0.57735,
        // so the cosine is sqrt(1 - 1/3) = 0.8165.
        if (c.model->getTransmissionModel() == TransmissionVariantBase::RefractiveDirac) {
            EXPECT_NEAR(v[2], 0.8164966f, 1e-6f) << c.what;
        }
    }
}

TEST(ClearCoatTransmission, NormalIncidenceAndIndexOne)
{
    // The order must match normalIncidence below, since both arrays are read with the same index.
    const std::shared_ptr<ClearCoatTransmissionModel> models[] = {
        std::make_shared<RefractiveCCTModel>(),
        std::make_shared<RefractiveCCTModelLumf18>(),
        std::make_shared<NonRefractiveCCTModel>(),
        std::make_shared<SimpleNonRefractiveCCTModel>(),
    };
    // The simple model loses only the larger reflectance: 1 - 0.04.
    const float normalIncidence[] = { 0.9216f, 0.4096f, 0.9216f, 0.96f };
    // The two exact models lose 0.04 on the way in and again on the way out, 0.96^2 = 0.9216;
    // compression turns this into 0.9216 / 2.25 = 0.4096.
    for (std::size_t i = 0; i < 4; ++i) {
        float l[3] = { 0, 0, 1 };
        float v[3] = { 0, 0, 1 };
        EXPECT_NEAR(models[i]->evaluate(up, 1.5f, l, v), normalIncidence[i], 1e-6f) << i;
        std::vector<float> sl = atDegrees(30.0f);
        std::vector<float> sv = atDegrees(70.0f);
        // With an index of 1 there is no boundary: the transmittance is exactly 1 and the oblique
        // view must come back bit for bit, also from the refracting models.
        const std::vector<float> before = sv;
        EXPECT_EQ(models[i]->evaluate(up, 1.0f, sl.data(), sv.data()), 1.0f) << i;
        EXPECT_EQ(sv, before) << i;
    }
}

TEST(ClearCoatTransmission, DirectionsBelowOrAtTheHorizon)
{
    // Refraction fails below the surface: 0, and that direction stays.
    const RefractiveCCTModel refractive;
    float l[3] = { 0, 0, 1 };
    float below[3] = { 0.6f, 0.0f, -0.8f };
    EXPECT_EQ(refractive.evaluate(up, 1.5f, l, below), 0.0f);
    EXPECT_EQ(below[2], -0.8f);
    // Within 0.008 of the horizon the exact transmittance is 0.
    const float grazing[3] = { std::sqrt(1.0f - 0.005f * 0.005f), 0.0f, 0.005f };
    // The cosine here is 0.005, under the limit, and the refracting and non-refracting models must
    // agree on it.
    EXPECT_EQ(NonRefractiveCCTModel().transmittance(up, 1.5f, grazing), 0.0f);
    EXPECT_EQ(refractive.transmittance(up, 1.5f, grazing), 0.0f);
}

// One row of the reflection tables. The rough flag is compared for accepted descriptions and is
// not read for refused ones.
struct ReflectionCase {
    const char* what;
    decode::SpecularVariant model;
    decode::BrdfModelVariant variant;
    decode::FresnelVariant fresnel;
    bool rough;
};

TEST(CoatingLayerModels, ReflectionModelFromTheDescription)
{
    using decode::BrdfModelVariant;
    using decode::FresnelVariant;
    using decode::SpecularVariant;
    const SpecularVariant ggx(SpecularVariantBase::GGX);
    const BrdfModelVariant ross(BrdfModelVariantBase::Ross2005);
    const FresnelVariant simple(FresnelVariantBase::SimpleFresnel);
    const ReflectionCase valid[] = {
        { "rough", ggx, ross, simple, true },
        { "smooth", {}, {}, {}, false },
        { "smooth with simple Fresnel", {}, {}, simple, false },
    };
    for (const auto& c : valid)
        EXPECT_EQ(
            CoatingLayer::createReflectionModel(c.model, c.variant, c.fresnel)->isRough(), c.rough)
            << c.what;
    // Each row departs from an accepted combination in a single value, so a failure points at the
    // check that let it through.
    const ReflectionCase invalid[] = {
        { "GGX without variant", ggx, {}, simple, false },
        { "GGX without Fresnel", ggx, ross, {}, false },
        { "smooth with a variant", {}, ross, {}, false },
        { "smooth with Schlick", {}, {}, FresnelVariant(FresnelVariantBase::Schlick1994), false },
        { "Ward", SpecularVariant(SpecularVariantBase::Ward), ross, simple, false },
    };
    for (const auto& c : invalid) {
        try {
            CoatingLayer::createReflectionModel(c.model, c.variant, c.fresnel);
            // Reached when nothing was thrown. The failure is not fatal, so the remaining rows
            // still run.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Invalid reflection model specification for coating layer")
                << c.what;
        }
    }
}

TEST(CoatingLayerModels, TransmissionModelFromTheDescription)
{
    using decode::ClearcoatRefractionVariant;
    using decode::TransmissionVariant;
    const TransmissionVariant refractive(TransmissionVariantBase::RefractiveDirac);
    const TransmissionVariant plain(TransmissionVariantBase::NonRefractiveDirac);
    const ClearcoatRefractionVariant uncompressed(
        ClearcoatRefractionVariantBase::NoSolidAngleCompression);
    const ClearcoatRefractionVariant dspbr(ClearcoatRefractionVariantBase::DSPBR2020x);
    // Reads the variant back from the created model, which shows what the factory made of the
    // requested one.
    const auto variantOf = [](const TransmissionVariant& m, const ClearcoatRefractionVariant& v) {
        return CoatingLayer::createTransmissionModel(m, v)->getTransmissionVariant();
    };
    EXPECT_EQ(variantOf(refractive, uncompressed), uncompressed);
    EXPECT_FALSE(variantOf(refractive, {}).isSet());
    // DSPBR2020x is not an error for a refracting coat, but it is dropped: the model reports no
    // variant. The non-refracting coat below keeps it.
    EXPECT_FALSE(variantOf(refractive, dspbr).isSet());
    EXPECT_EQ(variantOf(plain, dspbr), dspbr);
    EXPECT_FALSE(variantOf(plain, {}).isSet());
    EXPECT_FALSE(CoatingLayer::createTransmissionModel(plain, dspbr)->hasTransmissionColor());

    const struct {
        TransmissionVariant model;
        const char* message;
    } failures[] = {
        { TransmissionVariant(TransmissionVariantBase::GGX), "GGX transmission not supported" },
        { {}, "Invalid transmission model specification for coating layer" },
        { TransmissionVariant(std::wstring(L"Diffuse")),
            "Invalid transmission model specification for coating layer" },
    };
    // The variant passed here is one that the refracting model accepts, so the transmission model
    // alone causes the refusal. A name that is no coating model gets the same message as an unset
    // one.
    for (const auto& c : failures) {
        try {
            CoatingLayer::createTransmissionModel(c.model, uncompressed);
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }

    // Without an item a layer has no transmission model.
    EXPECT_EQ(makeCoatingLayer()->transmissionModel(), nullptr);
}

} // namespace
} // namespace MIRAVEL::brdf
