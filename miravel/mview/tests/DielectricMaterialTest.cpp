/*
 * Tests the glass material from its host-side values through its stored form to its rendered
 * result. The list of refractive indices may have any length: evaluation and storage keep it as it
 * is, while the shader gets exactly three values derived from it. Block tests compare bytes with a
 * block written by the base class alone, which isolates what the material appends. The GL tests
 * compile the fragment stage under several defines and then draw a pane whose transmission is
 * known from the Fresnel formula.
 */
#include "HeadlessGL.h"
#include "SceneFileBytes.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/DielectricMaterial.h>
#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <sstream>
#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

// The registry is shared by the process, so it is emptied before registering and again afterwards.
// The clone is made with two indices instead of three, so a copy that fell back to the default
// list would be noticed.
TEST(DielectricMaterial, ATransparentGlassOfIndexOnePointFourUnderItsKey)
{
    const auto material = DielectricMaterial::create();
    EXPECT_EQ(material->ior, (std::vector<float> { 1.4f, 1.4f, 1.4f }));
    EXPECT_TRUE(material->isTransparent());
    EXPECT_FALSE(material->isOpaque());

    MaterialClassRegistry& registry = MaterialClassRegistry::instance();
    registry.clear();
    registerMaterialClasses();
    const std::shared_ptr<Material> made = registry.create("Dielectric");
    EXPECT_NE(dynamic_cast<DielectricMaterial*>(made.get()), nullptr);
    EXPECT_EQ(registry.nameOf(*material), "Dielectric");
    registry.clear();

    material->setName(L"Glass");
    material->ior = { 1.5f, 1.6f };
    const auto copy = std::dynamic_pointer_cast<DielectricMaterial>(material->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), L"Glass");
    EXPECT_EQ(copy->ior, material->ior);
}

TEST(DielectricMaterial, EvaluationGivesOneZeroPerIndexAndFullCoverage)
{
    DielectricMaterial material;
    material.ior.assign(5, 1.33f);
    // One slot more than there are indices: the sixth must keep its -1, which shows that evaluate
    // writes as many values as the list has and no further.
    std::vector<float> colour(6, -1.0f);
    float alpha = 0.0f;
    material.evaluate(colour.data(), &alpha, { 0, 0, 1 }, { 0, 0, 1 }, { 0.5f, 0.5f }, 0);
    EXPECT_EQ(colour, (std::vector<float> { 0, 0, 0, 0, 0, -1.0f }));
    EXPECT_EQ(alpha, 1.0f);
}

// Short lists are filled up with their last value, so { 1.5, 1.6 } becomes { 1.5, 1.6, 1.6 }. An
// empty list falls back to 1.4, and values after the third are dropped.
TEST(DielectricMaterial, TheProgramTakesThreeIndicesFromListsOfAnyLength)
{
    struct Case {
        std::vector<float> ior;
        std::array<float, 3> expected;
    };
    const Case cases[] = {
        { {}, { 1.4f, 1.4f, 1.4f } },
        { { 1.5f }, { 1.5f, 1.5f, 1.5f } },
        { { 1.5f, 1.6f }, { 1.5f, 1.6f, 1.6f } },
        { { 1.5f, 1.6f, 1.7f, 1.8f }, { 1.5f, 1.6f, 1.7f } },
    };
    for (const Case& c : cases) {
        DielectricMaterial material;
        material.ior = c.ior;
        EXPECT_EQ(material.shaderIndices(), c.expected) << c.ior.size();
    }
}

TEST(DielectricMaterialBlock, ListsUpTo1024BytesAreRawAndLongerOnesCompressed)
{
    DielectricMaterial empty;
    empty.ior.clear();
    std::ostringstream base;
    // The qualified call bypasses the override and writes the base part only, the expected head of
    // each block below.
    empty.Material::write(base, nullptr);
    struct Case {
        std::size_t count;
        bool compressed;
    };
    // 256 floats are exactly 1024 bytes and still raw; 257 make 1028 and are the first to be
    // compressed.
    for (const Case& c : { Case { 0, false }, Case { 1, false }, Case { 256, false },
             Case { 257, true }, Case { 5000, true } }) {
        SCOPED_TRACE(c.count);
        DielectricMaterial material;
        material.ior.resize(c.count);
        // Only seven different values repeat, so the list compresses well and the size check below
        // can demand fewer bytes than raw storage.
        for (std::size_t i = 0; i < c.count; ++i)
            material.ior[i] = 1.0f + float(i % 7) / 10.0f;
        std::ostringstream out;
        material.write(out, nullptr);
        const std::string bytes = out.str();
        const std::string head = bytes.substr(0, base.str().size());
        EXPECT_EQ(head, base.str());
        std::uint64_t count = 0;
        // After the base part comes the number of floats, not bytes, as eight bytes in host order;
        // the list follows directly.
        std::memcpy(&count, bytes.data() + head.size(), 8);
        EXPECT_EQ(count, c.count);
        const std::size_t rest = bytes.size() - head.size() - 8;
        if (c.compressed) {
            EXPECT_LT(rest, c.count * 4);
        } else {
            EXPECT_EQ(rest, c.count * 4);
            EXPECT_EQ(std::memcmp(bytes.data() + head.size() + 8, material.ior.data(), rest), 0);
        }

        DielectricMaterial back;
        std::istringstream in(bytes);
        back.read(in, nullptr, false, 0);
        EXPECT_EQ(back.ior, material.ior);
        // Reading must use up the block exactly. A byte left over or taken too many would shift
        // whatever follows it in a scene file.
        EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    }
}

