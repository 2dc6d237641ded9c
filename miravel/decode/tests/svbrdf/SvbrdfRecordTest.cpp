/*
 * Checks how an svbrdf model packs its parameters into the flat float record used for evaluation,
 * and how it packs Gaussian lobe images into layers. Most record tests build a model in memory,
 * put uniform resources under numbered keys, let fill() write a record and read it back by index
 * or through the view from viewOf(). The record's layout depends on the model and its coat, so a
 * view has to be made from the same model that filled the record. Warnings are counted through a
 * log capture that is set up before the first fill, because a model reports invalid resources once
 * until it is reset.
 */
#include "LumfLogCapture.h"
#include "SvbrdfTestModels.h"

#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/utils/Texture.h>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

using MIRAVEL::brdf::BrdfModelInfo;
using MIRAVEL::brdf::svbrdf;
using MIRAVEL::brdf::test::coatDescription;
using MIRAVEL::brdf::test::ggxInfo;
using MIRAVEL::brdf::test::makeGgxModel;
using MIRAVEL::brdf::test::uniformResource;
using Type = RepresentationParameterTypeBase;
namespace decode = MIRAVEL::decode;

namespace {

const std::pair<double, double> origin { 0.0, 0.0 };
constexpr const wchar_t* invalidResources = L"Invalid resources for given SVBRDF representation "
                                            L"(e.g. wrong number of channels)! Ignoring respective "
                                            L"resources.";

// Returns a freshly written record. The model needs its description first: without a BRDF model
// the record size is 0 and the vector stays empty.
std::vector<float> fill(const svbrdf& model, bool withCoat = false)
{
    // The size is given in bytes, hence the division. The marker -7 is a value no test stores, so
    // a float the model leaves alone can be recognised afterwards.
    std::vector<float> record(model.getEvaluationRecordSize() / sizeof(float), -7.0f);
    model.prepareEvaluationRecord(
        origin, lumf::ImageOrigin(), record.data(), 0, false, withCoat, false);
    return record;
}

// The view holds pointers into the vector, which is why the record is taken by non-const
// reference. Assigning a new record to the vector replaces its storage, so a new view is needed
// after each refill.
svbrdf::ParameterRecordView viewOf(const svbrdf& model, std::vector<float>& record)
{
    return svbrdf::makeParameterRecordView(record.data(), model.brdfModel.get(),
        model.coatTransmission.get(), model.coatReflection.get(), model.getChannelCount());
}

// Counts whole lines that equal the text exactly; a line with anything added before or after it
// does not count.
std::size_t count(const std::vector<std::wstring>& lines, const std::wstring& text)
{
    return std::size_t(std::count(lines.begin(), lines.end(), text));
}

// The angles all get the value 0.5, as these tests depend on how many there are and not on where
// they lie.
BrdfModelInfo gaussianInfo(int lobes, int parameters, int angles)
{
    BrdfModelInfo info;
    info.modelKind = decode::SpecularVariant(SpecularVariantBase::Gaussian);
    info.numGaussLobes = lobes;
    info.numGaussParams = parameters;
    info.gaussThetaAngles.assign(std::size_t(angles), 0.5f);
    return info;
}

// Builds one component per lobe, each a single texel with one value per channel. The values run on
// across components: with 4 channels and first = 10, component 1 holds 14 to 17, so a swapped lobe
// or parameter shows up. With 0 channels the components exist but hold no data.
lumf::resource::ResourcePtr gaussianResource(int components, int channels, float first)
{
    auto resource = boost::make_shared<lumf::resource::Resource>();
    for (int i = 0; i < components; ++i) {
        auto levels = boost::make_shared<lumf::resource::LevelList>(1);
        levels->front().resize(ov::ImageDimensions { 1, 1, 1, std::uint64_t(channels) });
        for (int c = 0; c < channels; ++c)
            levels->front().getData()[c] = first + float(i * channels + c);
        resource->addComponent(levels, {}, {});
    }
    return resource;
}

// The sizes are bytes of 4-byte floats: 92 is 23 floats for the anisotropic model under a smooth
// coat. A rough coat adds one float (96), and the refractive coat without solid angle compression
// adds three more (108).
TEST(SvbrdfRecord, SizeFollowsTheModelAndTheCoat)
{
    svbrdf model;
    EXPECT_EQ(model.getEvaluationRecordSize(), 0u) << "no BRDF model";
    model.setModelInfo(ggxInfo(true), 0);
    model.setCoatingDescription(coatDescription(TransmissionVariantBase::NonRefractiveDirac,
        decode::ClearcoatRefractionVariant(ClearcoatRefractionVariantBase::DSPBR2020x), false));
    EXPECT_EQ(model.getEvaluationRecordSize(), 92u);
    model.setCoatingDescription(coatDescription(TransmissionVariantBase::NonRefractiveDirac,
        decode::ClearcoatRefractionVariant(ClearcoatRefractionVariantBase::DSPBR2020x), true));
    EXPECT_EQ(model.getEvaluationRecordSize(), 96u);
    model.setCoatingDescription(coatDescription(TransmissionVariantBase::RefractiveDirac,
        decode::ClearcoatRefractionVariant(ClearcoatRefractionVariantBase::NoSolidAngleCompression),
        true));
    EXPECT_EQ(model.getEvaluationRecordSize(), 108u) << "a coloured coat adds a colour block";
}

// Without resources each part of the record still gets a defined value, so none of the -7 markers
// may remain in the parts checked here.
TEST(SvbrdfRecord, DefaultsWithoutResources)
{
    svbrdf model;
    model.setModelInfo(ggxInfo(), 0);
    auto record = fill(model, true);
    const auto view = viewOf(model, record);
    // The first 11 floats come before the blocks reached through the view. Index 0 is alpha, 1 to
    // 3 are the normal (0, 0, 1), and 9 and 10 take the coat's keys 19 and 20.
    EXPECT_EQ(std::vector<float>(record.begin(), record.begin() + 11),
        std::vector<float>({ 1, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0 }));
    EXPECT_EQ(view.specularLobe[0], 0.5f);
    EXPECT_EQ(view.fresnel[0], 1.0f);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(view.diffuseColor[c], 0.0f);
        EXPECT_EQ(view.specularColor[c], 1.0f);
        EXPECT_EQ(view.transmissionColor[c], 0.0f);
        EXPECT_EQ(view.clearcoatColor[c], 1.0f);
    }
}

