/*
 * Checks the GLSL text and defines that a LumfMaterial produces for a decoder, a RenderSettings
 * and a Scene. The fakes below override decoder queries or set inherited members directly, so a
 * case can be chosen without loading a material file or preparing a frame. A material gets its
 * decoder through useDecoders first and is then asked for its texts, which are compared as
 * strings, so nothing is compiled or drawn. The scene pointer may be null, and settings are passed
 * with each call, so one material can be asked again under changed settings. The last test covers
 * what a clone takes over.
 */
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
/// model kind and clear coat, flagged as loading sets the flags.
class FakeSvbrdfTextures final : public decode::SvbrdfTextures {
public:
    FakeSvbrdfTextures(bool gaussian, bool clearcoat)
        : m_gaussian(gaussian)
        , m_clearcoat(clearcoat)
    {
        // A coat turns the prefiltered diffuse flag off, which is why the coated case below
        // expects no USE_PREFILTERED_DIFFUSE_ENVMAP. The Gaussian flag comes from the same
        // argument as getSpecularModel, so the flag and the model kind cannot disagree.
        supportsPrefilteredDiffuse = !clearcoat;
        supportsPrefilteredGaussian = gaussian;
    }
    decode::SpecularVariant getSpecularModel() const override
    {
        return decode::SpecularVariant(
            m_gaussian ? decode::SpecularVariant::Gaussian2 : decode::SpecularVariant::GGX);
    }
    bool hasClearcoat() const override { return m_clearcoat; }
    // Returned unchanged by getTessellationShaderSource, where a later test compares the whole
    // text.
    std::string getShadowShaderCode() const override { return "// additional stage\n"; }

private:
    bool m_gaussian;
    bool m_clearcoat;
};

// Collects what follows "#define " on lines that begin with it. A value stays part of the entry,
// so "#define A 4" gives "A 4", and an indented define is skipped. The set drops order and
// duplicates, so tests that depend on either compare the raw string.
std::set<std::string> definedNames(const std::string& text)
{
    std::set<std::string> names;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string prefix = "#define ";
        // A line shorter than the prefix simply compares unequal; position 0 is valid even for an
        // empty line.
        if (line.compare(0, prefix.size(), prefix) == 0)
            names.insert(line.substr(prefix.size()));
    }
    return names;
}

TEST(LumfMaterialShader, SvbrdfDefinesFollowEnvironmentLobesAndCoat)
{
    // Rows are best read against each other. Without the environment, neither the prefiltered maps
    // nor energy conservation remain, and even Gaussian lobes get
    // ANISOTROPY_DIRECTION_ANTIALIASING. The last row is the GGX row with specular antialiasing
    // on: PBL_SPECULAR_ANTIALIASING takes the place of PBL_FULL_ENV_ENERGY_CONSERVATION.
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
        // Whole sets are compared, so an unexpected extra define fails as well as a lacking one.
        // The null scene leaves the transparency passes out of this test.
        EXPECT_EQ(definedNames(material.getShaderDefines(settings, nullptr)), entry.defines);
    }
}

/// A scene whose last preparation settled on `samples` samples.
class PreparedScene : public Scene {
public:
    // Sets the effective count without touching the requested one, so a test can make the two
    // differ.
    explicit PreparedScene(int samples) { m_effectiveMultisamples = samples; }
};

TEST(LumfMaterialShader, CarPaintsAndVolumesHaveTheirOwnDefines)
{
    PreparedScene scene(4);
    RenderSettings settings;
    {
        LumfMaterial material;
        material.useDecoders(nullptr, std::make_shared<decode::CarPaintTextures>(), {});
        // The scene has 4 samples, yet the exact match shows that a car paint gets no
        // multisampling defines.
        EXPECT_EQ(material.getShaderDefines(settings, &scene), "#define CPA_LIGHT_SIZES\n");
    }
    LumfMaterial volume;
    volume.useDecoders(nullptr, std::make_shared<decode::VolumetricTextures>(), {});
    // Compared as raw text, because the sample count is a value and the order and line ends count
    // here.
    EXPECT_EQ(volume.getShaderDefines(settings, &scene),
        "#define VOLUMETRIC\n#define MULTISAMPLING\n#define MULTISAMPLING_NUM_SAMPLES 4\n");
    PreparedScene singleSampled(0);
    // A count of 0 drops both multisampling lines, not just the number.
    EXPECT_EQ(volume.getShaderDefines(settings, &singleSampled), "#define VOLUMETRIC\n");
    // The program is built for the frame's count, not for a request that
    // no preparation has made effective yet.
    scene.setNumMultisamples(2);
    EXPECT_EQ(volume.getShaderDefines(settings, &scene),
        "#define VOLUMETRIC\n#define MULTISAMPLING\n#define MULTISAMPLING_NUM_SAMPLES 4\n");
    // The reverse case: 4 samples are requested but no preparation has taken place, so the volume
    // is still built as single-sampled.
    Scene unprepared;
    unprepared.setNumMultisamples(4);
    EXPECT_EQ(volume.getShaderDefines(settings, &unprepared), "#define VOLUMETRIC\n");
}

