/*
 * Checks how an SVBRDF model, set up in memory, built as an item or read from a fixture file,
 * becomes textures, uniforms and GLSL text. The packed-texture tests fill a small model with known
 * values, run fillFromModel and rely on the PARAM_ ranges to tell which component of svbrdfTex
 * holds which parameter. The decoder tests cover shader text, refused input, the split of a
 * layered item into coat and base decoders, and reuse of a CPU decoder's model. Results are read
 * after the filling call has succeeded, which ASSERT_TRUE enforces.
 */
#include "DecoderTestSupport.h"
#include "LumfLogCapture.h"
#include "SvbrdfFixtureFile.h"
#include "SvbrdfTestItems.h"
#include "SvbrdfTestModels.h"

#include <lumf/resource/ColorSpec.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/decode/PackedParameterTexture.h>
#include <miravel/decode/SvbrdfDecoders.h>
#include <miravel/decode/SvbrdfModel.h>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using MIRAVEL::brdf::BrdfModelInfo;
using MIRAVEL::brdf::svbrdf;
using MIRAVEL::brdf::test::clearCoatFilter;
using MIRAVEL::brdf::test::svbrdfItem;
using MIRAVEL::brdf::test::uniformResource;
using MIRAVEL::decode::SvbrdfTextures;
using MIRAVEL::decode::TransmissiveLayeredTextures;
using MIRAVEL::decode::UniformMap;
using MIRAVEL::decode::test::topLeft;
using Type = RepresentationParameterTypeBase;
namespace decode = MIRAVEL::decode;

namespace {

// Because width and height differ, swapped axes show up in the dimension and texel checks. Over 6
// x 4 mm, 3 x 2 texels are 2 mm squares.
constexpr std::uint64_t W = 3;
constexpr std::uint64_t H = 2;

/// A W x H texture resource of `channels`, 6 x 4 mm, value f(x, y, c).
template <typename Value>
lumf::resource::ResourcePtr textureResource(std::uint64_t channels, Type::value_type type, Value f)
{
    auto resource = boost::make_shared<lumf::resource::Resource>();
    resource->parameterType = lumf::RepresentationParameterType(type);
    resource->isTexture = true;
    resource->widthMM = 6.0;
    resource->heightMM = 4.0;
    resource->textureOrigin = topLeft;
    // One level is enough, as the tests read level 0 back through components[0]->front().
    auto levels = boost::make_shared<lumf::resource::LevelList>(1);
    // The image must be sized before texel() is written. The third dimension is the layer count
    // and the fourth the channels, the same order as in the packed image's { W, H, 3, 4 }.
    levels->front().resize(ov::ImageDimensions { W, H, 1, channels });
    for (std::uint64_t y = 0; y < H; ++y)
        for (std::uint64_t x = 0; x < W; ++x)
            for (std::uint64_t c = 0; c < channels; ++c)
                levels->front().texel(x, y, 0)[c] = f(x, y, c);
    resource->addComponent(levels, {}, {});
    return resource;
}

/// Isotropic Ward without Fresnel: normal, diffuse and specular colour and
/// a one-channel lobe, each a texture of its own values.
std::shared_ptr<svbrdf> makeTexturedModel()
{
    // Four parameters are assigned below: normal, diffuse colour, specular colour and lobe. They
    // fill 3 + 3 + 3 + 1 = 10 components, and the ranges of the other parameters must come out
    // empty.
    auto model = std::make_shared<svbrdf>();
    BrdfModelInfo info;
    info.modelKind = decode::SpecularVariant(SpecularVariantBase::Ward);
    info.variant = decode::BrdfModelVariant(BrdfModelVariantBase::Ward1992);
    model->setModelInfo(info, 0);
    // The tests pass the same colour space to fillFromModel, so packed colours and the CPU record
    // can be compared directly.
    model->setTargetColorSpec(lumf::resource::ColorSpec::sRGB_E(), false);
    model->parameter(1) = textureResource(3, Type::Normal, [](auto x, auto y, auto c) {
        // Unit normals tilted along x.
        const float t = 0.1f * float(x + y);
        // At texel (2, 1) t is 0.3, which gives about (0.296, 0, 0.955). The length stays 1
        // because sin² + cos² = 1, so normalising would change nothing beyond rounding.
        return c == 0 ? std::sin(t) : c == 1 ? 0.0f : std::cos(t);
    });
    // x + 3 * y numbers the six texels from 0 to 5, so no two texels share a value within a
    // channel. Values run from 0.1 at (0, 0), channel 0, to 0.55 at (2, 1), channel 2.
    model->parameter(0) = textureResource(3, Type::Color,
        [](auto x, auto y, auto c) { return 0.1f * float(c + 1) + 0.05f * float(x + 3 * y); });
    // This colour falls with the channel where the diffuse colour rises, so exchanged ranges would
    // be noticed. Texel (2, 1) holds 0.86, 0.76 and 0.66.
    model->parameter(2) = textureResource(3, Type::Color,
        [](auto x, auto y, auto c) { return 0.9f - 0.1f * float(c) - 0.02f * float(x * y); });
    // The largest finite half is 65504, so 70000 would turn into infinity if it were converted
    // without a clamp. The other texels hold 0.2 to 0.4 and stay well inside the range.
    model->parameter(5) = textureResource(1, Type::Lobe,
        [](auto x, auto y, auto) { return x == 2 && y == 1 ? 70000.0f : 0.2f + 0.1f * float(x); });
    return model;
}

// A missing name and a value of another kind both give an empty vector. Neither can pass for an
// unused parameter, whose range still has two entries, such as { 10, 10 }.
std::vector<int> rangeOf(const UniformMap& uniforms, const std::string& name)
{
    const auto found = uniforms.find(name);
    if (found == uniforms.end())
        return {};
    // The pointer form of boost::get returns null when the variant holds another type, where the
    // reference form would throw.
    const auto* range = boost::get<std::vector<int>>(&found->second);
    return range ? *range : std::vector<int>();
}

// k counts components across layers of four. For k = 9 this reads layer 9 / 4 = 2, channel 9 % 4 =
// 1. k must stay below four times the number of layers, which is 12 for the textured model.
float packed(const decode::TextureRecord& record, std::uint64_t x, std::uint64_t y, int k)
{
    return float(record.halfImages.front().texel(x, y, std::uint64_t(k / 4))[k % 4]);
}

} // namespace