// With no specular colour the default 1 is divided by F0: 1 / 0.04 = 25. For F0 = 0 the expected
// 1e8 equals 1 / 1e-8, so the divisor is kept from reaching zero.
TEST(SvbrdfRecord, SpecularColourWithoutResourceIsDividedByTheFresnelValue)
{
    struct Case {
        float f0;
        float expected;
    };
    // F0 = 0 must give a finite colour, not infinity.
    for (const Case c : { Case { 0.04f, 25.0f }, Case { 0.0f, 1e8f }, Case { 1.0f, 1.0f } }) {
        svbrdf model;
        model.setModelInfo(ggxInfo(), 0);
        model.parameter(6) = uniformResource({ c.f0 }, Type::Fresnel);
        auto record = fill(model);
        const auto view = viewOf(model, record);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_TRUE(std::isfinite(view.specularColor[channel])) << c.f0;
            EXPECT_FLOAT_EQ(view.specularColor[channel], c.expected) << c.f0;
        }
    }
    // With a specular factor present the result is the factor alone, 0.5, and not 0.5 / 0.04 =
    // 12.5.
    svbrdf withFactor;
    withFactor.setModelInfo(ggxInfo(), 0);
    withFactor.parameter(6) = uniformResource({ 0.04f }, Type::Fresnel);
    withFactor.specularFactor = uniformResource({ 0.5f }, Type::Color);
    auto record = fill(withFactor);
    EXPECT_FLOAT_EQ(viewOf(withFactor, record).specularColor[0], 0.5f)
        << "a factor keeps the colour from being divided";
}

