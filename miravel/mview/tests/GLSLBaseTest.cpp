/*
 * Checks how GLSLMaterial generates, compiles, links and keeps its shader programs. LitScene
 * supplies the lights, shadow map keys, SH channels, spectral data and lighting code, TestMaterial
 * supplies the stage bodies, and prepareGL joins them under defines taken from the settings and
 * the scene. The tests then search the generated source or count link and compile calls. prepareGL
 * rebuilds only when its inputs changed or needsPreparation is set, so the order of calls within a
 * test matters.
 */
#include "GLCallCounter.h"
#include "HeadlessGL.h"
#include "ScratchFolder.h"
#include "StubEvaluation.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/ShadowMap.h>

#include <lumf/resource/SpectralSolver.h>

#include <GL/glew.h>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <functional>

namespace MIRAVEL::mview {
namespace {

/// Lights, shadow maps and SH channels as a test sets them, with
/// lighting code that reads every kind of light it declares.
class LitScene : public Scene {
public:
    LitScene()
    {
        // lightSum has to exist for every mix of lights, because the fragment body calls it
        // unconditionally. The arrays sit behind the count checks since GLSL has no arrays of size
        // zero. i_ptlight_shadow is not declared here and comes from the generated shadow block;
        // its entry is -1 for a light without a map, so adding 2 keeps the factor at 1 or more.
        m_lightingCode = R"(
#if NUM_POINT_LIGHTS > 0
uniform vec3 v_ptlight_pos[NUM_POINT_LIGHTS];
#endif
#if NUM_DIR_LIGHTS > 0
uniform vec3 v_dirlight_dir[NUM_DIR_LIGHTS];
#endif
vec3 lightSum()
{
    vec3 sum = vec3(0.0);
#if NUM_POINT_LIGHTS > 0
    for (int i = 0; i < NUM_POINT_LIGHTS; ++i)
        sum += v_ptlight_pos[i];
#if defined(USE_SHADOW_MAPPING)
    sum *= float(i_ptlight_shadow[0] + 2);
#endif
#endif
#if NUM_DIR_LIGHTS > 0
    sum += v_dirlight_dir[0];
#endif
    return sum;
}
)";
    }
    // Adds counts[kind] lights for each of the five kinds without removing earlier ones. For
    // example { 2, 0, 0, 0, 1 } adds two point lights (kind 0) and one directional light (kind 4).
    void setLights(const LightCounts& counts)
    {
        for (int kind = 0; kind < 5; ++kind)
            for (std::uint64_t i = 0; i < counts[static_cast<std::size_t>(kind)]; ++i) {
                auto light = std::make_shared<Light>();
                light->kind = kind;
                addLight(light);
            }
    }
    // Replaces all shadow maps. A key holds the light kind and the index of the light within that
    // kind; the maps themselves are only default-constructed.
    void setShadowMaps(const std::set<ShadowMapKey>& keys)
    {
        m_shadowMaps.clear();
        for (const ShadowMapKey& key : keys)
            m_shadowMaps[key] = std::make_shared<ShadowMap>();
    }
    void setSH(int levels)
    {
        // There is one list for each of three channels with levels * levels coefficients, so 2
        // levels give 4 zeros per channel.
        m_shChannels.assign(3, std::vector<float>(static_cast<std::size_t>(levels * levels)));
    }
    void setTransparency(bool transparent) { m_usesOrderIndependentTransparency = transparent; }
    /// 380-730 nm in 10 nm steps with the CIE 1931 observer, and smooth
    /// light responses and one light spectrum for the lighting `environment`
    /// selects.
    void setSpectralData(bool environment)
    {
        // 36 samples reach from 380 to 380 + 10 * 35 = 730 nm.
        const int n = 36;
        m_spectralBasis.wavelengths.resize(n);
        for (int i = 0; i < n; ++i)
            m_spectralBasis.wavelengths(i) = 380.0f + 10.0f * float(i);
        // The observer is computed from the wavelengths, so they must be filled in first.
        m_spectralBasis.observer
            = lumf::resource::getNormalizedCIEXYZ_1931(m_spectralBasis.wavelengths);
        // Each row of the light matrix is a bell curve, centred at 460, 560 and 660 nm. The single
        // spectrum rises evenly from 0.5 at 380 nm to 0.5 + 350 / 700 = 1.0 at 730 nm.
        Eigen::MatrixXd lights(3, n), table(1, n);
        for (int i = 0; i < n; ++i) {
            const double w = 380.0 + 10.0 * i;
            for (int c = 0; c < 3; ++c)
                lights(c, i) = std::exp(-std::pow((w - 460.0 - 100.0 * c) / 50.0, 2));
            table(0, i) = 0.5 + (w - 380.0) / 700.0;
        }
        // Slot 1 belongs to environment lighting and slot 0 to the other lights.
        m_pseudoSpectralLightMatrices[environment ? 1 : 0] = lights;
        m_pseudoSpectralLightTables[environment ? 1 : 0] = table;
    }
};

// A material with small stage bodies that rely on the generated declarations and helpers. The
// displacement flag is what makes the generator add the tessellation stages.
class TestMaterial : public test::StubEvaluation<GLSLMaterial> {
public:
    explicit TestMaterial(bool displaced = false)
        : m_displaced(displaced)
    {
        setName(L"test material");
    }
    bool hasDisplacement() const override { return m_displaced; }