TEST(SvbrdfPackedTexture, RangesLayersAndHalfClampOfTheBasicParameters)
{
    const auto model = makeTexturedModel();
    SvbrdfTextures decoder;
    ASSERT_TRUE(decoder.fillFromModel(
        *model, lumf::resource::ColorSpec::sRGB_E(), topLeft, decode::ID_MIRAVEL_GLSL, nullptr));
    ASSERT_EQ(decoder.getNumTextures(), 1u);
    const decode::TextureRecord& record = decoder.getTexture(0);
    EXPECT_EQ(record.name, "svbrdfTex");
    EXPECT_TRUE(record.isTextureArray);
    ASSERT_EQ(record.halfImages.size(), 1u);
    // Ten components need three layers of four, which leaves components 10 and 11 as padding in
    // the last layer.
    EXPECT_EQ(record.halfImages.front().getDimensions(), (ov::ImageDimensions { W, H, 3, 4 }));
    EXPECT_FLOAT_EQ(record.widthMM, 6.0f);

    UniformMap uniforms;
    decoder.getUniforms(uniforms);
    // Ranges are half open and follow one another without gaps. A parameter without a resource is
    // still listed, with start and end both at 10, the total in use, so shader generation can tell
    // it is empty.
    const struct {
        const char* name;
        std::vector<int> range;
    } expected[] = {
        { "PARAM_DIFFUSEMODEL_NORMAL", { 0, 3 } },
        { "PARAM_DIFFUSEMODEL_COLOR", { 3, 6 } },
        { "PARAM_SPECULARMODEL_COLOR", { 6, 9 } },
        { "PARAM_SPECULARMODEL_LOBE", { 9, 10 } },
        { "PARAM_SPECULARMODEL_ANISOROT", { 10, 10 } },
        { "PARAM_SPECULARMODEL_FRESNEL", { 10, 10 } },
        { "PARAM_TRANSPARENCY_ALPHA", { 10, 10 } },
        { "PARAM_COMPENSATIONMODEL_SPECULARAMOUNT", { 10, 10 } },
        { "PARAM_TRANSMISSION_COLOR", { 10, 10 } },
        { "PARAM_COATING_INTERNALREFLAMOUNT", { 10, 10 } },
        { "PARAM_SHEENMODEL_COLOR", { 10, 10 } },
        { "PARAM_SHEENMODEL_LOBE", { 10, 10 } },
    };
    for (const auto& entry : expected)
        EXPECT_EQ(rangeOf(uniforms, entry.name), entry.range) << entry.name;
    // Both at() and the reference form of boost::get throw here if the uniform is missing or does
    // not hold floats, so the test then fails instead of comparing a default.
    EXPECT_EQ(boost::get<std::vector<float>>(uniforms.at("textureSize")),
        (std::vector<float> { float(W), float(H) }));

    // The lobe past the half range is clamped; the unused components are 0.
    EXPECT_EQ(packed(record, 2, 1, 9), 65504.0f);
    EXPECT_EQ(packed(record, 0, 0, 10), 0.0f);
    EXPECT_EQ(packed(record, 1, 1, 11), 0.0f);
}