// The diffuse colour (0.2, 0.4, 0.6) times (2, 3, 4) gives (0.4, 1.2, 2.4). The specular factor
// has a single value, which has to reach the third channel too.
TEST(SvbrdfRecord, ColourFactorsMultiplyChannelWise)
{
    auto model = makeGgxModel();
    model->diffuseFactor = uniformResource({ 2.0f, 3.0f, 4.0f }, Type::Color);
    model->specularFactor = uniformResource({ 0.5f }, Type::Color);
    auto record = fill(*model);
    const auto view = viewOf(*model, record);
    EXPECT_FLOAT_EQ(view.diffuseColor[0], 0.4f);
    EXPECT_FLOAT_EQ(view.diffuseColor[1], 1.2f);
    EXPECT_FLOAT_EQ(view.diffuseColor[2], 2.4f);
    EXPECT_FLOAT_EQ(view.specularColor[2], 0.5f);
}

TEST(SvbrdfRecord, ColoursFollowANewSpecAndNewResources)
{
    // The colour transforms are kept between fills: a changed target spec
    // or a replaced resource must still be read as the resource reads it.
    auto model = makeGgxModel();
    // Reads the resource directly in the wanted spec, at the same position and image origin as
    // fill() uses. The results are compared exactly, so both ways must apply the same transform.
    const auto colourAs = [](const lumf::resource::ResourcePtr& resource,
                              const lumf::resource::ColorSpecPtr& spec) {
        std::vector<float> values(3, 0.0f);
        EXPECT_TRUE(resource->getValuesAtMM(
            values.data(), 3, { 0.0, 0.0 }, lumf::ImageOrigin(), 0, false, spec, true, 0));
        return values;
    };
    // Each call fills a new record from the shared model, so a transform kept from the previous
    // call is what the next call would wrongly reuse.
    const auto diffuseOf = [&model] {
        auto record = fill(*model);
        const auto view = viewOf(*model, record);
        return std::vector<float>(view.diffuseColor, view.diffuseColor + 3);
    };
    const auto srgb = lumf::resource::ColorSpec::sRGB_E();
    const auto xyz = lumf::resource::ColorSpec::XYZ_E();
    model->parameter(0)->setColorSpec(srgb);
    ASSERT_EQ(diffuseOf(), colourAs(model->parameter(0), srgb));

    model->colorSpec = xyz;
    const std::vector<float> inXyz = colourAs(model->parameter(0), xyz);
    // If both specs gave equal numbers, a stale transform would go unnoticed in the checks that
    // follow.
    ASSERT_NE(inXyz, colourAs(model->parameter(0), srgb)) << "the specs must differ";
    EXPECT_EQ(diffuseOf(), inXyz);

    // Resource and target spec are changed one at a time, with a fill after each, so that neither
    // change can hide a failure to notice the other.
    model->parameter(0) = uniformResource({ 0.7f, 0.1f, 0.3f }, Type::Color);
    model->parameter(0)->setColorSpec(srgb);
    EXPECT_EQ(diffuseOf(), colourAs(model->parameter(0), xyz));
    model->colorSpec = srgb;
    EXPECT_EQ(diffuseOf(), colourAs(model->parameter(0), srgb));
    // The resource's own spec set again: now it is given in XYZ.
    model->parameter(0)->setColorSpec(xyz);
    EXPECT_EQ(diffuseOf(), colourAs(model->parameter(0), srgb));
    // The raw stored values would come back if the XYZ input were still taken as sRGB, the spec
    // this same resource had at the previous fill.
    EXPECT_NE(diffuseOf(), (std::vector<float> { 0.7f, 0.1f, 0.3f }));

    // A texture, read at the fill's position, takes the same transform.
    auto texture = boost::make_shared<lumf::resource::Resource>();
    auto levels = boost::make_shared<lumf::resource::LevelList>(1);
    levels->front().resize(ov::ImageDimensions { 2, 1, 1, 3 });
    // Two texels of three interleaved channels each, with different colours.
    const float texels[6] = { 0.9f, 0.5f, 0.1f, 0.2f, 0.6f, 0.8f };
    std::copy_n(texels, 6, levels->front().getData());
    texture->addComponent(levels, {}, {});
    texture->isTexture = true;
    texture->widthMM = texture->heightMM = 10.0;
    texture->parameterType = lumf::RepresentationParameterType(Type::Color);
    texture->setColorSpec(srgb);
    model->parameter(0) = texture;
    model->colorSpec = xyz;
    EXPECT_EQ(diffuseOf(), colourAs(texture, xyz));
    EXPECT_NE(colourAs(texture, xyz), colourAs(texture, srgb));
}