    std::string getVertexShaderSource(const RenderSettings&, Scene*) override
    {
        // With tessellation the outputs feed the control stage and gl_Position stays in world
        // space, as the projection has to follow the displacement. Without it the shader projects
        // at once and writes the varyings that the fragment body reads.
        return R"(
in vec3 in_vertex;
in vec3 in_normal;
in vec3 in_tangent;
in vec3 in_texCoord;
uniform mat4 m44_mvp;
uniform mat4 m44_obj_transform;
#ifdef USE_TESS
out vec3 vso_pos_world;
out vec3 vso_normal_world;
out vec3 vso_tangent_world;
out vec3 vso_texcoord;
out float vso_height;
void main()
{
    vso_pos_world = (m44_obj_transform * vec4(in_vertex, 1.0)).xyz;
    vso_normal_world = in_normal;
    vso_tangent_world = in_tangent;
    vso_texcoord = in_texCoord;
    vso_height = 0.0;
    gl_Position = vec4(vso_pos_world, 1.0);
}
#else
centroid out vec3 v_pos_world;
centroid out vec3 v_normal_world;
centroid out vec3 v_tangent_world;
out vec3 texCoord;
void main()
{
    v_pos_world = (m44_obj_transform * vec4(in_vertex, 1.0)).xyz;
    v_normal_world = in_normal;
    v_tangent_world = in_tangent;
    texCoord = in_texCoord;
    gl_Position = m44_mvp * vec4(in_vertex, 1.0);
}
#endif
)";
    }
    std::string getFragmentShaderSource(const RenderSettings&, Scene*) override
    {
        // getSurfel, multMaterialLight, evaluateSHLighting, FragColor and the projection centre
        // are not declared in this body, so it compiles only if the generator puts them in front.
        // The SH branch runs over NUM_SH_COEFFS entries, which ties its array sizes to the
        // generated signature.
        return R"(
void main()
{
    Surfel s = getSurfel(normalize(v4_center_of_proj.xyz - v_pos_world));
    vec3 c = multMaterialLight(vec3(1.0), lightSum());
#ifdef NUM_SH_LEVELS
    vec3 brdf[NUM_SH_COEFFS];
    vec3 light[NUM_SH_COEFFS];
    for (int i = 0; i < NUM_SH_COEFFS; ++i) {
        brdf[i] = vec3(1.0);
        light[i] = env_SH_coeffs[i];
    }
    c += evaluateSHLighting(brdf, light, v_tangent_world, cross(s.normal, v_tangent_world), s.normal);
#endif
    FragColor = vec4(c, 1.0);
}
)";
    }
    std::string getShadowFragmentShaderSource(const RenderSettings&, Scene*) override
    {
        return "void main() { FragColor = vec4(gl_FragCoord.z); }\n";
    }