TEST(SvbrdfPackedTexture, EveryTexelHoldsTheCpuRecordAtItsCentre)
{
    const auto model = makeTexturedModel();
    SvbrdfTextures decoder;
    ASSERT_TRUE(decoder.fillFromModel(
        *model, lumf::resource::ColorSpec::sRGB_E(), topLeft, decode::ID_MIRAVEL_GLSL, nullptr));
    const decode::TextureRecord& record = decoder.getTexture(0);
    std::vector<float> cpu(model->getEvaluationRecordSize() / sizeof(float));
    // The view is built once, before the record holds any values, and refers to the memory of cpu.
    // Each prepareEvaluationRecord call below renews what it shows, so cpu must not be resized
    // while the view is in use.
    const auto view = svbrdf::makeParameterRecordView(
        cpu.data(), model->brdfModel.get(), nullptr, nullptr, model->getChannelCount());
    // A half has 11 significant bits, so rounding to nearest is off by at most 2^-11 of the value,
    // about 0.00027 for 0.55. The absolute term covers values near zero, where the relative bound
    // vanishes.
    const auto withinHalf = [](float stored, float expected) {
        return std::abs(stored - expected) <= std::abs(expected) * 0x1p-11f + 1e-7f;
    };
    for (std::uint64_t y = 0; y < H; ++y) {
        for (std::uint64_t x = 0; x < W; ++x) {
            if (x == 2 && y == 1)
                continue; // the clamped lobe
            // The position is in millimetres: texel (1, 0) has its centre at (3, 1). At a centre,
            // linear filtering gives that texel alone, with no share of its neighbours, so the
            // record is comparable with a single packed texel.
            const std::pair<double, double> centre { (double(x) + 0.5) * 6.0 / double(W),
                (double(y) + 0.5) * 4.0 / double(H) };
            model->prepareEvaluationRecord(centre, topLeft, cpu.data(), 0, false, false, false);
            for (int c = 0; c < 3; ++c) {
                EXPECT_PRED2(withinHalf, packed(record, x, y, 3 + c), view.diffuseColor[c])
                    << x << ',' << y << ',' << c;
                EXPECT_PRED2(withinHalf, packed(record, x, y, 6 + c), view.specularColor[c])
                    << x << ',' << y << ',' << c;
                // The normal is checked against its source texel, not the CPU record, so it has to
                // be packed as it stands and not, for example, remapped to 0..1.
                EXPECT_PRED2(withinHalf, packed(record, x, y, c),
                    model->parameter(1)->components[0]->front().texel(x, y, 0)[c]);
            }
            EXPECT_PRED2(withinHalf, packed(record, x, y, 9), view.specularLobe[0]);
        }
    }
}