// Alpha is the first float of the record. Values outside 0 to 1 are cut to the nearer end and
// values inside pass unchanged.
TEST(SvbrdfRecord, AlphaIsClampedToTheUnitRange)
{
    const std::pair<float, float> cases[] = { { 1.3f, 1.0f }, { -0.2f, 0.0f }, { 0.4f, 0.4f } };
    for (const auto& [stored, expected] : cases) {
        auto model = makeGgxModel();
        model->parameter(25) = uniformResource({ stored }, Type::Alpha);
        EXPECT_FLOAT_EQ(fill(*model)[0], expected) << stored;
    }
}

// The stored vector is scaled to unit length first, and then its angle to the z axis is changed by
// the exaggeration. An exaggeration of 0 leaves the direction as it is.
TEST(SvbrdfRecord, NormalIsNormalisedThenExaggerated)
{
    auto model = makeGgxModel();
    // A length of 2 shows the scaling. The angle is 0 here, and the exaggeration keeps it at 0.
    model->parameter(1) = uniformResource({ 0.0f, 0.0f, 2.0f }, Type::Normal);
    model->normalExaggeration = 0.5f;
    auto record = fill(*model);
    EXPECT_FLOAT_EQ(record[3], 1.0f) << "straight up stays straight up";

    model->parameter(1) = uniformResource({ 0.0f, 3.0f, 3.0f }, Type::Normal);
    model->normalExaggeration = 0.0f;
    record = fill(*model);
    EXPECT_NEAR(record[2], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(record[3], std::sqrt(0.5f), 1e-6f);

    // theta = pi/4 becomes (1/2)^(1 - e) * pi/2.
    model->normalExaggeration = 0.5f;
    record = fill(*model);
    // About 1.111 radians, so the expected normal is roughly (0, 0.896, 0.444): tilted further
    // from z, with its direction in the plane kept.
    const float theta = std::pow(0.5f, 0.5f) * 1.5707964f;
    EXPECT_NEAR(record[1], 0.0f, 1e-6f);
    EXPECT_NEAR(record[2], std::sin(theta), 1e-6f);
    EXPECT_NEAR(record[3], std::cos(theta), 1e-6f);

    // A vector of length zero has no direction to scale to. It must come out as zero, neither NaN
    // nor the default normal (0, 0, 1).
    model->parameter(1) = uniformResource({ 0.0f, 0.0f, 0.0f }, Type::Normal);
    model->normalExaggeration = 0.0f;
    record = fill(*model);
    EXPECT_EQ(record[3], 0.0f) << "a zero normal stays zero";

    // Key 4 is read when key 1 is null. Its x axis vector differs from the default normal, so the
    // fallback can be told from having no normal at all.
    model->parameter(1) = nullptr;
    model->parameter(4) = uniformResource({ 1.0f, 0.0f, 0.0f }, Type::Normal);
    record = fill(*model);
    EXPECT_FLOAT_EQ(record[1], 1.0f) << "key 4 stands in for key 1";
}

// A single value is spread over all parameters of a block, here both lobe values of the
// anisotropic model. Any other mismatch, such as two values for three colour channels, counts as
// invalid.
TEST(SvbrdfRecord, OneLobeValueFillsEveryLobeParameterAndTwoOfThreeFail)
{
    LumfLogCapture log(base::logging::Channel {});
    svbrdf model;
    model.setModelInfo(ggxInfo(true), 0);
    model.parameter(5) = uniformResource({ 0.25f }, Type::Lobe);
    auto record = fill(model);
    EXPECT_EQ(viewOf(model, record).specularLobe[1], 0.25f);
    EXPECT_EQ(count(log.lines(), invalidResources), 0u);

    model.parameter(0) = uniformResource({ 0.1f, 0.2f }, Type::Lobe);
    // The second fill meets the same bad resource, but the flag set by the first one keeps it
    // silent. reset() clears the flag again.
    fill(model);
    fill(model);
    EXPECT_EQ(count(log.lines(), invalidResources), 1u) << "warned once";
    EXPECT_TRUE(model.invalidResourcesWarned);
    model.reset();
    EXPECT_FALSE(model.invalidResourcesWarned);
}

// Three lobes of four parameters at one angle need 3 * 4 * 1 = 12 values, taken component by
// component.
TEST(SvbrdfRecord, GaussianLobesByComponentAndTooFewComponentsWarnOnce)
{
    LumfLogCapture log(base::logging::Channel {});
    svbrdf model;
    model.setModelInfo(gaussianInfo(3, 4, 1), 0);
    ASSERT_EQ(model.brdfModel->getNumGaussianLobeParameters(), 12);

    model.parameter(32) = gaussianResource(3, 4, 10.0f);
    auto record = fill(model);
    const auto view = viewOf(model, record);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(view.specularLobe[i], 10.0f + float(i)) << i;

    // Two components offer only 8 of the 12 values. The whole block then falls back to 0.5; the 8
    // available values are not used in part.
    model.parameter(32) = gaussianResource(2, 4, 10.0f);
    record = fill(model);
    const auto shortView = viewOf(model, record);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(shortView.specularLobe[i], 0.5f) << i;
    fill(model);
    // Two separate messages come from the two fills with the short resource, each logged once.
    // They are counted before the next model is filled, since that model has a warning flag of its
    // own.
    EXPECT_EQ(count(log.lines(), L"Invalid GaussianLobe resource"), 1u);
    EXPECT_EQ(count(log.lines(), invalidResources), 1u);

    svbrdf empty;
    empty.setModelInfo(gaussianInfo(3, 4, 1), 0);
    // The number of components is right, but they carry no channels, so there is nothing to read
    // and the resource is treated as invalid.
    empty.parameter(32) = gaussianResource(3, 0, 0.0f);
    record = fill(empty);
    EXPECT_EQ(viewOf(empty, record).specularLobe[0], 0.5f) << "zero channels keep the defaults";
    EXPECT_TRUE(empty.invalidResourcesWarned);
}

// Filling is const for the caller but sets the warning flag, so the flag must be tested and set as
// one step for 400 parallel fills to log a single line.
TEST(SvbrdfRecord, ConcurrentFillsWarnOnce)
{
    LumfLogCapture log(base::logging::Channel {});
    auto model = makeGgxModel();
    model->parameter(0) = uniformResource({ 0.1f, 0.2f }, Type::Color);
    std::vector<std::thread> threads;
    // Every fill() call owns its record, so the threads share the model but no output buffer.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&model] {
            for (int i = 0; i < 50; ++i)
                fill(*model);
        });
    // All threads have to finish before the log is read, or a late second warning could be missed.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(count(log.lines(), invalidResources), 1u);
}

