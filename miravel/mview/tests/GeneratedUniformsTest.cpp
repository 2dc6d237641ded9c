/*
 * Checks the values that GLSLMaterial uploads when it is activated, by reading them back from the
 * linked program. UniformScene provides lighting code that uses the uniforms and setters for the
 * data behind them, and UniformMaterial provides minimal stages. A test fills the scene, calls
 * prepareGL to build the program, then activate to upload, and only then reads. The texture unit
 * passed to activate is a running counter that each user of a texture moves on.
 */
#include "HeadlessGL.h"
#include "LogCapture.h"
#include "StubEvaluation.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/GLSLMaterial.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/ShadowMap.h>
#include <miravel/mview/ShadowMappingTechnique.h>

#include <GL/glew.h>

#include <atomic>
#include <thread>

namespace MIRAVEL::mview {
namespace {

/// Lighting code that reads the point-light arrays, the shadow bias, the
/// environment cube map and the SH coefficients, so that the program
/// keeps them active.
class UniformScene : public Scene {
public:
    UniformScene()
    {
        // The bias is declared outside any condition, so every program has it. env_SH_coeffs and
        // the Mspec matrices are left to the generated declarations. Reading the last SH
        // coefficient keeps the array active up to its end.
        m_lightingCode = R"(
#if NUM_POINT_LIGHTS > 0
uniform vec3 v_ptlight_intensities[NUM_POINT_LIGHTS];
uniform float f_ptlight_sizes[NUM_POINT_LIGHTS];
#endif
uniform float f_shadow_map_bias;
#ifdef USE_CUBE_MAP
uniform samplerCube cubeMap;
#endif
vec3 lightSum()
{
    vec3 sum = vec3(f_shadow_map_bias);
#if NUM_POINT_LIGHTS > 0
    for (int i = 0; i < NUM_POINT_LIGHTS; ++i)
        sum += v_ptlight_intensities[i] * f_ptlight_sizes[i];
#endif
#ifdef USE_CUBE_MAP
    sum += texture(cubeMap, vec3(1.0)).rgb;
#endif
#ifdef NUM_SH_LEVELS
    sum += env_SH_coeffs[NUM_SH_COEFFS - 1];
#endif
#ifdef SPECTRAL_CALC
    sum += Mspec_X[0] + Mspec_Y[1] + Mspec_Z[2];
#endif
    return sum;
}
)";
    }
    void setBox(const Vec3f& low, const Vec3f& high)
    {
        m_boundingBoxMin = low;
        m_boundingBoxMax = high;
    }
    // Only the name is stored; the test that made the texture also deletes it.
    void setCubeMap(unsigned int name) { m_environmentCubeMap = name; }
    void setShadowTechnique(int kind, std::shared_ptr<ShadowMappingTechnique> technique)
    {
        m_shadowTechniques[static_cast<std::size_t>(kind)] = std::move(technique);
    }
    // The scene owns the map and the caller gets a plain pointer. Adding the same key again
    // replaces the map, after which the earlier pointer must not be used.
    ShadowMap* addShadowMap(const ShadowMapKey& key)
    {
        auto& map = m_shadowMaps[key];
        map = std::make_shared<ShadowMap>();
        return map.get();
    }
    void setSH(int levels)
    {
        // The value 0.5 differs from the zero that uniforms start with, so a missing upload would
        // show.
        m_shChannels.assign(3, std::vector<float>(static_cast<std::size_t>(levels * levels), 0.5f));
    }
};

class UniformMaterial : public test::StubEvaluation<GLSLMaterial> {
public:
    // Puts known matrices in place of fitted ones, so that the upload can be checked without a
    // fit.
    void setPseudoSpectralMatrices(std::vector<Eigen::Matrix3d> matrices)
    {
        m_pseudoSpectralMatrices = std::move(matrices);
    }
    std::string getVertexShaderSource(const RenderSettings&, Scene*) override
    {
        return "in vec3 in_vertex;\nuniform mat4 m44_mvp;\ncentroid out vec3 v_pos_world;\n"
               "centroid out vec3 v_normal_world;\ncentroid out vec3 v_tangent_world;\n"
               "out vec3 texCoord;\nvoid main() { v_pos_world = in_vertex; v_normal_world = "
               "vec3(0, 0, 1); v_tangent_world = vec3(1, 0, 0); texCoord = in_vertex; "
               "gl_Position = m44_mvp * vec4(in_vertex, 1.0); }\n";
    }
    std::string getFragmentShaderSource(const RenderSettings&, Scene*) override
    {
        // The light sum goes into the output colour, since a linker may drop uniforms that do not
        // affect any output.
        return "void main() { FragColor = vec4(multMaterialLight(vec3(1.0), lightSum()), "
               "1.0); }\n";
    }
};

class GeneratedUniforms : public test::GLTest {
protected:
    void TearDown() override
    {
        if (!IsSkipped())
            m_material.unprepareGL();
        test::GLTest::TearDown();
    }
    // The count must cover all floats of the uniform, because glGetUniformfv writes without
    // knowing the size of the buffer. An array element such as name[1] is queried by itself. For
    // an inactive name the location is -1 and the values stay zero.
    std::vector<float> uniformValues(const char* name, int count)
    {
        std::vector<float> values(static_cast<std::size_t>(count));
        const GLuint program = m_material.getMainProgram().getId();
        glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
        return values;
    }
    // The number of colour components is left open, so that a test can pass a colour that is not
    // trichromatic.
    std::shared_ptr<PointLight> pointLight(std::vector<float> color, float area)
    {
        auto light = std::make_shared<PointLight>();
        light->color = std::move(color);
        light->area = area;
        return light;
    }