// Component i is found in layer i / 4 at x, y, z or w for i % 4. The range { 7, 9 } therefore
// crosses a boundary and becomes v4_layer1.w and v4_layer2.x. The macro reads the layers from 0 up
// to the last one used, even if the lower ones hold nothing that is named, as { 9, 10 } shows.
TEST(SvbrdfPackedTexture, ParameterDefinesFollowTheRanges)
{
    // In the third case the empty range { 10, 10 } must not raise the number of layers read:
    // component 10 would lie in layer 2, yet just layer 0 is fetched.
    const struct {
        UniformMap uniforms;
        std::string expected;
    } cases[] = {
        { {}, "#define readBrdfParams(UV)\n" },
        { { { "PARAM_TRANSPARENCY_ALPHA", std::vector<int> { 9, 10 } } },
            "#define PARAM_TRANSPARENCY_ALPHA (v4_layer2.y)\n"
            "#define readBrdfParams(UV) \\\n"
            "    vec4 v4_layer0 = texture(svbrdfTex, vec3(UV, 0.0)); \\\n"
            "    vec4 v4_layer1 = texture(svbrdfTex, vec3(UV, 1.0)); \\\n"
            "    vec4 v4_layer2 = texture(svbrdfTex, vec3(UV, 2.0));\n" },
        // Empty ranges, other kinds of value and other names write nothing.
        { { { "PARAM_DIFFUSEMODEL_NORMAL", std::vector<int> { 0, 3 } },
              { "PARAM_SPECULARMODEL_FRESNEL", std::vector<int> { 10, 10 } },
              { "PARAM_SPECULARMODEL_LOBE", std::vector<float> { 3.0f, 4.0f } },
              { "PARAM_X", std::vector<int> { 1, 2, 3 } },
              { "textureSize", std::vector<int> { 0, 2 } } },
            "#define PARAM_DIFFUSEMODEL_NORMAL vec3(v4_layer0.x, v4_layer0.y, v4_layer0.z)\n"
            "#define readBrdfParams(UV) \\\n"
            "    vec4 v4_layer0 = texture(svbrdfTex, vec3(UV, 0.0));\n" },
        { { { "PARAM_SPECULARMODEL_ANISOROT", std::vector<int> { 11, 12 } },
              { "PARAM_SPECULARMODEL_LOBE", std::vector<int> { 7, 9 } } },
            "#define PARAM_SPECULARMODEL_ANISOROT (v4_layer2.w)\n"
            "#define PARAM_SPECULARMODEL_LOBE vec2(v4_layer1.w, v4_layer2.x)\n"
            "#define readBrdfParams(UV) \\\n"
            "    vec4 v4_layer0 = texture(svbrdfTex, vec3(UV, 0.0)); \\\n"
            "    vec4 v4_layer1 = texture(svbrdfTex, vec3(UV, 1.0)); \\\n"
            "    vec4 v4_layer2 = texture(svbrdfTex, vec3(UV, 2.0));\n" },
    };
    // The text is compared whole, so the order of the defines and the line continuations count
    // too. A macro line without its backslash would end the macro early.
    for (const auto& entry : cases) {
        std::ostringstream text;
        decode::writeParameterDefines(entry.uniforms, text);
        EXPECT_EQ(text.str(), entry.expected);
    }
}

TEST(SvbrdfTextureDecoder, ShaderStartsWithTheModelSwitchesThenTheTwoTexts)
{
    auto model = MIRAVEL::brdf::test::makeGgxModel();
    BrdfModelInfo info = MIRAVEL::brdf::test::ggxInfo();
    info.variant = decode::BrdfModelVariant(BrdfModelVariantBase::Ross2005);
    info.fresnelVariant = decode::FresnelVariant(FresnelVariantBase::Schlick1994Colored);
    // The model and Fresnel switches in the shader text depend on this info, so it is set before
    // the decoder is filled.
    model->setModelInfo(info, 0);
    model->setTargetColorSpec(lumf::resource::ColorSpec::sRGB_E(), false);
    SvbrdfTextures decoder;
    ASSERT_TRUE(decoder.fillFromModel(
        *model, lumf::resource::ColorSpec::sRGB_E(), topLeft, decode::ID_MIRAVEL_GLSL, nullptr));
    const std::string code = decoder.getShaderCode();
    // The newline belongs to the search text: without it, "#define MODEL 57" would also match a
    // longer number that starts with 57.
    for (const char* line :
        { "#define MODEL 57\n", "#define MODEL_IS_GGX_BASED 1\n", "#define MODEL_IS_WARD_BASED 0\n",
            "#define HAS_FRESNEL_SCHLICK\n", "#define HAS_COLORED_FRESNEL\n" })
        EXPECT_NE(code.find(line), std::string::npos) << line;
    const auto model2 = code.find("#line 1 2 // -- svbrdf_glsl_lumf");
    const auto main3 = code.find("#line 1 3 // -- btf_main_lumf");
    ASSERT_NE(model2, std::string::npos);
    ASSERT_NE(main3, std::string::npos);
    // If the define were missing, find would return npos, the largest value of its type, and this
    // comparison would fail as well.
    EXPECT_LT(code.find("#define MODEL 57"), model2);
    EXPECT_LT(model2, main3);
    EXPECT_NE(decoder.getShadowShaderCode().find("#define readBrdfParams(UV)"), std::string::npos);

    // Other targets keep the textures but no shader text.
    SvbrdfTextures perParameter;
    // Target 0 gives textures named after single parameters instead of one packed array. Diffuse
    // colour comes first here, while the packed layout starts with the normal.
    ASSERT_TRUE(perParameter.fillFromModel(
        *model, lumf::resource::ColorSpec::sRGB_E(), topLeft, 0, nullptr));
    EXPECT_TRUE(perParameter.getShaderCode().empty());
    EXPECT_TRUE(perParameter.getShadowShaderCode().empty());
    ASSERT_GE(perParameter.getNumTextures(), 3u);
    EXPECT_EQ(perParameter.getTexture(0).name, "DiffuseColor");
    EXPECT_EQ(perParameter.getTexture(1).name, "Normal");
    EXPECT_EQ(perParameter.getTexture(2).name, "SpecularColor");
}

