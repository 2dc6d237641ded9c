/*
 * Checks a diffuse material that darkens a quad below a rectangle fitted to the shadow casters of
 * the scene. The first tests run without GL: cloning and registration, the byte layout written and
 * read back, and the rectangle computed from the casters. The GL tests compile the fragment shader
 * for several light counts, read the uniforms that `activate` sets, and render a floor to measure
 * the darkening. Boxes and the floor quad come from shared helpers, with sizes chosen so that the
 * expected rectangle is known.
 */
#include "DrawingLookingDown.h"
#include "HeadlessGL.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/QuadDropShadowMaterial.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneLightingCode.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <cmath>
#include <regex>
#include <sstream>

namespace MIRAVEL::mview {
namespace {

/// The corners of an axis-aligned box from (0, 0, 0) to `size` as twelve
/// triangles.
std::shared_ptr<TriangleMeshObject> box(const std::array<float, 3>& size)
{
    std::vector<float> positions;
    // Bits 0, 1 and 2 of the corner number choose between 0 and the full size along x, y and z:
    // corner 5 is (size x, 0, size z). The triangle indices below depend on this numbering.
    for (int corner = 0; corner < 8; ++corner)
        for (int axis = 0; axis < 3; ++axis)
            positions.push_back((corner >> axis) & 1 ? size[std::size_t(axis)] : 0.0f);
    const std::vector<std::uint32_t> triangles { 0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5,
        4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5 };
    return std::make_shared<TriangleMeshObject>(positions, triangles);
}

/// A floor square of side 8 around the origin at z = 0.
std::shared_ptr<TriangleMeshObject> floorQuad(std::shared_ptr<Material> material)
{
    auto quad = std::make_shared<TriangleMeshObject>(
        std::vector<float> { -4, -4, 0, 4, -4, 0, 4, 4, 0, -4, 4, 0 },
        std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 });
    quad->material = std::move(material);
    return quad;
}

float length(const std::array<float, 3>& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST(QuadDropShadowMaterial, ADiffuseMaterialUnderItsOwnKeyWhoseClonesArePlainDiffuse)
{
    const auto material = QuadDropShadowMaterial::create();
    EXPECT_EQ(material->borderRatio, 0.5f);
    EXPECT_EQ(material->maxShadow, 1.0f);
    EXPECT_EQ(material->getAverageAlbedo(), (std::vector<float> { 0.5f, 0.5f, 0.5f }));
    const std::shared_ptr<Material> copy = material->clone();
    // `typeid` compares the exact dynamic type; a cast to `DiffuseMaterial` would also succeed for
    // the derived class and prove nothing.
    EXPECT_EQ(typeid(*copy), typeid(DiffuseMaterial));

    MaterialClassRegistry& registry = MaterialClassRegistry::instance();
    // The registry is shared by the whole process, so it is emptied before the classes are
    // registered and again at the end, leaving no entries for other tests.
    registry.clear();
    registerMaterialClasses();
    EXPECT_NE(
        dynamic_cast<QuadDropShadowMaterial*>(registry.create("QuadDropShadow").get()), nullptr);
    EXPECT_EQ(registry.nameOf(*material), "QuadDropShadow");
    EXPECT_EQ(registry.nameOf(*copy), "Diffuse");
    bool listed = false;
    for (const auto& entry : registry.getEntries())
        listed
            = listed || (entry.key == "QuadDropShadow" && entry.displayName == L"Quad Drop-Shadow");
    EXPECT_TRUE(listed);
    registry.clear();
}

TEST(QuadDropShadowMaterial, TheBlockIsTheDiffuseOneFollowedByTheShadowAndTheBorder)
{
    QuadDropShadowMaterial material;
    material.setAlbedo(0.2f, 0.4f, 0.6f);
    material.maxShadow = 0.75f;
    material.borderRatio = 0.125f;
    std::ostringstream out;
    material.write(out, nullptr);
    std::ostringstream diffuse;
    // The qualified call skips the override and writes only the diffuse part, which must be the
    // exact beginning of the full block.
    material.DiffuseMaterial::write(diffuse, nullptr);
    const std::string bytes = out.str();
    ASSERT_EQ(bytes.size(), diffuse.str().size() + 8);
    EXPECT_EQ(bytes.substr(0, diffuse.str().size()), diffuse.str());
    float tail[2] = {};
    // The eight extra bytes are two floats, the maximum shadow first and the border ratio second.
    // The test values differ, so a swapped order would show.
    std::memcpy(tail, bytes.data() + diffuse.str().size(), 8);
    EXPECT_EQ(tail[0], 0.75f);
    EXPECT_EQ(tail[1], 0.125f);

    QuadDropShadowMaterial back;
    std::istringstream in(bytes);
    back.read(in, nullptr, false, 0);
    EXPECT_EQ(back.maxShadow, 0.75f);
    EXPECT_EQ(back.borderRatio, 0.125f);
    EXPECT_NEAR(back.getAverageAlbedo()[1], 0.4f, 1e-3f);
    // Two bytes short cuts into the last float, and the read has to throw instead of accepting
    // half a value.
    std::istringstream cut(bytes.substr(0, bytes.size() - 2));
    EXPECT_THROW(back.read(cut, nullptr, false, 0), std::runtime_error);
}

TEST(QuadDropShadowMaterial, TheRectangleSpansTheCastersTwoWidestDirections)
{
    Scene scene;
    auto shadowed = QuadDropShadowMaterial::create();
    scene.addObject(floorQuad(shadowed));
    EXPECT_FALSE(QuadDropShadowMaterial::shadowRectangle(scene).hasCasters)
        << "drop-shadow quads cast nothing";

    // A 4 x 2 x 1 box moved to (10, 0, 0): its corners' spread is widest
    // along x, then y; the rectangle lies in the box's middle z plane.
    auto caster = box({ 4.0f, 2.0f, 1.0f });
    caster->setPosition({ 10.0f, 0.0f, 0.0f });
    scene.addObject(caster);
    const auto rectangle = QuadDropShadowMaterial::shadowRectangle(scene);
    ASSERT_TRUE(rectangle.hasCasters);
    EXPECT_NEAR(length(rectangle.dirX), 4.0f, 1e-4f);
    EXPECT_NEAR(length(rectangle.dirY), 2.0f, 1e-4f);
    // The sign of an edge direction is not fixed, so only its size along the axis is compared.
    EXPECT_NEAR(std::abs(rectangle.dirX[0]), 4.0f, 1e-4f);
    EXPECT_NEAR(std::abs(rectangle.dirY[1]), 2.0f, 1e-4f);
    EXPECT_NEAR(rectangle.point[2], 0.5f, 1e-4f);
    // The start point may be any of the four corners: x is 10 or 14, two away from the middle 12,
    // and y is 0 or 2, one away from 1.
    EXPECT_NEAR(std::abs(rectangle.point[0] - 12.0f), 2.0f, 1e-4f);
    EXPECT_NEAR(std::abs(rectangle.point[1] - 1.0f), 1.0f, 1e-4f);
    // The rectangle covers the box's section: corner plus both edges gives
    // the opposite corner.
    for (std::size_t axis = 0; axis < 2; ++axis) {
        // Adding both edges leads to the opposite corner, so whichever corner came first, the
        // smaller of the two coordinates is the lower bound of the box.
        const float far = rectangle.point[axis] + rectangle.dirX[axis] + rectangle.dirY[axis];
        EXPECT_NEAR(std::min(far, rectangle.point[axis]), axis == 0 ? 10.0f : 0.0f, 1e-4f);
    }

    // A clone of the drop-shadow material is a plain diffuse one and casts.
    scene.addObject(floorQuad(shadowed->clone()));
    const auto withFloor = QuadDropShadowMaterial::shadowRectangle(scene);
    EXPECT_GE(length(withFloor.dirX), 18.0f - 1e-3f) << "from x = -4 to x = 14";
}

// --- GL ----------------------------------------------------------------------------

using QuadDropShadowProgram = test::GLTest;

TEST_F(QuadDropShadowProgram, CompilesForEveryLightKind)
{
    const std::string fragment
        = QuadDropShadowMaterial().getFragmentShaderSource(RenderSettings(), nullptr);
    const std::string lighting
        = std::string(kLightingBasicsCode) + kShadowWeightingCode + kLightingCalculationsCode;
    // Point, spot, surfel, quad and directional light counts.
    for (const char* counts : { "0 0 0 0 0", "1 0 0 0 0", "2 1 1 1 3" }) {
        int n[5] = {};
        std::sscanf(counts, "%d %d %d %d %d", &n[0], &n[1], &n[2], &n[3], &n[4]);
        // The version line has to come first in GLSL, and the light counts must be defined before
        // the code that uses them.
        const std::string text = "#version 400\n#define NUM_POINT_LIGHTS " + std::to_string(n[0])
            + "\n#define NUM_SPOT_LIGHTS " + std::to_string(n[1]) + "\n#define NUM_SURFEL_LIGHTS "
            + std::to_string(n[2]) + "\n#define NUM_QUAD_LIGHTS " + std::to_string(n[3])
            + "\n#define NUM_DIR_LIGHTS " + std::to_string(n[4])
            + "\n#define NUM_POINT_LIGHTS_AMBIENT 0\n" + kCommonFragmentPrelude + lighting
            + fragment;
        GLSLShader shader(GL_FRAGMENT_SHADER);
        shader.setSource(text);
        std::string log;
        EXPECT_NE(shader.compile(log), 0u) << counts << ": " << log;
    }
}

class QuadDropShadowMaterialGL : public test::GLTest {
protected:
    void TearDown() override
    {
        if (!IsSkipped())
            m_scene.releaseGL();
        test::GLTest::TearDown();
    }

    /// Builds the quad's program and activates it; the uniforms and what
    /// the activation printed.
    struct Activation {
        std::vector<float> point, dirX, dirY, border;
        float maxShadow = -1.0f;
        std::string printed;
    };
    Activation activate(QuadDropShadowMaterial& material)
    {
        // Without lights the program would not read the rectangle at all.
        auto light = std::make_shared<DirectionalLight>();
        light->direction = { 0.0f, 0.0f, 1.0f };
        m_scene.addLight(light, true);
        const RenderSettings settings;
        // Has to precede `activate`, which uses the program made here.
        material.prepareGL(settings, m_scene);
        Camera camera;
        int unit = 0;
        // Only the activation is captured, so output from building the program cannot mix with its
        // line.
        testing::internal::CaptureStdout();
        material.activate(nullptr, m_scene, camera, unit);
        Activation result;
        result.printed = testing::internal::GetCapturedStdout();
        const GLuint program = material.getMainProgram().getId();
        const auto uniform = [&](const char* name, int count) {
            // The buffer has room for the largest vector type, as `glGetUniformfv` writes as many
            // floats as the uniform has components; it is cut to the expected count afterwards.
            std::vector<float> values(4, 0.0f);
            glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
            values.resize(count);
            return values;
        };
        result.point = uniform("v_point", 3);
        result.dirX = uniform("v_dir_x", 3);
        result.dirY = uniform("v_dir_y", 3);
        result.border = uniform("v_border_ratio", 2);
        result.maxShadow = uniform("f_max", 1)[0];
        material.deactivate();
        return result;
    }

    Scene m_scene;
};

TEST_F(QuadDropShadowMaterialGL, WithoutCastersNothingDarkensAndNothingIsPrinted)
{
    auto material = QuadDropShadowMaterial::create();
    m_scene.addObject(floorQuad(material));
    const Activation result = activate(*material);
    // The material itself asks for a maximum shadow of 1, so the 0 comes from the lack of casters.
    // The rectangle still gets a direction of length 1 instead of zero.
    EXPECT_EQ(result.maxShadow, 0.0f);
    EXPECT_EQ(result.border, (std::vector<float> { 0.5f, 0.5f }));
    EXPECT_EQ(result.dirX, (std::vector<float> { 1.0f, 0.0f, 0.0f }));
    EXPECT_EQ(result.printed, "");
}

TEST_F(QuadDropShadowMaterialGL, OneBoxGivesItsRectangleWithAnEvenBorderAndOneLine)
{
    auto material = QuadDropShadowMaterial::create();
    m_scene.addObject(floorQuad(material));
    m_scene.addObject(box({ 4.0f, 2.0f, 1.0f }));
    const Activation result = activate(*material);
    EXPECT_EQ(result.maxShadow, 1.0f);
    const auto norm = [](const std::vector<float>& v) {
        return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    };
    EXPECT_NEAR(norm(result.dirX), 4.0f, 1e-4f);
    EXPECT_NEAR(norm(result.dirY), 2.0f, 1e-4f);
    EXPECT_NEAR(result.border[0], 0.5f, 1e-6f);
    // The border is a fraction of each side, scaled so that its width is equal on both: 0.5 * 4 =
    // 1.0 * 2 = 2.
    EXPECT_NEAR(result.border[1], 1.0f, 1e-5f);
    const std::string number = R"([-+0-9.e]+)";
    const std::string vector = number + " " + number + " " + number;
    // The whole output must match: three vectors separated by semicolons and a single line end,
    // with no further text.
    EXPECT_TRUE(
        std::regex_match(result.printed, std::regex(vector + "; " + vector + "; " + vector + "\n")))
        << result.printed;
    std::istringstream printed(result.printed);
    float x = 0.0f;
    printed >> x;
    EXPECT_NEAR(x, result.point[0], 1e-4f);
}

/// The floor seen from above under a light from straight above, with an
/// invisible 4 x 2 x 1 box hovering over the middle; pixels at the
/// middle and near a corner.
std::pair<float, float> renderFloor(float maxShadow, bool withCaster)
{
    constexpr int kSize = 32;
    Scene scene;
    auto material = QuadDropShadowMaterial::create();
    material->maxShadow = maxShadow;
    material->borderRatio = 0.1f;
    scene.addMaterial(material);
    scene.addObject(floorQuad(material));
    if (withCaster) {
        auto caster = box({ 4.0f, 2.0f, 1.0f });
        // The box covers x from -2 to 2 and y from -1 to 1, at heights 2 to 3, so its rectangle
        // lies over the middle of the floor and leaves the corners free.
        caster->setPosition({ -2.0f, -1.0f, 2.0f });
        // A hidden box does not cover the floor in the picture, but it still counts as a caster
        // for the rectangle.
        caster->visible = false;
        scene.addObject(caster);
    }
    auto light = std::make_shared<DirectionalLight>();
    light->direction = { 0.0f, 0.0f, 1.0f };
    light->color = { 1.0f, 1.0f, 1.0f };
    scene.addLight(light, true);
    const Camera camera = test::cameraLookingDown(4.0f);
    RenderSettings settings;
    // Environment light and ordinary shadows are switched off, so that the directional light and
    // the material's own rectangle alone decide the brightness.
    settings.environmentLighting = false;
    settings.shadowsEnabled = false;
    settings.numEnvironmentLights = 0;
    OpenGLSceneRenderer renderer;
    renderer.init(settings);
    ov::Image<float> image(kSize, kSize, 1, 3);
    // Activating the material prints the rectangle when there is a caster; capturing keeps that
    // line out of the test output.
    testing::internal::CaptureStdout();
    renderer.renderToImage(scene, camera, image.getData(), kSize, kSize, 3, nullptr);
    testing::internal::GetCapturedStdout();
    scene.clear(false);
    return { image(kSize / 2, kSize / 2, 0, 1), image(2, 2, 0, 1) };
}

TEST_F(QuadDropShadowMaterialGL, TheFloorDarkensUnderTheCastersRectangleByTheMaximumShadow)
{
    const auto [litMiddle, litCorner] = renderFloor(0.75f, false);
    // Rules out a black picture, which would make the later division meaningless and the
    // comparisons trivially true.
    ASSERT_GT(litMiddle, 0.0f);
    EXPECT_NEAR(litCorner, litMiddle, 1e-4f);
    const auto [shadowedMiddle, shadowedCorner] = renderFloor(0.75f, true);
    // Dividing by the lit value cancels albedo and light colour, leaving 1 - 0.75 = 0.25.
    EXPECT_NEAR(shadowedMiddle / litMiddle, 0.25f, 0.01f);
    EXPECT_NEAR(shadowedCorner, litCorner, 1e-4f) << "outside the rectangle stays lit";
}

} // namespace
} // namespace MIRAVEL::mview