private:
    bool m_displaced;
};

class ProgramGenerator : public test::GLTest {
protected:
    void TearDown() override
    {
        // The programs must be released before the base class tears down, while their context is
        // still there. Materials that a test creates itself have to be released by that test.
        if (!IsSkipped()) {
            m_material.unprepareGL();
            m_displaced.unprepareGL();
        }
        test::GLTest::TearDown();
    }
    // Returns a reference to the stage's current source, so a test that needs the old text after
    // another prepareGL must copy it.
    const std::string& fragmentSource() { return m_material.getFragmentStage().getSource(); }

    RenderSettings m_settings;
    LitScene m_scene;
    TestMaterial m_material;
    TestMaterial m_displaced { true };
};

TEST_F(ProgramGenerator, AmbientPointLightsAreCountedOrLeftOut)
{
    // With ambient light on, all 5 point lights are counted and 2 of them are marked as ambient.
    m_scene.setLights({ 5, 0, 0, 0, 0 });
    m_settings.numAmbientPointLights = 2;
    m_settings.hasAmbient = true;
    m_material.prepareGL(m_settings, m_scene);
    EXPECT_NE(fragmentSource().find("#define NUM_POINT_LIGHTS 5\n"), std::string::npos);
    EXPECT_NE(fragmentSource().find("#define NUM_POINT_LIGHTS_AMBIENT 2\n"), std::string::npos);
    EXPECT_NE(fragmentSource().find("#define HAS_AMBIENT\n"), std::string::npos);

    // With ambient light off, the 2 ambient lights drop out of the total as well: 5 - 2 = 3.
    m_settings.hasAmbient = false;
    m_material.prepareGL(m_settings, m_scene);
    EXPECT_NE(fragmentSource().find("#define NUM_POINT_LIGHTS 3\n"), std::string::npos);
    EXPECT_NE(fragmentSource().find("#define NUM_POINT_LIGHTS_AMBIENT 0\n"), std::string::npos);
}

TEST_F(ProgramGenerator, UnchangedInputsNeitherRegenerateNorRelink)
{
    m_scene.setLights({ 1, 0, 0, 0, 1 });
    m_material.prepareGL(m_settings, m_scene);
    const unsigned int program = m_material.getMainProgram().getId();
    ASSERT_NE(program, 0u);
    // Counting starts after the first build, so only the repeated call is measured.
    test::GLCallCounter calls;
    m_material.prepareGL(m_settings, m_scene);
    EXPECT_EQ(calls.count("glLinkProgram"), 0);
    EXPECT_EQ(calls.count("glCompileShader"), 0);
    EXPECT_EQ(m_material.getMainProgram().getId(), program);

    // A changed input rebuilds: here the transparency of the scene.
    m_scene.setTransparency(true);
    m_material.prepareGL(m_settings, m_scene);
    // The same counter is still running, so a total of 1 means that the changed scene caused the
    // only link.
    EXPECT_EQ(calls.count("glLinkProgram"), 1);
}

TEST_F(ProgramGenerator, TheRebuildFlagRelinksOnceAndIsCleared)
{
    m_material.prepareGL(m_settings, m_scene);
    // Nothing else has changed since the first build, so the flag alone has to cause the relink.
    m_material.needsPreparation = true;
    test::GLCallCounter calls;
    m_material.prepareGL(m_settings, m_scene);
    EXPECT_EQ(calls.count("glLinkProgram"), 1);
    EXPECT_FALSE(m_material.needsPreparation);
}