TEST(SvbrdfTextureDecoder, RefusedRecordsAndTargetsAreLogged)
{
    auto model = MIRAVEL::brdf::test::makeGgxModel();
    model->setTargetColorSpec(lumf::resource::ColorSpec::sRGB_E(), false);
    decode::TextureRecord record;
    UniformMap uniforms;
    // The index is checked against the texture count of the requested target, so the count itself
    // is the first index to be refused.
    const struct {
        int index;
        int target;
        const wchar_t* message;
    } cases[] = {
        { int(model->getNumTextures(1)), 1, L"Invalid texture index" },
        { 0, 2, L"Invalid or unsupported target system ID" },
        { int(model->getNumTextures(0)), 0, L"Invalid texture index" },
    };
    for (const auto& entry : cases) {
        // A new capture for each case keeps a message of an earlier case from satisfying a later
        // one.
        LumfLogCapture log(base::logging::Channel {});
        EXPECT_FALSE(
            model->fillTextureRecord(entry.index, entry.target, record, topLeft, uniforms));
        const auto lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), entry.message), lines.end())
            << entry.target;
    }
    SvbrdfTextures decoder;
    // The default-constructed image origin is the input to be refused here.
    EXPECT_FALSE(decoder.fillFromModel(*model, lumf::resource::ColorSpec::sRGB_E(),
        lumf::ImageOrigin(), decode::ID_MIRAVEL_GLSL, nullptr));
}

TEST(SvbrdfTextureDecoder, LoadsFromItemsOfItsOwnClassOnly)
{
    auto item = svbrdfItem(L"SVBRDF");
    SvbrdfTextures decoder;
    // A null item gives false, and the same decoder can still be loaded afterwards.
    EXPECT_FALSE(decoder.createFromRepresentationItem(
        nullptr, lumf::resource::ColorSpec::sRGB_E(), topLeft, decode::ID_MIRAVEL_GLSL, nullptr));
    ASSERT_TRUE(decoder.createFromRepresentationItem(item.get(),
        lumf::resource::ColorSpec::sRGB_E(), topLeft, decode::ID_MIRAVEL_GLSL, nullptr));
    EXPECT_EQ(decoder.getTexture(0).name, "svbrdfTex");
    EXPECT_TRUE(decoder.hasFresnel());
    EXPECT_TRUE(decoder.supportsPrefilteredDiffuse);
    decode::EPSvbrdfTextures energyPreserving;
    // The capture starts after the successful load, so it sees just the messages of the
    // energy-preserving attempt.
    LumfLogCapture log(base::logging::Channel(base::logging::Channel::decode));
    EXPECT_FALSE(energyPreserving.createFromRepresentationItem(item.get(),
        lumf::resource::ColorSpec::sRGB_E(), topLeft, decode::ID_MIRAVEL_GLSL, nullptr));
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                  L"Unsupported representation (class SVBRDF, version 1.9.0)!"),
        lines.end());
}