// Coat keys 19 and 20 go to fixed places near the front of the record, while the coat's colour and
// lobe have blocks of their own. The coat is rough because the lobe value is part of what is
// checked.
TEST(SvbrdfRecord, CoatBlocksOnlyWithTheCoat)
{
    auto model = makeGgxModel();
    model->setCoatingDescription(coatDescription(TransmissionVariantBase::RefractiveDirac,
        decode::ClearcoatRefractionVariant(ClearcoatRefractionVariantBase::NoSolidAngleCompression),
        true));
    model->coatParameter(19) = uniformResource({ 1.5f }, Type::IOR);
    model->coatParameter(13) = uniformResource({ 0.9f, 0.8f, 0.7f }, Type::Color);
    model->coatParameter(5) = uniformResource({ 0.2f }, Type::Lobe);
    model->coatParameter(20) = uniformResource({ 0.3f }, Type::SpecularAmount);

    auto record = fill(*model, true);
    auto view = viewOf(*model, record);
    EXPECT_FLOAT_EQ(record[9], 1.5f);
    EXPECT_FLOAT_EQ(record[10], 0.3f);
    EXPECT_FLOAT_EQ(view.clearcoatColor[1], 0.8f);
    EXPECT_FLOAT_EQ(*view.clearcoatLobe, 0.2f);

    // Puts the marker back, since the first fill has already written the coat's values into this
    // storage.
    record.assign(record.size(), -7.0f);
    // Coat off and the last flag on: the coat's parts are skipped and keep -7, while the base
    // material's parts are still written.
    model->prepareEvaluationRecord(
        origin, lumf::ImageOrigin(), record.data(), 0, false, false, true);
    view = viewOf(*model, record);
    EXPECT_EQ(record[9], -7.0f) << "untouched without the coat when only used parts count";
    EXPECT_EQ(*view.clearcoatLobe, -7.0f);
    EXPECT_FLOAT_EQ(view.diffuseColor[0], 0.2f);
}

} // namespace