// Both blocks hold two floats but announce more. A count of 2^60 would fail in the allocation with
// bad_alloc or length_error, neither of which is a runtime_error, so the expected type shows that
// the count is checked against the input first.
TEST(DielectricMaterialBlock, CountsBeyondTheInputAreRefusedBeforeAllocating)
{
    DielectricMaterial material;
    std::ostringstream base;
    material.Material::write(base, nullptr);
    for (const std::uint64_t count : { std::uint64_t(3), std::uint64_t(1) << 60 }) {
        const std::string bytes
            = test::Bytes().text(base.str()).put(count).put(1.5f).put(1.5f).str();
        std::istringstream in(bytes);
        EXPECT_THROW(material.read(in, nullptr, false, 0), std::runtime_error) << count;
    }
}

// --- GL ----------------------------------------------------------------------------

using DielectricMaterialGL = test::GLTest;

// The version line has to come first, and the defines precede the prelude and the material's
// source so that their conditionals see them. The light counts are defined as 0 because the stage
// is compiled here outside the renderer's own program.
TEST_F(DielectricMaterialGL, TheFragmentStageCompilesWithAndWithoutTheEnvironment)
{
    DielectricMaterial material;
    const std::string fragment = material.getFragmentShaderSource(RenderSettings(), nullptr);
    for (const char* defines : { "", "#define USE_CUBE_MAP\n",
             "#define USE_CUBE_MAP\n#define USE_PARALLAX_CORRECTED_ENVMAPS\n" }) {
        GLSLShader shader(GL_FRAGMENT_SHADER);
        shader.setSource(std::string("#version 400\n#define NUM_POINT_LIGHTS 0\n"
                                     "#define NUM_SPOT_LIGHTS 0\n#define NUM_SURFEL_LIGHTS 0\n"
                                     "#define NUM_QUAD_LIGHTS 0\n#define NUM_DIR_LIGHTS 0\n")
            + defines + kCommonFragmentPrelude + fragment);
        std::string log;
        EXPECT_NE(shader.compile(log), 0u) << defines << log;
    }
}

TEST_F(DielectricMaterialGL, HeadOnGlassLetsTheBackgroundThroughButTheFresnelReflection)
{
    constexpr int kSize = 32;
    Scene scene;
    auto quad = std::make_shared<TriangleMeshObject>(
        std::vector<float> { -1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0 },
        std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 });
    SimpleTriMesh<float> mesh = quad->getMesh();
    // The mesh is built from positions and indices alone; the Fresnel term needs normals, so they
    // are computed on a copy that is then handed back to the object.
    mesh.computeNormalsAndTangents();
    quad->setMesh(mesh);
    quad->material = DielectricMaterial::create();
    scene.addMaterial(quad->material);
    scene.addObject(quad);
    Camera camera;
    camera.position = { 0.0f, 0.0f, 4.0f };
    camera.viewDirection = { 0.0f, 0.0f, -1.0f };
    camera.upVector = { 0.0f, 1.0f, 0.0f };
    camera.rightVector = { 1.0f, 0.0f, 0.0f };
    camera.nearDistance = 0.1f;
    camera.farDistance = 100.0f;
    // At distance 4 an angle of 1 radian shows about 2.19 to each side of the centre. The pane
    // reaches 1, so it covers the middle pixel and leaves the corner free.
    camera.verticalFov = camera.horizontalFov = 1.0f;
    camera.setViewport(kSize, kSize);
    RenderSettings settings;
    // Without an environment the reflected part adds no light, and the pixel holds only what the
    // pane lets through.
    settings.environmentLighting = false;
    scene.prePrepareGL(settings, nullptr, true);
    scene.prepareGL(settings, nullptr, true, true);
    Framebuffer target;
    target.create({ kSize, kSize }, GL_RGBA32F, true, false, 0, { 0 });
    target.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, kSize, kSize);
    // A white background of 1 makes the blended pixel equal to the transmitted fraction itself.
    glClearColor(1, 1, 1, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The glass counts as transparent, so the mask has to include that kind for it to be drawn.
    scene.drawObjects(camera, Scene::Opaque | Scene::Transparent, nullptr);
    const ov::Image<float> pixels = test::readFramebuffer(kSize, kSize);
    target.unbind();
    EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "deactivation turns blending off";
    scene.releaseGL();
    target.release();
    // GL state outlives the test in the shared context, so culling and depth testing are switched
    // off for whatever runs next.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    test::writePicture("dielectric-head-on", pixels);

    const float n = 1.4f;
    // Reflection at normal incidence is ((1.4 - 1) / (1.4 + 1))² = 0.0278, which leaves 0.9722.
    // The centre pixel lies half a pixel off the axis, an angle of about one degree, which the 0.5
    // percent tolerance covers.
    const float transmitted = 1.0f - ((n - 1) / (n + 1)) * ((n - 1) / (n + 1));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(pixels(kSize / 2, kSize / 2, 0, c), transmitted, 0.005f * transmitted) << c;
    EXPECT_EQ(pixels(0, 0, 0, 0), 1.0f) << "beside the glass the clear colour stays";
}

} // namespace
} // namespace MIRAVEL::mview
