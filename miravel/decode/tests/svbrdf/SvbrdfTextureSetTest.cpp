/*
 * Checks the way from an svbrdf model's parameters to the textures and uniforms made for a
 * numbered target. Parameters are declared or set under keys, converted to float images with
 * factors and defaults applied, and then offered as counted texture records together with a
 * uniform map. The conversion and texture record tests set a target colour spec before they ask
 * for images. Which textures and uniforms exist follows from the model description, so it has to
 * be set before they are counted.
 */
#include "LumfLogCapture.h"
#include "SvbrdfTestModels.h"

#include <lumf/resource/ColorSpec.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using MIRAVEL::brdf::BrdfModelInfo;
using MIRAVEL::brdf::svbrdf;
using MIRAVEL::brdf::test::ggxInfo;
using MIRAVEL::brdf::test::makeGgxModel;
using MIRAVEL::brdf::test::uniformResource;
using Type = RepresentationParameterTypeBase;
using UniformMap = lumf::decoding::v1_9::detail::UniformMap;
using TextureRecord = lumf::decoding::v1_9::detail::TextureRecord;
namespace decode = MIRAVEL::decode;

namespace {

const lumf::ImageOrigin topLeft(lumf::ImageOrigin::TOP_LEFT);

// The whole line has to match, including the spacing inside the message.
bool logged(const std::vector<std::wstring>& lines, const std::wstring& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

/// A W x 1 texture resource of one channel holding `values`.
lumf::resource::ResourcePtr rowResource(const std::vector<float>& values, Type::value_type type)
{
    auto resource = boost::make_shared<lumf::resource::Resource>();
    resource->parameterType = lumf::RepresentationParameterType(type);
    resource->isTexture = true;
    resource->widthMM = 1.0;
    resource->heightMM = 1.0;
    resource->textureOrigin = topLeft;
    auto levels = boost::make_shared<lumf::resource::LevelList>(1);
    levels->front().resize(ov::ImageDimensions { values.size(), 1, 1, 1 });
    std::copy(values.begin(), values.end(), levels->front().getData());
    resource->addComponent(levels, {}, {});
    return resource;
}

// One lobe of four parameters, so the number of angles is the only thing that varies between
// tests.
BrdfModelInfo gaussianInfoAt(std::vector<float> angles)
{
    BrdfModelInfo info;
    info.modelKind = decode::SpecularVariant(SpecularVariantBase::Gaussian);
    info.numGaussLobes = 1;
    info.numGaussParams = 4;
    info.gaussThetaAngles = std::move(angles);
    return info;
}

} // namespace

// Several names may share one key; each new name adds a component to that key's resource. A name
// that is already known is found again instead.
TEST(SvbrdfParameterDeclaration, NamesBecomeComponentsOfTheKeysResource)
{
    svbrdf model;
    const lumf::RepresentationParameterType kind(Type::Lobe);
    auto& first
        = model.declareParameter(32, kind, nullptr, 3, std::nullopt, topLeft, "lobe0", false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 3u);
    model.declareParameter(32, kind, nullptr, 3, std::nullopt, topLeft, "lobe1", false);
    ASSERT_TRUE(model.parameter(32));
    EXPECT_EQ(model.parameter(32)->components.size(), 2u);
    EXPECT_EQ(model.namedResources.count("lobe0"), 1u);
    EXPECT_EQ(model.namedResources.count("lobe1"), 1u);
    // The default size (0, 0) and empty levels make a uniform resource
    // without origin, whatever the caller fills in later.
    EXPECT_FALSE(model.parameter(32)->isTexture);
    EXPECT_FALSE(model.parameter(32)->textureOrigin.isSet());

    // Set up only now, so the log holds nothing but the repeated declaration.
    LumfLogCapture log(base::logging::Channel {});
    // The repeated name asks for 5 levels where it had 3. The mismatch is logged and the new
    // number is used.
    auto& again
        = model.declareParameter(32, kind, nullptr, 5, std::nullopt, topLeft, "lobe0", false);
    EXPECT_EQ(again->size(), 5u);
    EXPECT_TRUE(
        logged(log.lines(), L"Number of levels (5 ) does not match previous definition (3)."));

    // A physical size makes a texture that keeps its origin.
    auto& sized = model.declareParameter(0, lumf::RepresentationParameterType(Type::Color), nullptr,
        1, std::pair<double, double> { 10.0, 20.0 }, topLeft, "", false);
    EXPECT_EQ(sized->size(), 1u);
    EXPECT_TRUE(model.parameter(0)->isTexture);
    EXPECT_EQ(model.parameter(0)->textureOrigin, topLeft);
    EXPECT_EQ(model.parameter(0)->widthMM, 10.0);
    // Key 40 lies outside the parameter range and throws, so no resource is created for it.
    EXPECT_THROW(model.declareParameter(40, kind, nullptr, 1, std::nullopt, topLeft, "x", false),
        std::out_of_range);
}

TEST(SvbrdfParameterConversion, ColourFactorsAndTheModelsOwnConversion)
{
    auto model = makeGgxModel();
    model->setTargetColorSpec(lumf::resource::ColorSpec::sRGB_E(), false);
    lumf::resource::FloatTexture out;

    // Only a factor: the factor itself, unscaled.
    model->parameter(0) = nullptr;
    model->diffuseFactor = uniformResource({ 0.5f, 0.25f, 0.125f }, Type::Color);
    ASSERT_TRUE(
        model->convertParameterTexture(1, 0, out, topLeft, 0, false, std::nullopt, std::nullopt));
    ASSERT_EQ(out.getChannels(), 3u);
    EXPECT_FLOAT_EQ(out.getData()[1], 0.25f);

    // A one-channel texture times a three-value factor widens to three.
    model->parameter(0) = rowResource({ 1.0f, 2.0f }, Type::Color);
    ASSERT_TRUE(
        model->convertParameterTexture(1, 0, out, topLeft, 0, false, std::nullopt, std::nullopt));
    ASSERT_EQ(out.getDimensions(), (ov::ImageDimensions { 2, 1, 1, 3 }));
    // Texel 0 is 1 * (0.5, 0.25, 0.125) and texel 1 is 2 * (0.5, 0.25, 0.125). The output keeps
    // the texture's width and takes its channel count from the factor.
    const float widened[6] = { 0.5f, 0.25f, 0.125f, 1.0f, 0.5f, 0.25f };
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(out.getData()[i], widened[i]) << i;

    // Anisotropic models turn the rotation into (cos 2 phi, sin 2 phi).
    auto anisotropic = std::make_shared<svbrdf>();
    anisotropic->setModelInfo(ggxInfo(true), 0);
    anisotropic->setTargetColorSpec(lumf::resource::ColorSpec::sRGB_E(), false);
    // Rotation 0 gives (1, 0), and 0.5 gives (cos 1, sin 1). One input channel becomes two, so the
    // second texel starts at index 2.
    anisotropic->parameter(7) = rowResource({ 0.0f, 0.5f }, Type::AnisoRotation);
    ASSERT_TRUE(anisotropic->convertParameterTexture(
        1, 7, out, topLeft, 0, false, std::nullopt, std::nullopt));
    ASSERT_EQ(out.getChannels(), 2u);
    EXPECT_NEAR(out.getData()[0], 1.0f, 1e-6f);
    EXPECT_NEAR(out.getData()[2], std::cos(1.0f), 1e-6f);
    EXPECT_NEAR(out.getData()[3], std::sin(1.0f), 1e-6f);
}

// getParameterTexture() always leaves an image behind in these two cases. A resource that cannot
// be used is logged; one that is simply absent is not.
TEST(SvbrdfParameterConversion, UnconvertibleResourcesFallBackToDefaultsWithOneWarning)
{
    auto model = makeGgxModel();
    model->setTargetColorSpec(lumf::resource::ColorSpec::sRGB_E(), false);
    // Five channels do not fit the single lobe value of an isotropic model.
    model->parameter(5) = uniformResource({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }, Type::Lobe);
    LumfLogCapture log(base::logging::Channel {});
    lumf::resource::FloatTexture out;
    // The requested size of 2 x 2 also applies to the default image, and all four texels hold the
    // lobe default 0.5.
    model->getParameterTexture(
        1, 5, out, topLeft, 0, false, ov::ImageDimensions { 2, 2, 1, 1 }, std::nullopt);
    EXPECT_EQ(out.getDimensions(), (ov::ImageDimensions { 2, 2, 1, 1 }));
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(out.getData()[i], 0.5f);
    const auto lines = log.lines();
    // Only the start of the line is compared, so the rest of the message may vary. The count must
    // be exactly one.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const std::wstring& line) {
                      return line.rfind(L"Invalid resource for given SVBRDF", 0) == 0;
                  }),
        1);
    // A missing normal is the unit normal, unlogged.
    model->getParameterTexture(1, 1, out, topLeft, 0, false, std::nullopt, std::nullopt);
    EXPECT_EQ(out.getDimensions(), (ov::ImageDimensions { 1, 1, 1, 3 }));
    EXPECT_EQ(std::vector<float>(out.getData(), out.getData() + 3),
        (std::vector<float> { 0.0f, 0.0f, 1.0f }));
}