TEST_F(ProgramGenerator, ProgramsOfEveryKindCompileAndLink)
{
    // Each case changes a fresh scene and fresh settings, and names a piece of text that the
    // fragment source must then contain.
    const struct {
        const char* title;
        std::function<void(LitScene&, RenderSettings&)> set;
        bool displaced;
        const char* expected;
    } cases[] = {
        { "no lights", [](LitScene&, RenderSettings&) {}, false, "#define NUM_POINT_LIGHTS 0\n" },
        { "two point lights and a directional light",
            [](LitScene& scene, RenderSettings&) {
                scene.setLights({ 2, 0, 0, 0, 1 });
            },
            false, "#define NUM_DIR_LIGHTS 1\n" },
        { "the shadow block",
            [](LitScene& scene, RenderSettings& settings) {
                scene.setLights({ 3, 0, 0, 0, 0 });
                // Only lights 0 and 2 of the three have maps. The table gives each light the
                // position of its map or -1, hence 0, -1, 1.
                scene.setShadowMaps({ { 0, 0 }, { 0, 2 } });
                settings.shadowsEnabled = true;
            },
            false, "int i_ptlight_shadow[3] = int[](0,-1,1);\n" },
        { "SH levels 2",
            [](LitScene& scene, RenderSettings& settings) {
                // The scene needs matching coefficients besides the setting. Two levels give 2 * 2
                // = 4 coefficients, the array size in the expected signature.
                scene.setSH(2);
                settings.shLevels = 2;
            },
            false, "vec3 evaluateSHLighting(vec3 BRDF[4], vec3 Light[4]" },
        { "a tessellated displaced material", [](LitScene&, RenderSettings&) {}, true,
            "#define NUM_POINT_LIGHTS 0\n" },
    };
    for (const auto& entry : cases) {
        LitScene scene;
        RenderSettings settings;
        entry.set(scene, settings);
        TestMaterial material(entry.displaced);
        EXPECT_NO_THROW(material.prepareGL(settings, scene)) << entry.title;
        EXPECT_NE(material.getMainProgram().getId(), 0u) << entry.title;
        EXPECT_NE(material.getFragmentStage().getSource().find(entry.expected), std::string::npos)
            << entry.title;
        EXPECT_EQ(material.usesTessellation(), entry.displaced) << entry.title;
        if (entry.displaced) {
            EXPECT_NE(material.getVertexStage().getSource().find("#define USE_TESS\n"),
                std::string::npos);
            EXPECT_NE(
                material.getTessControlStage().getSource().find("#define TESS_FIXED_MAX 1000\n"),
                std::string::npos);
            // The point-light shadow pass gets the fixed-level control stage.
            GLSLShaderProgram& pointShadow = material.getProgram(0);
            // Asking twice must give the same object, so the program is kept and not made anew for
            // each request.
            EXPECT_EQ(&pointShadow, &material.getProgram(0));
            EXPECT_NE(pointShadow.getTessControlShader(),
                material.getMainProgram().getTessControlShader());
            // Program 4 shares the control stage of the main program, unlike the point-light
            // program 0.
            EXPECT_EQ(material.getProgram(4).getTessControlShader(),
                material.getMainProgram().getTessControlShader());
            std::string log;
            // Linking here proves that the fixed-level control stage compiles and fits the other
            // stages.
            EXPECT_NO_THROW(pointShadow.link(log)) << log;
        }
        // This material is local to the loop, so the fixture's TearDown would not release it.
        material.unprepareGL();
    }
}

TEST_F(ProgramGenerator, DebugFilesAreNamedAfterMaterialLightsAndPasses)
{
    TestMaterial material;
    // The colon and the slash cannot stay in a file name and are expected as underscores. Light
    // kinds with a count of 0 still appear in the name.
    material.setName(L"a:b/c");
    m_scene.setLights({ 1, 0, 0, 0, 1 });
    m_scene.setTransparency(true);
    m_settings.shLevels = 2;
    m_settings.shadowsEnabled = true;
    EXPECT_EQ(material.debugShaderFileName(m_settings, &m_scene, material),
        L"shader_a_b_c_PL1_DL1_SPL0_SFL0_QL0_SHL2_SM1_OIT.txt");
}

