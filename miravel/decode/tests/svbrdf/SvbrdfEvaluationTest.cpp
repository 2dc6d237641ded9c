/*
 * Exercises the svbrdf model directly, with parameters set by index instead of loaded from items.
 * The tests cover refused arguments, evaluation with and without a prepared record, the effect of
 * a clear coat on reflection and transmission, concurrent use, and sizes beyond three channels and
 * a few lobes. Models are set up completely, coat description and coat parameters included, before
 * they are evaluated. A smooth coat's mirror reflection comes from evaluateClearcoatReflection,
 * while a rough coat's reflection is part of evaluate.
 */
#include "SvbrdfTestModels.h"

#include <lumf/resource/ColorSpec.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using MIRAVEL::brdf::BrdfModelInfo;
using MIRAVEL::brdf::svbrdf;
using MIRAVEL::brdf::test::coatDescription;
using MIRAVEL::brdf::test::makeGgxModel;
using MIRAVEL::brdf::test::thrownText;
using MIRAVEL::brdf::test::uniformResource;
using Type = RepresentationParameterTypeBase;
namespace decode = MIRAVEL::decode;

namespace {

const std::pair<double, double> position { 1.0, 2.0 };
const lumf::ImageOrigin anyOrigin;
const float up[3] = { 0.0f, 0.0f, 1.0f };
const float light[3] = { 0.3f, 0.1f, 0.9486833f };
const float viewDirection[3] = { -0.5f, 0.2f, 0.8426150f };

// A null record makes the model work out its parameters at the position itself; otherwise the
// given record is used. Sizing by the channel count lets the same helper serve three channels and
// a spectral target.
std::vector<float> evaluate(
    const svbrdf& model, bool withCoat, const float* record = nullptr, float* alpha = nullptr)
{
    std::vector<float> values(std::size_t(model.getChannelCount()), -1.0f);
    model.evaluate(values.data(), alpha, model.getChannelCount(), light, viewDirection, position,
        anyOrigin, 0, false, withCoat, record);
    return values;
}

void addSmoothCoat(svbrdf& model, float ior)
{
    model.setCoatingDescription(coatDescription(TransmissionVariantBase::RefractiveDirac,
        decode::ClearcoatRefractionVariant(ClearcoatRefractionVariantBase::NoSolidAngleCompression),
        false));
    // Coat parameter 19 holds the index of refraction. An index of 1 makes a coat without Fresnel
    // reflection or bending, which isolates its other effects.
    model.coatParameter(19) = uniformResource({ ior }, Type::IOR);
}

TEST(SvbrdfEvaluation, RefusesNullOutputsAndForeignChannelCounts)
{
    const auto model = makeGgxModel();
    // Four floats cover the largest channel count passed below, so the array fits the requested
    // count in each call.
    float values[4] = {};
    float mirrored[3] = {};
    const std::string nullText = "Invalid output argument (null pointer)";
    const std::string channelText = "Number of color channels does not match target color spec";
    EXPECT_EQ(thrownText([&] {
        model->evaluate(nullptr, nullptr, 3, light, viewDirection, position, anyOrigin, 0, false,
            false, nullptr);
    }),
        nullText);
    EXPECT_EQ(thrownText([&] {
        model->evaluateClearcoatReflection(
            values, 3, viewDirection, nullptr, position, anyOrigin, 0, false, nullptr);
    }),
        nullText);
    // The model has three channels here. Counts of 4, 1 and 2 try both sides, through each of the
    // three evaluation methods.
    EXPECT_EQ(thrownText([&] {
        model->evaluate(values, nullptr, 4, light, viewDirection, position, anyOrigin, 0, false,
            false, nullptr);
    }),
        channelText);
    EXPECT_EQ(thrownText([&] {
        model->evaluateTransmission(
            values, 1, viewDirection, position, anyOrigin, 0, false, false, nullptr);
    }),
        channelText);
    EXPECT_EQ(thrownText([&] {
        model->evaluateClearcoatReflection(
            values, 2, viewDirection, mirrored, position, anyOrigin, 0, false, nullptr);
    }),
        channelText);
}

TEST(SvbrdfEvaluation, WithoutABrdfModelZerosAndAlphaOne)
{
    // No BRDF model and no coat is set. The coat is requested all the same, and the outputs must
    // still be overwritten with zeros, with alpha at 1.
    const svbrdf model;
    float alpha = -1.0f;
    EXPECT_EQ(evaluate(model, true, nullptr, &alpha), std::vector<float>(3, 0.0f));
    EXPECT_EQ(alpha, 1.0f);
    std::vector<float> transmission(3, -1.0f);
    model.evaluateTransmission(
        transmission.data(), 3, viewDirection, position, anyOrigin, 0, false, true, nullptr);
    EXPECT_EQ(transmission, std::vector<float>(3, 0.0f));
}

TEST(SvbrdfEvaluation, AGivenRecordIsUsedAsItIs)
{
    const auto model = makeGgxModel();
    std::vector<float> record(model->getEvaluationRecordSize() / sizeof(float));
    // The record is prepared for the same position that evaluate uses, which is why the two
    // results below may be compared for exact equality.
    model->prepareEvaluationRecord(position, anyOrigin, record.data(), 0, false, false, false);
    EXPECT_EQ(evaluate(*model, false, record.data()), evaluate(*model, false));
    // The first float of the record is alpha. The value 0.25 has to come back unchanged as the
    // alpha output.
    record[0] = 0.25f;
    // The view points into the record and copies nothing, so writing through it changes what the
    // next evaluation reads.
    const auto viewOfRecord = svbrdf::makeParameterRecordView(
        record.data(), model->brdfModel.get(), nullptr, nullptr, 3);
    viewOfRecord.diffuseColor[0] = 0.0f;
    float alpha = 0.0f;
    const auto changed = evaluate(*model, false, record.data(), &alpha);
    EXPECT_EQ(alpha, 0.25f);
    // Losing the red diffuse part must lower the first channel. If the model worked out its
    // parameters again, both results would be equal.
    EXPECT_LT(changed[0], evaluate(*model, false)[0]);
}

TEST(SvbrdfEvaluation, ALightBelowTheSurfaceLeavesNoDiffuseTerm)
{
    auto model = makeGgxModel();
    // A black parameter 2 removes the specular term, so whatever remained would be diffuse.
    model->parameter(2) = uniformResource({ 0.0f, 0.0f, 0.0f }, Type::Color);
    // Unit length with a negative z: the light arrives from behind the surface, where the cosine
    // must not add a negative contribution.
    const float below[3] = { 0.3f, 0.0f, -0.9539392f };
    std::vector<float> values(3, -1.0f);
    model->evaluate(values.data(), nullptr, 3, below, viewDirection, position, anyOrigin, 0, false,
        false, nullptr);
    EXPECT_EQ(values, std::vector<float>(3, 0.0f));
}

TEST(SvbrdfEvaluation, CoatColourTwiceOnReflectionOnceOnTransmission)
{
    // A coat of index 1 passes everything: only its colour and internal
    // reflection change the values.
    auto plain = makeGgxModel();
    addSmoothCoat(*plain, 1.0f);
    auto coloured = makeGgxModel();
    addSmoothCoat(*coloured, 1.0f);
    // Coat parameter 13 is the coat colour. Light crosses the coat on its way in and again on its
    // way out, so reflection is scaled by the squares 0.25, 0.64 and 1.
    coloured->coatParameter(13) = uniformResource({ 0.5f, 0.8f, 1.0f }, Type::Color);
    // Coat parameter 20 sets the internal reflection. The expected values contain no factor for
    // it, so it must have no effect on a smooth coat.
    coloured->coatParameter(20) = uniformResource({ 0.25f }, Type::SpecularAmount);
    const auto reference = evaluate(*plain, true);
    const auto values = evaluate(*coloured, true);
    const float colour[3] = { 0.5f, 0.8f, 1.0f };
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(values[c], reference[c] * colour[c] * colour[c], 1e-6f * reference[c])
            << "a smooth coat has no internal reflection: " << c;

    std::vector<float> plainT(3), colouredT(3);
    plain->evaluateTransmission(
        plainT.data(), 3, viewDirection, position, anyOrigin, 0, false, true, nullptr);
    coloured->evaluateTransmission(
        colouredT.data(), 3, viewDirection, position, anyOrigin, 0, false, true, nullptr);
    // Transmitted light crosses the coat once, so the factors are the plain 0.5, 0.8 and 1.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(colouredT[c], plainT[c] * colour[c], 1e-6f) << c;
}

TEST(SvbrdfEvaluation, TransmissionOfABlackColourStaysBlack)
{
    auto model = makeGgxModel();
    // Parameter 13 is the transmission colour.
    model->parameter(13) = uniformResource({ 0.0f, 0.0f, 0.0f }, Type::Color);
    std::vector<float> values(3, -1.0f);
    model->evaluateTransmission(
        values.data(), 3, viewDirection, position, anyOrigin, 0, false, false, nullptr);
    EXPECT_EQ(values, std::vector<float>(3, 0.0f));

    // A grey transmission loses what the Fresnel-weighted specular takes.
    model->parameter(13) = uniformResource({ 0.5f, 0.5f, 0.5f }, Type::Color);
    model->evaluateTransmission(
        values.data(), 3, viewDirection, position, anyOrigin, 0, false, false, nullptr);
    const float c = viewDirection[2];
    // Schlick's approximation with a reflectance of 0.04 at normal incidence. For c = 0.842615 the
    // power term is about 0.0000966, so f is about 0.040093.
    const float f = 0.04f + 0.96f * std::pow(1.0f - c, 5.0f);
    // The weight is capped at 1, and 0.5 / 0.04 = 12.5 reaches the cap. The expected value below
    // is then 0.5 * (1 - 0.040093) / 0.96, about 0.49995.
    const float k = std::min(0.5f / 0.04f, 1.0f);
    EXPECT_NEAR(values[0], 0.5f * (1.0f - k * f) / (1.0f - k * 0.04f), 1e-6f);
}

TEST(SvbrdfClearcoatReflection, FresnelOfAMirrorCoat)
{
    auto model = makeGgxModel();
    addSmoothCoat(*model, 1.5f);
    struct Case {
        const char* title;
        float cosine;
        float expected;
    };
    // At normal incidence the index 1.5 gives (0.5 / 2.5)² = 0.04. At a cosine of 0.0079 the
    // dielectric Fresnel formula alone would give about 0.955, so the expected 1 pins down a limit
    // near grazing below which the coat reflects everything. Directions below the surface fall
    // under the same rule.
    const Case cases[] = {
        { "normal incidence", 1.0f, 0.04f },
        { "just below the grazing limit", 0.0079f, 1.0f },
        { "below the surface", -0.3f, 1.0f },
    };
    for (const Case& c : cases) {
        // Completes a unit vector in the xz plane. The maximum keeps rounding from putting a
        // negative number under the root.
        const float sine = std::sqrt(std::max(0.0f, 1.0f - c.cosine * c.cosine));
        const float incoming[3] = { sine, 0.0f, c.cosine };
        float values[3] = { -1, -1, -1 };
        float mirrored[3] = {};
        model->evaluateClearcoatReflection(
            values, 3, incoming, mirrored, position, anyOrigin, 0, false, nullptr);
        for (float v : values)
            EXPECT_NEAR(v, c.expected, 1e-6f) << c.title;
        // Mirroring about the normal flips x and y and keeps z, even for the direction below the
        // surface, whose z stays at -0.3.
        EXPECT_NEAR(mirrored[0], -sine, 1e-6f) << c.title;
        EXPECT_NEAR(mirrored[2], c.cosine, 1e-6f) << c.title;
    }

    // With no step in the index, ((1 - 1) / (1 + 1))² leaves nothing to reflect.
    auto unitIor = makeGgxModel();
    addSmoothCoat(*unitIor, 1.0f);
    float values[3] = { -1, -1, -1 };
    float mirrored[3] = {};
    unitIor->evaluateClearcoatReflection(
        values, 3, up, mirrored, position, anyOrigin, 0, false, nullptr);
    EXPECT_NEAR(values[0], 0.0f, 1e-7f);
}

TEST(SvbrdfClearcoatReflection, ZerosWithoutAMirrorCoat)
{
    const auto bare = makeGgxModel();
    auto rough = makeGgxModel();
    // The last argument is true here and false in addSmoothCoat. Together with the lobe of 0.2 in
    // coat parameter 5 it makes the coat rough, so it has no mirror direction.
    rough->setCoatingDescription(coatDescription(TransmissionVariantBase::RefractiveDirac,
        decode::ClearcoatRefractionVariant(ClearcoatRefractionVariantBase::NoSolidAngleCompression),
        true));
    rough->coatParameter(19) = uniformResource({ 1.5f }, Type::IOR);
    rough->coatParameter(5) = uniformResource({ 0.2f }, Type::Lobe);
    for (const svbrdf* model : { bare.get(), rough.get() }) {
        float values[3] = { -1, -1, -1 };
        // Starts at 9 so that the zeros checked below must have been written by the call.
        float mirrored[3] = { 9, 9, 9 };
        model->evaluateClearcoatReflection(
            values, 3, up, mirrored, position, anyOrigin, 0, false, nullptr);
        EXPECT_EQ(std::vector<float>(values, values + 3), std::vector<float>(3, 0.0f));
        EXPECT_EQ(std::vector<float>(mirrored, mirrored + 3), std::vector<float>(3, 0.0f));
    }
    // The rough coat's reflectance enters the full evaluation instead.
    const auto withCoat = evaluate(*rough, true);
    auto smooth = makeGgxModel();
    addSmoothCoat(*smooth, 1.5f);
    // The smooth coat adds no highlight to the full evaluation, as its mirror part is evaluated
    // separately. With the same index, the rough coat must therefore come out brighter.
    EXPECT_GT(withCoat[2], evaluate(*smooth, true)[2]);
}

TEST(SvbrdfEvaluation, EightThreadsGiveTheSingleThreadResultsBitForBit)
{
    auto model = makeGgxModel();
    addSmoothCoat(*model, 1.5f);
    const int samples = 200;
    const auto direction = [](int i, float* out) {
        // Theta runs from 0.05 to 0.05 + 1.4 * 16 / 17, about 1.37, and so stays below a right
        // angle: all directions lie above the surface.
        const float theta = 0.05f + 1.4f * float(i % 17) / 17.0f;
        const float phi = 0.37f * float(i);
        out[0] = std::sin(theta) * std::cos(phi);
        out[1] = std::sin(theta) * std::sin(phi);
        out[2] = std::cos(theta);
    };
    const auto run = [&](std::vector<float>& out) {
        out.resize(std::size_t(samples) * 3);
        for (int i = 0; i < samples; ++i) {
            float l[3], v[3];
            direction(i, l);
            direction(i * 7 + 3, v);
            // Even samples ask for the coat and odd ones do not, so threads running at the same
            // time mix both paths through the shared model.
            model->evaluate(out.data() + 3 * i, nullptr, 3, l, v, { 0.5 * i, 0.25 * i }, anyOrigin,
                0, false, (i % 2) == 0, nullptr);
        }
    };
    std::vector<float> reference;
    run(reference);
    std::vector<std::vector<float>> results(8);
    std::vector<std::thread> threads;
    for (auto& result : results)
        threads.emplace_back([&run, &result] { run(result); });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(
            std::memcmp(result.data(), reference.data(), reference.size() * sizeof(float)), 0);
}

TEST(SvbrdfEvaluation, SpectralTargetOfEightyOneWavelengths)
{
    std::vector<float> wavelengths(81);
    std::vector<float> diffuse(81);
    for (int i = 0; i < 81; ++i) {
        // Covers 380 to 780 in steps of 5, since 380 + 5 * 80 = 780. The diffuse value climbs from
        // 0 to 1 alongside, which gives each wavelength its own expected result.
        wavelengths[std::size_t(i)] = 380.0f + 5.0f * float(i);
        diffuse[std::size_t(i)] = float(i) / 80.0f;
    }
    const auto spectral = lumf::resource::ColorSpec::fromSpectralWavelengthList(wavelengths, "81");
    auto model = makeGgxModel();
    auto diffuseResource = uniformResource(diffuse, Type::Color);
    diffuseResource->setColorSpec(spectral);
    model->parameter(0) = diffuseResource;
    auto white = uniformResource(std::vector<float>(81, 1.0f), Type::Color);
    white->setColorSpec(spectral);
    // A parameter that is the same at all wavelengths keeps the specular part equal in all
    // channels, and the subtraction below relies on that.
    model->parameter(2) = white;
    model->parameter(13) = nullptr;
    // Called once parameters 0 and 2 carry the spectral colour spec and parameter 13 is cleared.
    // From here on the model has 81 channels.
    model->setTargetColorSpec(spectral, false);
    ASSERT_EQ(model->getChannelCount(), 81);
    addSmoothCoat(*model, 1.5f);
    model->coatParameter(13) = white;

    const auto values = evaluate(*model, false);
    const float cosine = light[2];
    for (int i = 0; i < 81; ++i)
        EXPECT_NEAR(values[std::size_t(i)] - values[0],
            diffuse[std::size_t(i)] * cosine / 3.1415927f, 1e-5f)
            << i;
    const auto coated = evaluate(*model, true);
    for (float v : coated)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(SvbrdfEvaluation, ManyGaussianLobesUseTheHeapAndAgreeWithAGivenRecord)
{
    BrdfModelInfo info;
    info.modelKind = decode::SpecularVariant(SpecularVariantBase::Gaussian);
    info.numGaussLobes = 40;
    info.numGaussParams = 4;
    info.gaussThetaAngles = { 0.1f, 0.4f, 0.7f, 1.0f, 1.3f };
    svbrdf model;
    model.setModelInfo(info, 0);
    // 40 lobes with 4 parameters at each of 5 theta angles make 40 * 4 * 5 = 800 values, far more
    // than the other models here need in a record.
    ASSERT_EQ(model.brdfModel->getNumGaussianLobeParameters(), 800);
    model.parameter(0) = uniformResource({ 0.2f, 0.3f, 0.4f }, Type::Color);
    std::vector<float> record(model.getEvaluationRecordSize() / sizeof(float));
    model.prepareEvaluationRecord(position, anyOrigin, record.data(), 0, false, false, true);
    const auto direct = evaluate(model, false);
    // Both ways must agree exactly: parameters worked out during the call, and the same ones
    // prepared beforehand in a buffer owned by the caller.
    EXPECT_EQ(direct, evaluate(model, false, record.data()));
    for (float v : direct)
        EXPECT_TRUE(std::isfinite(v));
}

} // namespace