// Targets 0, 1 and 2 are counted separately: here target 0 has the parameter textures, target 1 a
// single one for plain GGX, and target 2 none.
TEST(SvbrdfTextureSet, CountsAndUniformsPerTarget)
{
    svbrdf bare;
    bare.setModelInfo(ggxInfo(), 0);
    // GGX has Fresnel: keys 0, 1, 2, 5 and 6.
    EXPECT_EQ(bare.getNumTextures(0), 5u);
    EXPECT_EQ(bare.getNumTextures(1), 1u);
    EXPECT_EQ(bare.getNumTextures(2), 0u);
    UniformMap uniforms;
    // The normal exaggeration is given for target 1 but not for target 0, as the check on the
    // Gaussian model shows.
    bare.addUniforms(1, uniforms);
    EXPECT_EQ(boost::get<int>(uniforms.at("cc_no_refraction")), 0);
    EXPECT_EQ(uniforms.count("normalExaggeration"), 1u);
    EXPECT_EQ(uniforms.count("gaussian_thetas"), 0u);

    svbrdf gaussian;
    gaussian.setModelInfo(gaussianInfoAt({ 0.1f, 0.5f, 1.0f }), 0);
    // addUniforms() adds to the map it is given, so entries of the previous model would otherwise
    // remain and spoil the count checks.
    uniforms.clear();
    gaussian.addUniforms(0, uniforms);
    // The angle list is padded with zeros to four entries, so three angles end in 0.
    EXPECT_EQ(boost::get<std::vector<float>>(uniforms.at("gaussian_thetas")),
        (std::vector<float> { 0.1f, 0.5f, 1.0f, 0.0f }));
    EXPECT_EQ(uniforms.count("normalExaggeration"), 0u);
    // One more than plain GGX has for this target; the extra one is the Gaussian lobe table.
    EXPECT_EQ(gaussian.getNumTextures(1), 2u);

    svbrdf fiveAngles;
    // Five angles do not fit the four entries. The uniform is left out and the lobe table is not
    // counted, which brings the number back to 1, and the reason is logged.
    fiveAngles.setModelInfo(gaussianInfoAt({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f }), 0);
    uniforms.clear();
    fiveAngles.addUniforms(1, uniforms);
    EXPECT_EQ(uniforms.count("gaussian_thetas"), 0u);
    LumfLogCapture log(base::logging::Channel {});
    EXPECT_EQ(fiveAngles.getNumTextures(1), 1u);
    EXPECT_TRUE(logged(log.lines(),
        L"Unsupported Gaussian model with 5 theta angles encountered. (Only up to 4 angles are "
        L"supported.)"));
}