namespace {

// Two texels wide, with four parameters per angle in the channels. Each value in the image is
// different, so a value taken from the wrong channel or texel is noticed.
MIRAVEL::utils::Texture<float> lobeImage(int angles, float base)
{
    MIRAVEL::utils::Texture<float> image;
    image.resize(ov::ImageDimensions { 2, 1, 1, std::uint64_t(4 * angles) });
    for (std::uint64_t i = 0; i < std::uint64_t(2 * 4 * angles); ++i)
        image.getData()[i] = base + float(i);
    return image;
}

// Packing reads the description, so it is set directly and no BRDF model is created. Two angles
// and two inputs give 2 * 2 = 4 layers with one channel per lobe parameter.
TEST(SvbrdfGaussianPacking, LayersPerAngleAndInputRotatedForFourParameters)
{
    svbrdf model;
    model.modelInfo = gaussianInfo(1, 4, 2);
    const auto first = lobeImage(2, 0.0f);
    // The first image holds 0 to 15 and this one 100 to 115, so a value tells which input it came
    // from.
    const auto second = lobeImage(2, 100.0f);
    MIRAVEL::utils::Texture<float> rotation;
    rotation.resize(ov::ImageDimensions { 2, 1, 1, 1 });
    rotation(0, 0, 0, 0) = 0.0f;
    rotation(1, 0, 0, 0) = 1.5707964f;
    MIRAVEL::utils::Texture<float> packed;
    model.packGaussianLobeTexture(2, 1, { &first, &second }, &rotation, packed);
    ASSERT_EQ(packed.getDepth(), 4u);
    ASSERT_EQ(packed.getChannels(), 4u);
    // Texel 0 unrotated: layer k n + l is angle k of input l.
    EXPECT_EQ(packed(0, 0, 1, 0), first(0, 0, 0, 0) + 100.0f) << "angle 0, input 1";
    // Layer 2 is angle 1 of input 0. The four parameters of angle 1 start at input channel 4, so
    // channel 3 of the layer comes from input channel 7.
    EXPECT_EQ(packed(0, 0, 2, 3), first(0, 0, 0, 7)) << "angle 1, input 0";
    // Texel 1 turned by a quarter: (q0, q1) becomes (q1, -q0).
    const float q0 = first(1, 0, 0, 4);
    const float q1 = first(1, 0, 0, 5);
    EXPECT_NEAR(packed(1, 0, 2, 0), q1, 1e-5f);
    EXPECT_NEAR(packed(1, 0, 2, 1), -q0, 1e-5f);
    // Only the first two parameters form the rotated pair; the third is carried over unchanged.
    EXPECT_EQ(packed(1, 0, 2, 2), first(1, 0, 0, 6));

    MIRAVEL::utils::Texture<Imath::half> halves;
    // Without a rotation image texel 1 is copied as it is. Layer 3 is angle 1 of input 1, and
    // channel 1 comes from input channel 4 + 1 = 5.
    model.packGaussianLobeTextureHalf(2, 1, { &first, &second }, nullptr, halves);
    EXPECT_EQ(float(halves(1, 0, 3, 1)), float(Imath::half(second(1, 0, 0, 5))));

    model.modelInfo = gaussianInfo(1, 2, 1);
    // The output is three texels wide and the input only two. The rotation image still asks for a
    // quarter turn at texel 1, which must have no effect with two parameters.
    model.packGaussianLobeTexture(3, 1, { &first }, &rotation, packed);
    EXPECT_EQ(packed.getChannels(), 2u);
    EXPECT_EQ(packed(1, 0, 0, 0), first(1, 0, 0, 0)) << "two parameters are never turned";
    EXPECT_EQ(packed(2, 0, 0, 0), 0.0f) << "beyond the input's extent";
}

} // namespace
