#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>

#include <miravel/decode/CarPaintDecoders.h>
#include <miravel/decode/SvbrdfDecoders.h>
#include <miravel/decode/VolumetricTextures.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace MIRAVEL::mview {
namespace {

/// An SVBRDF texture decoder of a made-up flavour with a chosen specular
/// model kind and clear coat.
class FakeSvbrdfTextures final : public decode::SvbrdfTextures {
public:
    FakeSvbrdfTextures(bool gaussian, bool clearcoat)
        : m_gaussian(gaussian)
        , m_clearcoat(clearcoat)
    {
    }
    decode::SpecularVariant getSpecularModel() const override
    {
        return decode::SpecularVariant(
            m_gaussian ? decode::SpecularVariant::Gaussian2 : decode::SpecularVariant::GGX);
    }
    bool hasClearcoat() const override { return m_clearcoat; }

private:
    bool m_gaussian;
    bool m_clearcoat;
};

std::set<std::string> definedNames(const std::string& text)
{
    std::set<std::string> names;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string prefix = "#define ";
        if (line.compare(0, prefix.size(), prefix) == 0)
            names.insert(line.substr(prefix.size()));
    }
    return names;
}

TEST(LumfMaterialShader, SvbrdfDefinesFollowEnvironmentLobesAndCoat)
{
    const struct {
        const char* title;
        bool environment;
        bool gaussian;
        bool clearcoat;
        bool specularAntialiasing;
        std::set<std::string> defines;
    } cases[] = {
        { "Gaussian lobes, no coat, environment", true, true, false, false,
            { "USE_PREFILTERED_DIFFUSE_ENVMAP", "USE_PREFILTERED_GAUSS_ENVMAPS",
                "PBL_FULL_ENV_ENERGY_CONSERVATION" } },
        { "GGX, no coat, environment", true, false, false, false,
            { "USE_PREFILTERED_DIFFUSE_ENVMAP", "ANISOTROPY_DIRECTION_ANTIALIASING",
                "PBL_FULL_ENV_ENERGY_CONSERVATION" } },
        { "Gaussian lobes under a coat, environment", true, true, true, false,
            { "USE_PREFILTERED_GAUSS_ENVMAPS", "PBL_FULL_ENV_ENERGY_CONSERVATION" } },
        { "Gaussian lobes without environment", false, true, false, false,
            { "ANISOTROPY_DIRECTION_ANTIALIASING" } },
        { "specular antialiasing", true, false, false, true,
            { "USE_PREFILTERED_DIFFUSE_ENVMAP", "ANISOTROPY_DIRECTION_ANTIALIASING",
                "PBL_SPECULAR_ANTIALIASING" } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.title);
        LumfMaterial material;
        material.useDecoders(
            nullptr, std::make_shared<FakeSvbrdfTextures>(entry.gaussian, entry.clearcoat), {});
        RenderSettings settings;
        settings.environmentLighting = entry.environment;
        settings.specularAntialiasing = entry.specularAntialiasing;
        EXPECT_EQ(definedNames(material.getShaderDefines(settings, nullptr)), entry.defines);
    }
}

TEST(LumfMaterialShader, CarPaintsAndVolumesHaveTheirOwnDefines)
{
    Scene scene;
    scene.setNumMultisamples(4);
    RenderSettings settings;
    {
        LumfMaterial material;
        material.useDecoders(nullptr, std::make_shared<decode::CarPaintTextures>(), {});
        EXPECT_EQ(material.getShaderDefines(settings, &scene), "#define CPA_LIGHT_SIZES\n");
    }
    LumfMaterial volume;
    volume.useDecoders(nullptr, std::make_shared<decode::VolumetricTextures>(), {});
    EXPECT_EQ(volume.getShaderDefines(settings, &scene),
        "#define VOLUMETRIC\n#define MULTISAMPLING\n#define MULTISAMPLING_NUM_SAMPLES 4\n");
    scene.setNumMultisamples(0);
    EXPECT_EQ(volume.getShaderDefines(settings, &scene), "#define VOLUMETRIC\n");
}

TEST(LumfMaterialShader, TheMainFunctionFollowsTheDecoderCode)
{
    LumfMaterial material;
    RenderSettings settings;
    EXPECT_EQ(material.getFragmentShaderSource(settings, nullptr), "");
    material.useDecoders(nullptr, std::make_shared<decode::CarPaintTextures>(), {});
    const std::string plain = material.getFragmentShaderSource(settings, nullptr);
    EXPECT_NE(plain.find("FragColor = shade_btf();"), std::string::npos);
    EXPECT_EQ(plain.find("HAS_ALPHA"), std::string::npos);
    settings.alphaMainFunction = true;
    const std::string withAlpha = material.getFragmentShaderSource(settings, nullptr);
    EXPECT_NE(withAlpha.find("FragColor.a = 2.0 * FragColor.a - FragColor.a * FragColor.a;"),
        std::string::npos);
}

TEST(LumfMaterialShader, AClonesSharesDecodersButNoGlState)
{
    LumfMaterial material;
    material.useDecoders(nullptr, std::make_shared<decode::CarPaintTextures>(), {});
    material.setName(L"paint");
    const auto copy = std::dynamic_pointer_cast<LumfMaterial>(material.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), L"paint");
    EXPECT_EQ(copy->getTextureDecoder(), material.getTextureDecoder());
    EXPECT_EQ(copy->getLayerDecoders(), material.getLayerDecoders());
    EXPECT_TRUE(copy->getMaterialTextures().empty());
    EXPECT_TRUE(copy->getTextureSlots().empty());
    EXPECT_EQ(copy->getFallbackMaterial(), nullptr);
}

} // namespace
} // namespace MIRAVEL::mview