// A sheen model adds a second texture to target 1, at index 1. It is a computed table of 16 x 16
// values in one channel and needs no resource.
TEST(SvbrdfTextureSet, SheenAlbedoTableRunsOverRoughnessThenCosine)
{
    BrdfModelInfo info = ggxInfo();
    info.hasSheenModel = true;
    info.sheenModel = decode::SheenVariant(SheenVariantBase::Charlie);
    info.sheenVariant = decode::SheenBrdfModelVariant(SheenBrdfModelVariantBase::Estevez2017);
    auto model = std::make_shared<svbrdf>();
    model->setModelInfo(info, 0);
    model->setTargetColorSpec(lumf::resource::ColorSpec::sRGB_E(), false);
    ASSERT_EQ(model->getNumTextures(1), 2u);
    TextureRecord record;
    UniformMap uniforms;
    ASSERT_TRUE(model->fillTextureRecord(1, 1, record, topLeft, uniforms));
    EXPECT_EQ(record.name, "sheenETex");
    ASSERT_EQ(record.floatImages.size(), 1u);
    const auto& table = record.floatImages.front();
    EXPECT_EQ(table.getDimensions(), (ov::ImageDimensions { 16, 16, 1, 1 }));
    // The neighbours (0, 1) and (1, 0) have different values, so a table with its axes swapped
    // fails here. The last texel shows that the table is filled to its end.
    EXPECT_FLOAT_EQ(*table.texel(0, 1, 0), 0.564107f);
    EXPECT_FLOAT_EQ(*table.texel(1, 0, 0), 0.843921f);
    EXPECT_FLOAT_EQ(*table.texel(15, 15, 0), 0.167505f);
    EXPECT_EQ(record.wrapS, 0x812Fu);
}

