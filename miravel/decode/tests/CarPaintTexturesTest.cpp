/*
 * Builds small synthetic car paints in memory, has CarPaintTextures turn them into textures,
 * uniforms and shader text, and compares these with fixed expectations. setUp initializes the
 * decoder and then fills its data directly, so no paint file is read; buildFromModel comes next,
 * and the getters are asked after it. The tests vary the lobe count, colour, eta and model passed
 * to setUp, members set before the build, and the target number.
 */
#include <miravel/decode/CarPaintDecoders.h>

#include <lumf/resource/ColorSpec.h>

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using lumf::resource::ColorSpec;

/// A first-generation paint without flakes: `lobes` Cook-Torrance lobes, a
/// constant colour table of `color`, the identity output matrix.
void setUp(CarPaintTextures& decoder, int lobes, float color = 0.5f, float eta = 1.5f,
    std::uint32_t model = 0)
{
    const std::int32_t pixels[2] = { 1, 1 };
    const float mm[2] = { 10.0f, 10.0f };
    // ASSERT_TRUE returns from this helper alone, so a failed initialize is reported but the
    // calling test runs on with an unfilled decoder.
    ASSERT_TRUE(decoder.initialize(
        pixels, mm, ColorSpec::sRGB_E(), lumf::ImageOrigin(lumf::ImageOrigin::value_type(1))));
    carpaint::CarPaintData& data = decoder.data();
    data.m_brdf.model = model;
    data.m_brdf.eta = eta;
    data.m_brdf.lobeCount = lobes;
    data.m_brdf.diffuse = 0.1f;
    // The first number of lobe l is 0.1 * (l + 1), which tells the lobes apart later: two lobes
    // give 0.1 and 0.2. The bound keeps the writes inside the fixed array if the caller asks for
    // more, while lobeCount keeps the number asked for.
    for (int l = 0; l < lobes && l < carpaint::CarPaintBrdf::maxLobes; ++l)
        data.m_brdf.lobes[l] = { 0.1f * float(l + 1), 0.2f, 0.04f };
    carpaint::CarPaintColorTable& table = data.m_colorTable;
    table.m_tabulated = true;
    table.m_channels = 3;
    table.m_thetaHalfCount = 2;
    table.m_thetaDifferenceCount = 2;
    table.m_phiDifferenceCount = 2;
    // The stride is the product of the two theta counts, 2 x 2 = 4; with 2 phi steps and 3
    // channels that makes 4 x 2 x 3 = 24 values.
    table.m_stride = 4;
    table.m_values.assign(24, color);
    data.m_flakes.makeEmpty(3);
    data.m_flakes.precompute(false, nullptr);
    for (int i = 0; i < 3; ++i)
        decoder.m_colorMatrix[i][i] = 1.0f;
}

std::vector<std::string> textureNames(const CarPaintTextures& decoder)
{
    std::vector<std::string> names;
    // Index order is kept, so comparing the list checks the position of each texture as well as
    // its name.
    for (std::uint64_t i = 0; i < decoder.getNumTextures(); ++i)
        names.push_back(decoder.getTexture(int(i)).name);
    return names;
}

TEST(CarPaintTexturesTest, TexturesAndShaderOfAPaintWithoutFlakes)
{
    struct Case {
        int target;
        std::vector<std::string> names;
        bool shader;
    };
    const std::vector<std::string> all
        = { "BRDFcolors", "BTFpatches", "BTFsynth", "BTFLightIndicesAndWeights" };
    for (const Case& c : std::vector<Case> { { 1, all, true }, { 2, all, false },
             { 3, { "BRDFcolors" }, false }, { 0, all, false } }) {
        CarPaintTextures decoder;
        setUp(decoder, 3);
        decoder.buildFromModel(c.target, nullptr);
        EXPECT_EQ(textureNames(decoder), c.names) << "target " << c.target;
        EXPECT_FALSE(decoder.isSpatiallyVarying());
        const std::string shader = decoder.getShaderCode();
        if (!c.shader) {
            EXPECT_TRUE(shader.empty()) << "target " << c.target;
            continue;
        }
        // Searching backwards from position 0 can match at position 0 alone, so a result of 0
        // means the text starts with this define; 3 is the lobe count given to setUp.
        EXPECT_EQ(shader.rfind("#define NUM_LOBES 3\n", 0), 0u);
        EXPECT_NE(shader.find("#define NO_FLAKES\n"), std::string::npos);
        EXPECT_NE(shader.find("#line 1 2 // -- carpaint_lumf"), std::string::npos);
    }
}

