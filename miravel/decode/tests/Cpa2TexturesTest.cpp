/*
 * Feeds hand-made second-generation paints to Cpa2Textures and checks the textures, uniforms,
 * shader text and error messages that result from buildFromModel. setUpCpa2 fills the decoder's
 * data with one flake image per entry of its depth list, an empty list meaning no flakes; errorOf
 * turns a failed build into its message. The build also takes a size in millimetres, which
 * together with the flake size decides the texture scale.
 */
#include <miravel/decode/CarPaintDecoders.h>

#include <lumf/resource/ColorSpec.h>

#include <ov/color/IdentityColorTransform.h>

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using lumf::resource::ColorSpec;

/// A second-generation paint of one lobe without coat, its colour table a
/// constant 2 x 2 grey, flake images of the given depths (4 x 4 texels).
void setUpCpa2(
    Cpa2Textures& decoder, const std::vector<std::uint64_t>& flakeDepths, std::int32_t model = 0)
{
    const std::int32_t pixels[2] = { 1, 1 };
    const float mm[2] = { 10.0f, 10.0f };
    ASSERT_TRUE(decoder.initialize(
        pixels, mm, ColorSpec::sRGB_E(), lumf::ImageOrigin(lumf::ImageOrigin::value_type(1))));
    cpa2::CarPaintBRDF& brdf = decoder.data().brdf;
    brdf.model = model;
    brdf.lobeCount = 1;
    brdf.diffuse = 0.2f;
    brdf.lobes[0] = { 0.5f, 0.3f, 0.05f };
    brdf.colorTable.resize(ov::ImageDimensions { 2, 2, 1, 3 });
    std::fill_n(brdf.colorTable.getData(), brdf.colorTable.getElementCount(), 0.5f);
    // Identity transforms pass the filled-in values through, so that a test can look for the same
    // 0.5 in the colour texture.
    decoder.colorTableTransform = std::make_shared<ov::IdentityColorTransform>(3);
    decoder.flakeTransform = std::make_shared<ov::IdentityColorTransform>(3);
    cpa2::FlakeBtf& flakes = decoder.data().flakes;
    for (const std::uint64_t depth : flakeDepths) {
        flakes.patches.emplace_back(ov::ImageDimensions { 4, 4, depth, 3 });
        std::fill_n(flakes.patches.back().getData(), flakes.patches.back().getElementCount(),
            Imath::half(0.25f));
    }
    flakes.numThetaF = 4;
    // These counts have to agree with the number of images; a test below changes maxThetaI alone
    // to get an error.
    flakes.numThetaI = flakeDepths.size();
    flakes.maxThetaI = flakeDepths.size();
    flakes.widthMM = 5.0f;
    flakes.heightMM = 2.5f;
}

UniformMap cpa2UniformsOf(const Cpa2Textures& decoder)
{
    UniformMap uniforms;
    decoder.getUniforms(uniforms);
    return uniforms;
}