    RenderSettings m_settings;
    UniformScene m_scene;
    UniformMaterial m_material;
    Camera m_camera;
};

TEST_F(GeneratedUniforms, BeforeAnyBuildNoProgramIsMadeCurrent)
{
    glUseProgram(0);
    int unit = 0;
    m_material.setUniforms(nullptr, m_scene, m_camera, unit);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    // Without a program no texture unit may be taken either.
    EXPECT_EQ(unit, 0);
}

TEST_F(GeneratedUniforms, LightSizesAndTrichromaticColours)
{
    lumf::test::LogCapture log;
    m_scene.addLight(pointLight({ 0.5f, 0.25f, 1.0f }, 4.0f));
    // Four components are not trichromatic, so this light is expected to upload black and to log
    // one error, while the first light keeps its colour.
    m_scene.addLight(pointLight({ 1.0f, 1.0f, 1.0f, 1.0f }, 1.0f));
    m_material.prepareGL(m_settings, m_scene);
    int unit = 0;
    m_material.activate(nullptr, m_scene, m_camera, unit);
    const std::vector<float> sizes = uniformValues("f_ptlight_sizes[0]", 1);
    // The uniform is a size derived from the area and not the area itself: an area of 4 gives 0.7.
    EXPECT_FLOAT_EQ(sizes[0], 0.7f);
    EXPECT_EQ(
        uniformValues("v_ptlight_intensities[0]", 3), (std::vector<float> { 0.5f, 0.25f, 1.0f }));
    EXPECT_EQ(uniformValues("v_ptlight_intensities[1]", 3), (std::vector<float> { 0, 0, 0 }));
    EXPECT_EQ(log.texts(base::logging::Severity::error),
        std::vector<std::wstring> { L"Shaders support trichromatic lighting only" });
    m_material.deactivate();
}

TEST_F(GeneratedUniforms, TheShadowBiasFollowsTheSceneBox)
{
    m_scene.setBox({ -1, -1, -1 }, { 1, 1, 1 });
    m_material.prepareGL(m_settings, m_scene);
    int unit = 0;
    m_material.activate(nullptr, m_scene, m_camera, unit);
    // The box has an edge length of 2. A bias that was never uploaded would read as 0.
    EXPECT_FLOAT_EQ(uniformValues("f_shadow_map_bias", 1)[0], 0.001f);
    m_material.deactivate();
}

TEST_F(GeneratedUniforms, TheEnvironmentAndSHTakeTextureUnits)
{
    GLuint cubeMap = 0;
    glGenTextures(1, &cubeMap);
    // glGenTextures only reserves a name; the first bind to this target makes it a cube map. It
    // needs no images, as nothing is drawn with it.
    glBindTexture(GL_TEXTURE_CUBE_MAP, cubeMap);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    m_scene.setCubeMap(cubeMap);
    m_scene.setSH(2);
    m_settings.environmentLighting = true;
    m_settings.shLevels = 2;
    m_material.prepareGL(m_settings, m_scene);
    // Starting at 3 shows that units are counted from the caller's value. The cube map takes unit
    // 3 and the SH data moves the counter on from 4 to 5.
    int unit = 3;
    m_material.activate(nullptr, m_scene, m_camera, unit);
    EXPECT_EQ(unit, 5);
    GLint cubeMapUnit = -1;
    const GLuint program = m_material.getMainProgram().getId();
    glGetUniformiv(program, glGetUniformLocation(program, "cubeMap"), &cubeMapUnit);
    EXPECT_EQ(cubeMapUnit, 3);
    // Two levels give coefficients 0 to 3, so this is the last one. Its three components come from
    // the three separate channel lists.
    EXPECT_EQ(uniformValues("env_SH_coeffs[3]", 3), (std::vector<float> { 0.5f, 0.5f, 0.5f }));
    m_material.deactivate();
    // Activation may leave another unit selected, so unit 0 is made current again for the code
    // that follows.
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &cubeMap);
}