TEST(CarPaintTexturesTest, EmbeddedTargetsStoreColoursAsClampedBytes)
{
    struct Case {
        float color;
        int byte;
    };
    // The bytes are scaled to leave room above 1.0: colour 1 gives 84 and colour 3 gives 254,
    // while 10 would exceed the byte range and ends at 255.
    for (const Case& c : std::vector<Case> { { 1.0f, 84 }, { 3.0f, 254 }, { 10.0f, 255 } }) {
        CarPaintTextures decoder;
        setUp(decoder, 3, c.color);
        decoder.buildFromModel(ID_WEBGL, nullptr);
        const TextureRecord& colors = decoder.getTexture(0);
        EXPECT_TRUE(colors.halfImages.empty());
        ASSERT_EQ(colors.byteImages.size(), 1u);
        const auto& bytes = colors.byteImages.front();
        EXPECT_EQ(bytes.getHeight(), 4u); // 2 x 2 slices one below another
        for (std::uint64_t i = 0; i < bytes.getElementCount(); ++i)
            ASSERT_EQ(int(bytes.getData()[i]), c.byte) << c.color;
        UniformMap uniforms;
        decoder.getUniforms(uniforms);
        EXPECT_EQ(boost::get<float>(uniforms.at("BRDFcolors_phid_slices")), 2.0f);
        EXPECT_EQ(boost::get<float>(uniforms.at("btf_max")), 1.5f);
    }
}

TEST(CarPaintTexturesTest, ModelKindsAndClearCoat)
{
    struct Case {
        std::uint32_t model;
        float eta;
        const char* variant;
        const char* refraction;
        const char* transmission;
    };
    // With eta 1 there is no coat and both coat variants are empty. With a coat, model 1 differs
    // from model 0 in its refraction variant and model 2 in its specular variant.
    for (const Case& c :
        std::vector<Case> { { 0, 1.5f, "", "NoSolidAngleCompression", "RefractiveDirac" },
            { 1, 1.5f, "", "", "RefractiveDirac" },
            { 2, 1.5f, "CpaBramm", "NoSolidAngleCompression", "RefractiveDirac" },
            { 0, 1.0f, "", "", "" } }) {
        CarPaintTextures decoder;
        setUp(decoder, 1, 0.5f, c.eta, c.model);
        decoder.buildFromModel(ID_MIRAVEL_GLSL, nullptr);
        EXPECT_EQ(decoder.getSpecularModel().string(), "CookTorrance");
        EXPECT_EQ(decoder.getSpecularModelVariant().string(), c.variant) << c.model;
        EXPECT_EQ(decoder.getClearcoatRefractionVariant().string(), c.refraction) << c.model;
        EXPECT_EQ(decoder.getClearcoatTransmissionVariant().string(), c.transmission) << c.model;
        EXPECT_EQ(decoder.hasClearcoat(), c.eta != 1.0f);
    }
    CarPaintTextures invalid;
    setUp(invalid, 1, 0.5f, 1.5f, 3);
    // The inner handler checks the message and then rethrows; without the rethrow EXPECT_THROW
    // would see no exception and fail.
    EXPECT_THROW(
        try { invalid.buildFromModel(ID_MIRAVEL_GLSL, nullptr); } catch (
            const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "invalid BRDF model");
            throw;
        },
        std::runtime_error);
}

TEST(CarPaintTexturesTest, UniformsOfTheRendererTarget)
{
    CarPaintTextures decoder;
    setUp(decoder, 2);
    // Both members are set ahead of buildFromModel; the uniforms later show the sigma squared, 0.5
    // * 0.5 = 0.25, and the flag as the integer 1.
    decoder.m_lightSigma = 0.5f;
    decoder.m_flakeBoost = true;
    decoder.buildFromModel(ID_MIRAVEL_GLSL, nullptr);
    UniformMap uniforms;
    decoder.getUniforms(uniforms);
    EXPECT_EQ(boost::get<float>(uniforms.at("IOR")), 1.5f);
    EXPECT_EQ(boost::get<std::vector<float>>(uniforms.at("CT_coeffs")),
        (std::vector<float> { 0.1f, 0.2f }));
    EXPECT_EQ(boost::get<int>(uniforms.at("btf_flake_boost")), 1);
    EXPECT_EQ(boost::get<float>(uniforms.at("btf_lightsigma_sqr")), 0.25f);
    // A single view direction: the spacing is 1.
    EXPECT_EQ(boost::get<float>(uniforms.at("btf_view_parab_dist")), 1.0f);
    EXPECT_EQ(uniforms.count("btf_view_polar_dist"), 0u);
}

TEST(CarPaintTexturesTest, EmbeddedTargetsKeepEveryLobeAndOtherTargetsFail)
{
    CarPaintTextures decoder;
    setUp(decoder, 4);
    // Capturing has to begin before the build, as the message is printed during it; fetching the
    // text also ends the capture.
    testing::internal::CaptureStderr();
    decoder.buildFromModel(ID_IOS, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "error: CPA BRDF has 4 lobes, but only 3 are supported.\n");
    UniformMap uniforms;
    decoder.getUniforms(uniforms);
    // The message does not stop the build: the fourth lobe still reaches the uniforms.
    EXPECT_EQ(boost::get<std::vector<float>>(uniforms.at("CT_spreads")).size(), 4u);

    CarPaintTextures other;
    setUp(other, 3);
    EXPECT_THROW(other.buildFromModel(4, nullptr), std::runtime_error);
}

} // namespace
} // namespace MIRAVEL::decode