// Returns the message of a std::runtime_error, or an empty string if the build succeeds; other
// exceptions pass through. The decoder belongs to the caller, who can still inspect what the build
// had finished.
std::string errorOf(Cpa2Textures& decoder, int target)
{
    try {
        decoder.buildFromModel(target, 10.0f, 10.0f, nullptr);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return std::string();
}

TEST(Cpa2TexturesTest, SliceTableCountsTheLayersOfEveryIncidenceSample)
{
    Cpa2Textures decoder;
    setUpCpa2(decoder, { 4, 3, 2 });
    decoder.buildFromModel(ID_MIRAVEL_GLSL, 10.0f, 10.0f, nullptr);
    // Entry i is the first layer of image i, a running sum of the depths 4, 3 and 2: 0, 4, 7, 9.
    // The entry after the last image holds the total, which is also the depth of the joined
    // texture.
    std::vector<int> expected(64, 0);
    expected[1] = 4;
    expected[2] = 7;
    expected[3] = 9;
    const UniformMap uniforms = cpa2UniformsOf(decoder);
    EXPECT_EQ(boost::get<std::vector<int>>(uniforms.at("thetaFI_sliceLUT")), expected);
    // 10 mm shown over flakes of 5 x 2.5 mm repeats them 10 / 5 = 2 and 10 / 2.5 = 4 times.
    EXPECT_EQ(boost::get<std::vector<float>>(uniforms.at("flakes_uv_scale")),
        (std::vector<float> { 2.0f, 4.0f }));
    EXPECT_TRUE(decoder.isSpatiallyVarying());
    ASSERT_EQ(decoder.getNumTextures(), 2u);
    EXPECT_EQ(decoder.getTexture(1).name, "BTFflakes");
    EXPECT_EQ(decoder.getTexture(1).halfImages.front().getDepth(), 9u);
    EXPECT_EQ(decoder.getShaderCode().find("#define NO_FLAKES\n"), std::string::npos);
}

TEST(Cpa2TexturesTest, WithoutFlakesTheShaderHasNone)
{
    Cpa2Textures decoder;
    setUpCpa2(decoder, {});
    decoder.buildFromModel(ID_MIRAVEL_GLSL, 10.0f, 10.0f, nullptr);
    const UniformMap uniforms = cpa2UniformsOf(decoder);
    EXPECT_EQ(boost::get<std::vector<float>>(uniforms.at("flakes_uv_scale")),
        (std::vector<float> { 1.0f, 1.0f }));
    EXPECT_EQ(boost::get<float>(uniforms.at("IOR")), 1.0f);
    EXPECT_FALSE(decoder.hasClearcoat());
    const std::string shader = decoder.getShaderCode();
    // The whole head is compared at position 0, so the order of the defines is fixed along with
    // their values.
    EXPECT_EQ(shader.rfind("#define NUM_LOBES 1\n#define NO_FLAKES\n"
                           "#define THETA_FI_SLICE_LUT_SIZE 64\n#define MODEL_CT\n"
                           "#line 1 2 // -- cpa2_lumf\n",
                  0),
        0u);
    // The count stays at two even without flakes, and the colours stay at index 0.
    ASSERT_EQ(decoder.getNumTextures(), 2u);
    EXPECT_EQ(decoder.getTexture(0).name, "BRDFcolors");
    EXPECT_EQ(float(decoder.getTexture(0).halfImages.front().getData()[0]), 0.5f);
}

TEST(Cpa2TexturesTest, ModelKindsAndTheirShaders)
{
    struct Case {
        std::int32_t model;
        const char* specular;
        const char* variant;
        const char* define;
    };
    for (const Case& c : std::vector<Case> { { 0, "CookTorrance", "", "#define MODEL_CT\n" },
             { 1, "GGX", "", "#define MODEL_GGX\n" } }) {
        Cpa2Textures decoder;
        setUpCpa2(decoder, {}, c.model);
        decoder.buildFromModel(ID_MIRAVEL_GLSL, 10.0f, 10.0f, nullptr);
        EXPECT_EQ(decoder.getSpecularModel().string(), c.specular);
        EXPECT_EQ(decoder.getSpecularModelVariant().string(), c.variant);
        EXPECT_NE(decoder.getShaderCode().find(c.define), std::string::npos) << c.model;
    }
    // The variant model builds its textures, but has no shader.
    Cpa2Textures variant;
    setUpCpa2(variant, {}, 2);
    // The error is raised after the textures and the variant name are in place, which the next two
    // checks rely on; model 3 below fails with another message.
    EXPECT_EQ(errorOf(variant, ID_MIRAVEL_GLSL), "Unsupported BRDF model");
    EXPECT_EQ(variant.getSpecularModelVariant().string(), "CpaBramm");
    EXPECT_EQ(variant.getNumTextures(), 2u);

    Cpa2Textures invalid;
    setUpCpa2(invalid, {}, 3);
    EXPECT_EQ(errorOf(invalid, ID_MIRAVEL_GLSL), "invalid BRDF model");
}

TEST(Cpa2TexturesTest, InconsistentFlakesAndUnsupportedTargetsFail)
{
    struct Case {
        std::vector<std::uint64_t> depths;
        int target;
        std::int64_t maxThetaI; // -1: the image count
        std::string error;
    };
    // Round brackets are needed for the first case: they make 64 images of depth 1, while braces
    // would make two images of depths 64 and 1. With the total at the end, 64 images need 65 table
    // entries, one more than the table has.
    for (const Case& c : std::vector<Case> {
             { std::vector<std::uint64_t>(64, 1), 1, -1, "Internal shader uniform too small" },
             { { 2, 2 }, 1, 3, "Inconsistent FlakeBTF parameters" },
             { { 2 }, ID_WEBGL, -1, "TargetSystem not supported" },
             { { 2 }, ID_IOS, -1, "TargetSystem not supported" },
             { { 2 }, 4, -1, "Not implemented yet" } }) {
        Cpa2Textures decoder;
        setUpCpa2(decoder, c.depths);
        // -1 keeps the count from setUpCpa2; the 3 contradicts the two images of its case.
        if (c.maxThetaI >= 0)
            decoder.data().flakes.maxThetaI = std::uint64_t(c.maxThetaI);
        EXPECT_EQ(errorOf(decoder, c.target), c.error) << c.error;
    }
}

TEST(Cpa2TexturesTest, TheRendererNeutralTargetGetsTexturesButNoShader)
{
    Cpa2Textures decoder;
    setUpCpa2(decoder, { 2 });
    decoder.buildFromModel(0, 10.0f, 10.0f, nullptr);
    EXPECT_EQ(decoder.getNumTextures(), 2u);
    EXPECT_TRUE(decoder.getShaderCode().empty());
    const UniformMap uniforms = cpa2UniformsOf(decoder);
    // count is used because at would throw for a name that is absent.
    EXPECT_EQ(uniforms.count("brdf_scale"), 0u);
    EXPECT_EQ(uniforms.count("num_thetaF"), 1u);
    // A trichromatic target converts the flakes itself.
    EXPECT_FALSE(decoder.getColorTransform(0));
    EXPECT_FALSE(decoder.getColorTransform(1));
}

} // namespace
} // namespace MIRAVEL::decode