// The largest finite half is 65504. 2 fits and the table is stored as halves; 70000 would become
// infinity, so the whole table is stored as floats.
TEST(SvbrdfTextureSet, GaussianLobeTableFallsBackToFloatsBeyondTheHalfRange)
{
    const struct {
        float fourth;
        bool floats;
    } cases[] = { { 2.0f, false }, { 70000.0f, true } };
    for (const auto& entry : cases) {
        svbrdf model;
        model.setModelInfo(gaussianInfoAt({ 0.5f }), 0);
        model.setTargetColorSpec(lumf::resource::ColorSpec::sRGB_E(), false);
        model.parameter(32) = rowResource({ 0.1f, 0.2f, 0.3f, entry.fourth }, Type::Lobe);
        // One lobe of four parameters per texel: the row is one texel.
        model.parameter(32)->components[0]->front().resize(ov::ImageDimensions { 1, 1, 1, 4 });
        // The values are written again because the image was given a new shape. The temporary
        // array lives until the end of this statement, long enough for the copy.
        std::copy_n(std::array<float, 4> { 0.1f, 0.2f, 0.3f, entry.fourth }.data(), 4,
            model.parameter(32)->components[0]->front().getData());
        ASSERT_EQ(model.getNumTextures(1), 2u);
        TextureRecord record;
        UniformMap uniforms;
        ASSERT_TRUE(model.fillTextureRecord(1, 1, record, topLeft, uniforms));
        EXPECT_EQ(record.name, "gaussianTex");
        EXPECT_TRUE(record.isTextureArray);
        // Exactly one of the two lists holds the table and the other stays empty, so a reader can
        // tell the format from which list is filled.
        EXPECT_EQ(record.floatImages.size(), entry.floats ? 1u : 0u) << entry.fourth;
        EXPECT_EQ(record.halfImages.size(), entry.floats ? 0u : 1u) << entry.fourth;
    }
}