/// Records what it is asked to set and takes one texture unit per map.
class RecordingTechnique : public ShadowMappingTechnique {
public:
    RecordingTechnique()
        : ShadowMappingTechnique(1)
    {
    }
    std::shared_ptr<ShadowMap> createTextures() override { return std::make_shared<ShadowMap>(); }
    void renderShadowMap(
        const ShadowDrawCallback&, const ShadowBox&, const Light&, ShadowMap&, bool) override
    {
    }
    ShadowFunctionCode getShaderCode(const std::vector<ShadowMap*>&) const override { return {}; }
    void setUniforms(
        const std::vector<ShadowMap*>& shadowMaps, GLSLShaderProgram&, int& textureUnit) override
    {
        // The first unit is noted before the counter moves, so a test sees both where this
        // technique started and how many units it took.
        maps = shadowMaps;
        firstUnit = textureUnit;
        textureUnit += static_cast<int>(shadowMaps.size());
    }
    std::vector<ShadowMap*> maps;
    int firstUnit = -1;
};

TEST_F(GeneratedUniforms, ShadowTechniquesGetTheirKindsMapsAndUnits)
{
    m_scene.addLight(pointLight({ 1, 1, 1 }, 1.0f));
    m_scene.addLight(pointLight({ 1, 1, 1 }, 1.0f));
    auto directional = std::make_shared<Light>();
    directional->kind = 4;
    m_scene.addLight(directional);
    // Only the second point light has a map, so the technique for kind 0 must get a list of one,
    // without an empty entry for the first light.
    ShadowMap* const pointMap = m_scene.addShadowMap({ 0, 1 });
    ShadowMap* const directionalMap = m_scene.addShadowMap({ 4, 0 });
    auto points = std::make_shared<RecordingTechnique>();
    auto directionals = std::make_shared<RecordingTechnique>();
    m_scene.setShadowTechnique(0, points);
    m_scene.setShadowTechnique(4, directionals);
    m_settings.shadowsEnabled = true;
    m_material.prepareGL(m_settings, m_scene);
    // Starting at 2, the point technique takes unit 2, the directional one takes unit 3, and the
    // counter ends at 4.
    int unit = 2;
    m_material.activate(nullptr, m_scene, m_camera, unit);
    EXPECT_EQ(points->maps, (std::vector<ShadowMap*> { pointMap }));
    EXPECT_EQ(points->firstUnit, 2);
    EXPECT_EQ(directionals->maps, (std::vector<ShadowMap*> { directionalMap }));
    EXPECT_EQ(directionals->firstUnit, 3);
    EXPECT_EQ(unit, 4);
    m_material.deactivate();
}

// Counts and lights used to be fetched under separate locks: a light
// removed in between was read beyond the end of its list.
TEST_F(GeneratedUniforms, LightsRemovedMeanwhileAreNeverReadOutOfRange)
{
    // The test keeps its own references, so the lights outlive their removal and can be added
    // again.
    std::vector<std::shared_ptr<const Light>> lights;
    for (int i = 0; i < 4; ++i) {
        lights.push_back(pointLight({ 1, 1, 1 }, 1.0f));
        m_scene.addLight(lights.back());
    }
    // The program is built once for four lights and not rebuilt in the loop, while the scene holds
    // between zero and four of them.
    m_material.prepareGL(m_settings, m_scene);
    std::atomic<bool> stop { false };
    // This thread changes only the light list and makes no GL calls, because the context is
    // current on the test's own thread.
    std::thread churn([&] {
        while (!stop) {
            for (const auto& light : lights)
                m_scene.removeLight(light);
            for (const auto& light : lights)
                m_scene.addLight(light);
        }
    });
    // There is no value to compare, since the number of lights differs from frame to frame. The
    // loop only has to run through without an invalid read.
    for (int frame = 0; frame < 200; ++frame) {
        int unit = 0;
        m_material.activate(nullptr, m_scene, m_camera, unit);
    }
    // The flag must be set before the join, or the thread would never end.
    stop = true;
    churn.join();
    m_material.deactivate();
}

TEST_F(GeneratedUniforms, PseudoSpectralMatricesReachTheShaderTransposed)
{
    m_settings.spectralCalc = true;
    m_material.prepareGL(m_settings, m_scene);
    std::vector<Eigen::Matrix3d> matrices(3);
    // Every element gets its own value, so a swapped row, column or matrix would show. For k = 1
    // and i = 5, row 1 and column 2 hold 15.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 9; ++i)
            matrices[std::size_t(k)](i / 3, i % 3) = 10.0 * k + i;
    // This has to follow prepareGL, because a build can replace the matrices with its own.
    m_material.setPseudoSpectralMatrices(matrices);
    int unit = 0;
    m_material.activate(nullptr, m_scene, m_camera, unit);
    // The shader's matrix is the transpose, so its column-major read-back
    // lists the fitted matrix row by row.
    const char* const names[3] = { "Mspec_X", "Mspec_Y", "Mspec_Z" };
    // Mspec_Y, for example, must read back as 10 to 18 in order. The comparison can be exact
    // because small whole numbers have exact float values.
    for (int k = 0; k < 3; ++k) {
        std::vector<float> expected;
        for (int i = 0; i < 9; ++i)
            expected.push_back(float(10 * k + i));
        EXPECT_EQ(uniformValues(names[k], 9), expected) << names[k];
    }
    m_material.deactivate();
}

} // namespace
} // namespace MIRAVEL::mview