TEST_F(ProgramGenerator, DebugFilesAreWrittenThenReadUnchanged)
{
    // The debug files live in the working folder: a scratch one here.
    const std::filesystem::path folder = test::pictureFolder() / "debug-shaders";
    // A file left by an earlier run would be read as an edited one, so the folder has to start out
    // empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    // Restores the working folder on every way out of the test, including the early return of a
    // failed ASSERT.
    struct Back {
        std::filesystem::path path;
        ~Back() { std::filesystem::current_path(path); }
    } back { previous };

    m_settings.debugShaderFiles = true;
    // The name is relative, so it refers to the scratch folder only because the working folder was
    // changed above.
    const std::filesystem::path file
        = m_material.debugShaderFileName(m_settings, &m_scene, m_material);
    m_material.prepareGL(m_settings, m_scene);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(test::readFile(file), fragmentSource());

    // An edited file is used as it is and not written again.
    const std::string edited = fragmentSource() + "// edited by hand\n";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // prepareGL reads it.
    std::ofstream(file, std::ios::binary) << edited;
    // Settings and scene are the same as before, so the flag is needed to make prepareGL look at
    // the file again.
    m_material.needsPreparation = true;
    m_material.prepareGL(m_settings, m_scene);
    EXPECT_EQ(fragmentSource(), edited);
    EXPECT_EQ(test::readFile(file), edited);

    // An empty file is generated again and written.
    std::ofstream(file, std::ios::binary | std::ios::trunc).close();
    m_material.needsPreparation = true;
    m_material.prepareGL(m_settings, m_scene);
    EXPECT_EQ(fragmentSource().find("// edited by hand"), std::string::npos);
    EXPECT_EQ(test::readFile(file), fragmentSource());
}

TEST_F(ProgramGenerator, AnUnpreparedMaterialSetsNoUniforms)
{
    glUseProgram(0);
    int unit = 0;
    m_material.activate(nullptr, m_scene, Camera(), unit);
    // Starting at -1 keeps a query that wrote nothing from passing as program 0.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST(ShadingLanguageVersions, TheLeadingNumber)
{
    // Leading blanks and a plus sign are accepted and text after the number is ignored. Text
    // without a number and a null pointer both give 0.
    EXPECT_DOUBLE_EQ(shadingLanguageVersion("4.60 Mesa"), 4.6);
    EXPECT_DOUBLE_EQ(shadingLanguageVersion(" +3.30"), 3.3);
    EXPECT_DOUBLE_EQ(shadingLanguageVersion("unknown"), 0.0);
    EXPECT_DOUBLE_EQ(shadingLanguageVersion(nullptr), 0.0);
}

TEST_F(ProgramGenerator, PseudoSpectralMatricesAreFittedOnRebuildsOnly)
{
    m_scene.setSpectralData(false);
    m_material.prepareGL(m_settings, m_scene);
    // The light data alone does not start a fit; that takes the spectralCalc setting below.
    EXPECT_TRUE(m_material.getPseudoSpectralMatrices().empty());

    m_settings.spectralCalc = true;
    try {
        m_material.prepareGL(m_settings, m_scene);
    } catch (const std::runtime_error& error) {
        // An error that mentions the 24-patch data skips the test, and any other error is thrown
        // on and fails it.
        if (std::string(error.what()).find("24-patch") != std::string::npos)
            GTEST_SKIP() << error.what();
        throw;
    }
    EXPECT_NE(fragmentSource().find("#define SPECTRAL_CALC\n"), std::string::npos);
    const std::vector<Eigen::Matrix3d> fitted = m_material.getPseudoSpectralMatrices();
    ASSERT_EQ(fitted.size(), 3u);
    // Three matrices have 27 elements, so a mean of 1/9 gives a total of 3, and a third of that is
    // 1.
    double sum = 0;
    for (const Eigen::Matrix3d& matrix : fitted) {
        EXPECT_TRUE(matrix.allFinite());
        sum += matrix.sum();
    }
    // The fits are scaled so that the mean element is 1/9 over all three.
    EXPECT_NEAR(sum / 3.0, 1.0, 1e-9);

    // Unchanged inputs: no rebuild, so no new fit either (the light data
    // recorded with the rebuild matches).
    test::GLCallCounter calls;
    m_material.prepareGL(m_settings, m_scene);
    EXPECT_EQ(calls.count("glLinkProgram"), 0);
    EXPECT_EQ(m_material.getPseudoSpectralMatrices().size(), 3u);
}

} // namespace
} // namespace MIRAVEL::mview