TEST(LumfMaterialShader, TheMainFunctionFollowsTheDecoderCode)
{
    LumfMaterial material;
    RenderSettings settings;
    // Without a decoder there is no shader code to put a main function after, and the source is
    // empty.
    EXPECT_EQ(material.getFragmentShaderSource(settings, nullptr), "");
    material.useDecoders(nullptr, std::make_shared<decode::CarPaintTextures>(), {});
    const std::string plain = material.getFragmentShaderSource(settings, nullptr);
    EXPECT_NE(plain.find("FragColor = shade_btf();"), std::string::npos);
    EXPECT_EQ(plain.find("HAS_ALPHA"), std::string::npos);
    // The same material is asked again: the main function is picked from the settings of each
    // call.
    settings.alphaMainFunction = true;
    const std::string withAlpha = material.getFragmentShaderSource(settings, nullptr);
    // The expected line equals 1 - (1 - a)^2, the opacity of two equal layers over each other: an
    // alpha of 0.5 becomes 0.75, while 0 and 1 stay as they are.
    EXPECT_NE(withAlpha.find("FragColor.a = 2.0 * FragColor.a - FragColor.a * FragColor.a;"),
        std::string::npos);
}

/// A scene whose transparency passes are chosen by the test instead of by
/// its objects' materials.
class TransparencyScene final : public Scene {
public:
    // Sets the two inherited flags directly; they hold as long as no scene preparation recomputes
    // them, and this test runs none.
    TransparencyScene(bool orderIndependent, bool orderedColored)
    {
        m_usesOrderIndependentTransparency = orderIndependent;
        m_orderedColoredTransparency = orderedColored;
    }
};

/// A fake SVBRDF decoder that lets light through.
class TransmissiveSvbrdf final : public decode::SvbrdfTextures {
public:
    bool hasTransmission() const override { return true; }
    std::string getShaderCode() const override { return "// decoder code\n"; }
};

TEST(LumfMaterialShader, TransparentMaterialsTakeTheTransparencyMainWhenTheSceneHasThatPass)
{
    // Marks the start of the transparency main function inside the joined fragment source. The
    // #line directive belongs to the marker, so a mere mention of the file name elsewhere would
    // not match.
    const std::string oitStart = "#line 1 4\n// -- transmission_oit.fsh";
    const struct {
        const char* title;
        bool transparent;
        bool orderIndependent;
        bool orderedColored;
        bool oitText;
        std::set<std::string> defines;
    } cases[] = {
        { "weighted", true, true, false, true, { "TRANSMISSION_OIT_SHADER" } },
        { "ordered coloured", true, false, true, true,
            { "TRANSMISSION_OIT_SHADER", "ORDERED_COLORED_TRANSPARENCY" } },
        { "no transparency pass", true, false, false, false, {} },
        { "opaque material", false, true, false, false, {} },
    };
    RenderSettings settings;
    // Keeps the environment defines out of the result, so the table needs to list only those of
    // the transparency passes.
    settings.environmentLighting = false;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.title);
        TransparencyScene scene(entry.orderIndependent, entry.orderedColored);
        LumfMaterial material;
        if (entry.transparent)
            material.useDecoders(nullptr, std::make_shared<TransmissiveSvbrdf>(), {});
        else
            material.useDecoders(nullptr, std::make_shared<FakeSvbrdfTextures>(false, false), {});
        auto defines = definedNames(material.getShaderDefines(settings, &scene));
        // This define comes from the lobes without environment lighting, as the earlier table
        // shows, and has nothing to do with transparency. Erasing it is harmless if it is absent.
        defines.erase("ANISOTROPY_DIRECTION_ANTIALIASING");
        EXPECT_EQ(defines, entry.defines);
        const std::string fragment = material.getFragmentShaderSource(settings, &scene);
        EXPECT_EQ(fragment.find(oitStart) != std::string::npos, entry.oitText);
        // The two main functions exclude each other: the plain one must be there exactly when the
        // transparency one is not.
        EXPECT_EQ(fragment.find("FragColor = shade_btf();") != std::string::npos, !entry.oitText);
    }
}

TEST(LumfMaterialShader, VertexAndTessellationTexts)
{
    RenderSettings settings;
    LumfMaterial material;
    const std::string vertex = material.getVertexShaderSource(settings, nullptr);
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" check.
    EXPECT_EQ(vertex.rfind("#line 1 1\n", 0), 0u);
    for (const char* output : { "vso_pos_world", "gs_pos_world", "v_pos_world", "texCoord" })
        EXPECT_NE(vertex.find(output), std::string::npos) << output;
    EXPECT_EQ(material.getTessellationShaderSource(settings, nullptr), "");

    // Only an SVBRDF decoder has a text for the additional stage.
    material.useDecoders(nullptr, std::make_shared<decode::CarPaintTextures>(), {});
    EXPECT_EQ(material.getTessellationShaderSource(settings, nullptr), "");
    LumfMaterial svbrdf;
    auto decoder = std::make_shared<FakeSvbrdfTextures>(true, false);
    svbrdf.useDecoders(nullptr, decoder, {});
    EXPECT_EQ(svbrdf.getTessellationShaderSource(settings, nullptr), "// additional stage\n");
}

TEST(LumfMaterialShader, AClonesSharesDecodersButNoGlState)
{
    LumfMaterial material;
    material.useDecoders(nullptr, std::make_shared<decode::CarPaintTextures>(), {});
    material.setName(L"paint");
    // clone returns a base class pointer; the cast also proves that the copy is still a
    // LumfMaterial.
    const auto copy = std::dynamic_pointer_cast<LumfMaterial>(material.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), L"paint");
    EXPECT_EQ(copy->getTextureDecoder(), material.getTextureDecoder());
    EXPECT_EQ(copy->getLayerDecoders(), material.getLayerDecoders());
    // Textures and slots are not taken over with the decoders; the copy begins with empty lists.
    EXPECT_TRUE(copy->getMaterialTextures().empty());
    EXPECT_TRUE(copy->getTextureSlots().empty());
    EXPECT_EQ(copy->getFallbackMaterial(), nullptr);
}

} // namespace
} // namespace MIRAVEL::mview