TEST(TransmissiveLayeredTextureDecoder, CoatOverSvbrdfGivesTheCoatThenTheBase)
{
    auto layered = clearCoatFilter(L"RefractiveDirac");
    layered->setRepresentationClass(lumf::RepresentationClass(L"TransmissiveLayered"));
    layered->addSubItem(svbrdfItem(L"SVBRDF"));
    TransmissiveLayeredTextures decoder;
    ASSERT_TRUE(decoder.createFromRepresentationItem(layered.get(),
        lumf::resource::ColorSpec::sRGB_E(), topLeft, decode::ID_MIRAVEL_GLSL, nullptr));
    // The layered decoder has no textures or shader text of its own for this target; a caller gets
    // them from the decoder of each layer.
    EXPECT_EQ(decoder.getNumTextures(), 0u);
    EXPECT_TRUE(decoder.getShaderCode().empty());
    EXPECT_EQ(decoder.getBaseRepresentationClass(), lumf::RepresentationClass::SVBRDF);
    ASSERT_EQ(decoder.getNumLayerDecoders(), 2u);

    std::unique_ptr<decode::TextureDecoderInterface> coat;
    // The result comes back through the unique_ptr, so the caller owns it, and a pointer left
    // empty means there is no such layer. Index 0 is the coat, index 1 the base below it.
    decoder.createLayerDecoder(coat, 0, nullptr);
    ASSERT_TRUE(coat);
    EXPECT_EQ(coat->getRepresentationClass(), lumf::RepresentationClass::SVBSDF);
    EXPECT_EQ(coat->getNumTextures(), 0u);
    EXPECT_EQ(
        coat->getClearcoatTransmissionVariant(), decode::TransmissionVariant::RefractiveDirac);

    std::unique_ptr<decode::TextureDecoderInterface> base;
    decoder.createLayerDecoder(base, 1, nullptr);
    ASSERT_TRUE(base);
    EXPECT_EQ(base->getRepresentationClass(), lumf::RepresentationClass::SVBRDF);
    EXPECT_EQ(base->getTexture(0).name, "svbrdfTex");

    // With two layers, 2 is the first index past the end. unsigned(-1) is the largest unsigned
    // value: adding one to it wraps to 0, so a range check written as index + 1 would let it
    // through.
    for (const unsigned beyond : { 2u, 7u, unsigned(-1) }) {
        std::unique_ptr<decode::TextureDecoderInterface> none;
        decoder.createLayerDecoder(none, beyond, nullptr);
        EXPECT_FALSE(none) << beyond;
    }
}

TEST(SvbsdfTextureDecoder, IsNeverARootRepresentation)
{
    auto layered = clearCoatFilter(L"RefractiveDirac");
    layered->setRepresentationClass(lumf::RepresentationClass(L"SVBSDF"));
    decode::SvbsdfTextures decoder;
    LumfLogCapture log(base::logging::Channel(base::logging::Channel::decode));
    EXPECT_FALSE(decoder.createFromRepresentationItem(layered.get(),
        lumf::resource::ColorSpec::sRGB_E(), topLeft, decode::ID_MIRAVEL_GLSL, nullptr));
    const auto lines = log.lines();
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // logged.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(L"not supported as root representation)!"), std::wstring::npos);
    EXPECT_FALSE(decoder.fillFromLayer(
        nullptr, lumf::resource::ColorSpec::sRGB_E(), topLeft, decode::ID_MIRAVEL_GLSL, nullptr));
}

namespace {

class SvbrdfTexturesFromFile : public MIRAVEL::decode::test::SvbrdfFixtureFile { };

// Compares names, widths and half images in order, and stops at the first difference. Halves are
// compared by their bits, so 0 and -0 count as different while identical NaNs count as equal.
bool sameRecords(const decode::TextureDecoderInterface& a, const decode::TextureDecoderInterface& b)
{
    if (a.getNumTextures() != b.getNumTextures())
        return false;
    for (int i = 0; i < int(a.getNumTextures()); ++i) {
        const auto& x = a.getTexture(i);
        const auto& y = b.getTexture(i);
        if (x.name != y.name || x.halfImages.size() != y.halfImages.size()
            || x.widthMM != y.widthMM)
            return false;
        for (std::size_t k = 0; k < x.halfImages.size(); ++k) {
            const auto& p = x.halfImages[k];
            const auto& q = y.halfImages[k];
            // The dimensions have to be compared first: std::equal takes its length from p alone
            // and would read past the end of a smaller q.
            if (p.getDimensions() != q.getDimensions()
                || !std::equal(p.getData(), p.getData() + p.getElementCount(), q.getData(),
                    [](Imath::half u, Imath::half v) { return u.bits() == v.bits(); }))
                return false;
        }
    }
    return true;
}

} // namespace

TEST_F(SvbrdfTexturesFromFile, SharingTheCpuDecodersModelGivesWhatTheNodeGives)
{
    const struct {
        const char* material;
        std::vector<std::string> records;
    } cases[] = {
        { "plain", { "svbrdfTex" } },
        { "coated", { "svbrdfTex", "clearcoatTex" } },
    };
    for (const auto& entry : cases) {
        auto* node = representation(entry.material, 0);
        ASSERT_TRUE(node) << entry.material;
        SvbrdfTextures fromNode;
        ASSERT_TRUE(fromNode.loadFromRepresentationNode(
            node, lumf::resource::ColorSpec::sRGB_E(), topLeft, decode::ID_MIRAVEL_GLSL, nullptr))
            << entry.material;
        std::vector<std::string> names;
        for (int i = 0; i < int(fromNode.getNumTextures()); ++i)
            names.push_back(fromNode.getTexture(i).name);
        EXPECT_EQ(names, entry.records) << entry.material;
        EXPECT_EQ(fromNode.hasClearcoat(), entry.records.size() > 1);

        const auto cpu = decoder(entry.material);
        ASSERT_TRUE(cpu) << entry.material;
        SvbrdfTextures shared;
        // Colour space and image origin are not passed here, unlike in the load from the node. The
        // results can agree only if the CPU decoder's model was set up with matching ones.
        ASSERT_TRUE(shared.loadFromCpuDecoder(node, cpu.get(), decode::ID_MIRAVEL_GLSL, nullptr))
            << entry.material;
        EXPECT_TRUE(sameRecords(fromNode, shared)) << entry.material;
        EXPECT_EQ(fromNode.getShaderCode(), shared.getShaderCode()) << entry.material;
        UniformMap a;
        UniformMap b;
        fromNode.getUniforms(a);
        shared.getUniforms(b);
        EXPECT_TRUE(a == b) << entry.material;

        // The energy-preserving class refuses an SVBRDF node.
        decode::EPSvbrdfTextures otherClass;
        EXPECT_FALSE(
            otherClass.loadFromCpuDecoder(node, cpu.get(), decode::ID_MIRAVEL_GLSL, nullptr));
    }
}

TEST(TransmissiveLayeredTextureDecoder, PerParameterTargetGivesTheCoatsTextures)
{
    auto layered = clearCoatFilter(L"RefractiveDirac");
    layered->setRepresentationClass(lumf::RepresentationClass(L"TransmissiveLayered"));
    layered->setResourceItem(lumf::ClearCoatIOR,
        std::make_unique<lumf::resource::LumfResourceItem>(
            std::vector<float> { 1.5f }, lumf::RepresentationParameterType(Type::IOR)));
    layered->addSubItem(svbrdfItem(L"SVBRDF"));
    TransmissiveLayeredTextures decoder;
    ASSERT_TRUE(decoder.createFromRepresentationItem(
        layered.get(), lumf::resource::ColorSpec::sRGB_E(), topLeft, 0, nullptr));
    std::unique_ptr<decode::TextureDecoderInterface> coat;
    decoder.createLayerDecoder(coat, 0, nullptr);
    ASSERT_TRUE(coat);
    // A smooth coat without colour: its index and normal only.
    ASSERT_EQ(coat->getNumTextures(), 2u);
    EXPECT_EQ(coat->getTexture(0).name, "IOR");
    EXPECT_EQ(coat->getTexture(1).name, "Normal");
    // The index is delivered in floatImages, whereas svbrdfTex keeps its data in halfImages. The
    // 1.5 set on the item has to arrive unscaled.
    ASSERT_EQ(coat->getTexture(0).floatImages.size(), 1u);
    EXPECT_FLOAT_EQ(coat->getTexture(0).floatImages.front().getData()[0], 1.5f);
    EXPECT_TRUE(coat->getShaderCode().empty());
}
