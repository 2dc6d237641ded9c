/*
 * Checks a material that emits a picture, and the wall material derived from it, first on the CPU
 * and then in an OpenGL context. The CPU tests set pictures, resolutions and scales and look at
 * what evaluate(), clones and scene-file blocks make of them; the block tests build expected bytes
 * by hand and compare them with the writer's. The GL tests compile the fragment programs, draw a
 * square through renderSquare() and judge its centre pixel, or read uniforms back from the
 * program. Within GL, prepareGL comes before activate, and the texture is released separately from
 * the program.
 */
#include "DrawingLookingDown.h"
#include "HeadlessGL.h"
#include "SceneFileBytes.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/DiffuseEmitterMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneLightingCode.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

/// A constant picture of `values` (one per channel), `width` x `height`.
TextureMetaData constantPicture(
    std::uint64_t width, std::uint64_t height, const std::vector<float>& values)
{
    TextureMetaData picture;
    picture.floatImage = utils::Texture<float>(width, height, 1, values.size());
    // The channels of a texel lie next to each other in memory, so the remainder is the channel:
    // with three values, element 4 is the second texel's second channel and gets values[1].
    for (std::uint64_t i = 0; i < picture.floatImage.getElementCount(); ++i)
        picture.floatImage.getData()[i] = values[i % values.size()];
    return picture;
}

// Evaluates with the viewer straight above and a unit light direction in the x-z plane, whose z is
// the cosine to the normal: lightZ 0.5 gives the direction (0.866, 0, 0.5). The max keeps the
// root's argument from going below 0. evaluate() gets a bare pointer, so `channels` must match the
// material's picture, and the fill of -1 shows up a channel that was left unwritten.
std::vector<float> evaluateAt(
    const Material& material, float lightZ, std::size_t channels = 3, float* alpha = nullptr)
{
    std::vector<float> colour(channels, -1.0f);
    const float sine = std::sqrt(std::max(0.0f, 1.0f - lightZ * lightZ));
    material.evaluate(colour.data(), alpha, { 0, 0, 1 }, { sine, 0, lightZ }, { 0.3f, 0.6f }, 0);
    return colour;
}

// The registry is one object shared by the whole process, so the test empties it first to see just
// what registerMaterialClasses() adds.
TEST(DiffuseEmitterMaterial, BothClassesRegisterUnderTheirKeys)
{
    MaterialClassRegistry& registry = MaterialClassRegistry::instance();
    registry.clear();
    registerMaterialClasses();
    struct Case {
        const char* key;
        const wchar_t* displayName;
        std::function<bool(Material*)> isOfClass;
    };
    // The emitter is checked by exact typeid because a wall is an emitter too: a dynamic_cast
    // would also accept a wall created under the emitter's key.
    const Case cases[] = {
        { "DiffuseEmitter", L"Diffuse Emitter",
            [](Material* m) { return m && typeid(*m) == typeid(DiffuseEmitterMaterial); } },
        { "BoothWall", L"Booth Wall",
            [](Material* m) { return dynamic_cast<BoothWallMaterial*>(m) != nullptr; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::shared_ptr<Material> material = registry.create(c.key);
        EXPECT_TRUE(c.isOfClass(material.get()));
        EXPECT_EQ(registry.nameOf(*material), c.key);
        bool listed = false;
        // Key and display name must match in the same entry; the position in the list does not
        // matter.
        for (const auto& entry : registry.getEntries())
            listed = listed || (entry.key == c.key && entry.displayName == c.displayName);
        EXPECT_TRUE(listed);
    }
    // Leaves the shared registry empty, so these entries do not carry over into tests that run
    // later in the same process.
    registry.clear();
}

// The physical size is pixels divided by pixels per millimetre, so the default single texel at 30
// per millimetre measures 1/30 each way. The two classes differ in wrapping: the emitter's picture
// repeats, while the wall's is clamped at its edges.
TEST(DiffuseEmitterMaterial, ANewOneShowsGreyHalfAtThirtyPixelsPerMillimetre)
{
    const auto emitter = DiffuseEmitterMaterial::create();
    EXPECT_EQ(emitter->getEmissionImage().getDimensions(), (ov::ImageDimensions { 1, 1, 1, 3 }));
    EXPECT_EQ(emitter->getEmissionImage()(0, 0, 0, 2), 0.5f);
    EXPECT_EQ(emitter->getPhysicalSize(), (std::array<float, 2> { 1.0f / 30, 1.0f / 30 }));
    EXPECT_EQ(emitter->getTextures().size(), 1u);
    EXPECT_EQ(emitter->getEmissionTexture().getWrapS(), unsigned(GL_REPEAT));
    EXPECT_EQ(emitter->getEmissionTexture().getWrapT(), unsigned(GL_REPEAT));
    const auto wall = BoothWallMaterial::create();
    EXPECT_EQ(wall->getEmissionTexture().getWrapS(), unsigned(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(wall->getEmissionTexture().getWrapT(), unsigned(GL_CLAMP_TO_EDGE));
    EXPECT_EQ(wall->wallAlbedo, (std::array<float, 3> { 0.0f, 0.0f, 0.0f }));
}

// Each case fills one kind of picture and expects float texels with unchanged dimensions. A
// picture with nothing in it is accepted as well and gives dimensions and a physical size of 0.
TEST(DiffuseEmitterMaterial, PicturesOfEveryKindBecomeFloatEmissionWithTheirSize)
{
    struct Case {
        const char* name;
        std::function<void(TextureMetaData&)> fill;
        ov::ImageDimensions dimensions;
        float firstValue;
    };
    const Case cases[] = {
        { "bytes",
            [](TextureMetaData& p) {
                p.byteImage = utils::Texture<unsigned char>(60, 30, 1, 3);
                // Bytes are scaled by 255, so 51 becomes 51 / 255 = 0.2.
                p.byteImage(0, 0, 0, 0) = 51;
                // A second, smaller picture is set on purpose: the expected 60 x 30 shows that the
                // byte picture wins over the float one.
                p.floatImage = utils::Texture<float>(2, 2, 1, 3);
            },
            { 60, 30, 1, 3 }, 0.2f },
        { "halves",
            [](TextureMetaData& p) {
                p.halfImage = utils::Texture<Imath::half>(3, 6, 1, 1);
                p.halfImage(0, 0, 0, 0) = Imath::half(0.75f);
            },
            { 3, 6, 1, 1 }, 0.75f },
        { "floats",
            [](TextureMetaData& p) {
                p.floatImage = utils::Texture<float>(90, 15, 1, 4);
                p.floatImage(0, 0, 0, 0) = 0.1f;
            },
            { 90, 15, 1, 4 }, 0.1f },
        { "nothing", [](TextureMetaData&) {}, { 0, 0, 0, 0 }, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureMetaData picture;
        c.fill(picture);
        picture.colorSpace = lumf::resource::TrichromaticSpace::XYZ();
        DiffuseEmitterMaterial material;
        // The resolution is set before the picture, so the size has to be worked out anew when the
        // picture arrives: 60 x 30 texels at 10 and 5 per millimetre make 6 x 6.
        material.setPixelsPerMm({ 10.0f, 5.0f });
        material.setEmissionImage(picture);
        EXPECT_EQ(material.getEmissionImage().getDimensions(), c.dimensions);
        // The empty picture has no element 0 to read.
        if (material.getEmissionImage().getElementCount() != 0) {
            EXPECT_FLOAT_EQ(material.getEmissionImage().getData()[0], c.firstValue);
        }
        EXPECT_EQ(material.getPhysicalSize(),
            (std::array<float, 2> {
                float(c.dimensions.width) / 10, float(c.dimensions.height) / 5 }));
        EXPECT_EQ(material.getColorDataType(), Material::Emission);
        // The default colour space would not do here: the picture's own XYZ space must reach the
        // material, and one white point coordinate is compared as a sign of it.
        EXPECT_EQ(material.getColorMetaData().colorSpace.colorSpace.whitePoint[0],
            lumf::resource::TrichromaticSpace::XYZ().colorSpace.whitePoint[0]);
    }
}

// The expected value is picture * scale * cosine / pi. A picture of 0.5 with scale 2 lit from
// straight above gives 1 / pi = 0.3183, and half of that at a cosine of 0.5. emissionScale has
// three components, so the fourth channel falls back to 1: 0.5 / pi = 0.1592.
TEST(DiffuseEmitterMaterial, EvaluationIsTheCosineOverPiTimesTheScaledPicture)
{
    DiffuseEmitterMaterial emitter;
    emitter.emissionScale = { 2.0f, 1.0f, 1.0f };
    BoothWallMaterial wall;
    wall.emissionScale = { 2.0f, 1.0f, 1.0f };
    DiffuseEmitterMaterial fourChannels;
    fourChannels.setEmissionImage(constantPicture(1, 1, { 0.5f, 0.5f, 0.5f, 0.5f }));
    fourChannels.emissionScale = { 2.0f, 3.0f, 4.0f };
    struct Case {
        const char* name;
        // Held by reference, so the materials above have to outlive the table, and evaluate()
        // still reaches the wall's own version.
        const Material& material;
        float lightZ;
        std::vector<float> expected;
    };
    const Case cases[] = {
        { "emitter", emitter, 1.0f, { 0.3183f, 0.1592f, 0.1592f } },
        { "emitter at 60 degrees", emitter, 0.5f, { 0.1592f, 0.0796f, 0.0796f } },
        { "emitter lit from below", emitter, -0.2f, { 0.0f, 0.0f, 0.0f } },
        { "the wall leaves the scale out", wall, 1.0f, { 0.1592f, 0.1592f, 0.1592f } },
        { "scale 1 past the third channel", fourChannels, 1.0f,
            { 0.3183f, 0.4775f, 0.6366f, 0.1592f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float alpha = 0.0f;
        const std::vector<float> colour
            = evaluateAt(c.material, c.lightZ, c.expected.size(), &alpha);
        // Alpha starts at 0, so a 1 here was really written; it is expected even where light from
        // below leaves the colour black.
        EXPECT_EQ(alpha, 1.0f);
        for (std::size_t i = 0; i < colour.size(); ++i)
            EXPECT_NEAR(colour[i], c.expected[i], 1e-4f) << i;
    }
}

// Texel i of a row of n has its centre at u = i / n, here 0 and 0.5. At u = 0.875 the position is
// 1.75 texels, a quarter of texel 1 and three quarters of texel 0 across the seam, hence 0.25. At
// u = -0.5 it is texel -1, which wraps to texel 1.
TEST(DiffuseEmitterMaterial, EvaluationBlendsThePictureAndWrapsAround)
{
    // A single value makes a picture of one channel, which is why one float is enough room for the
    // result below.
    TextureMetaData picture = constantPicture(2, 1, { 0.0f });
    picture.floatImage(1, 0, 0, 0) = 1.0f;
    DiffuseEmitterMaterial material;
    material.setEmissionImage(picture);
    for (const auto& [u, expected] :
        { std::pair { 0.25f, 0.5f }, std::pair { 0.875f, 0.25f }, std::pair { -0.5f, 1.0f } }) {
        float value = -1.0f;
        material.evaluate(&value, nullptr, { 0, 0, 1 }, { 0, 0, 1 }, { u, 0.0f }, 0);
        // With light and viewer straight above the cosine is 1, so multiplying by pi leaves the
        // blended texel value.
        EXPECT_NEAR(value * 3.1415927f, expected, 1e-6f) << u;
    }
}

// Every value set here differs from its default, so a member that clone() forgot would show. The
// size 2 x 0.5 comes from 4 x 2 texels at 2 and 4 per millimetre.
TEST(DiffuseEmitterMaterial, ClonesKeepEveryMember)
{
    BoothWallMaterial wall;
    wall.setName(L"Left wall");
    wall.setEmissionImage(constantPicture(4, 2, { 0.1f, 0.2f, 0.3f }));
    wall.setPixelsPerMm({ 2.0f, 4.0f });
    wall.emissionOffset = { 0.1f, 0.2f };
    wall.emissionGamma = 2.2f;
    wall.emissionScale = { 3.0f, 2.0f, 1.0f };
    wall.wallAlbedo = { 0.5f, 0.25f, 0.125f };
    const auto copy = std::dynamic_pointer_cast<BoothWallMaterial>(wall.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), L"Left wall");
    EXPECT_EQ(copy->getEmissionImage().getDimensions(), wall.getEmissionImage().getDimensions());
    // The last texel's last channel, so a copy cut short would be noticed.
    EXPECT_EQ(copy->getEmissionImage()(3, 1, 0, 2), 0.3f);
    EXPECT_EQ(copy->getPixelsPerMm(), wall.getPixelsPerMm());
    EXPECT_EQ(copy->getPhysicalSize(), (std::array<float, 2> { 2.0f, 0.5f }));
    EXPECT_EQ(copy->emissionOffset, wall.emissionOffset);
    EXPECT_EQ(copy->emissionGamma, 2.2f);
    EXPECT_EQ(copy->emissionScale, wall.emissionScale);
    EXPECT_EQ(copy->wallAlbedo, wall.wallAlbedo);
    EXPECT_EQ(copy->getEmissionTexture().getWrapS(), unsigned(GL_CLAMP_TO_EDGE));
    // typeid of the dereferenced pointer gives the object's real class: an emitter's clone must
    // not turn into a wall.
    EXPECT_NE(typeid(*DiffuseEmitterMaterial().clone()), typeid(BoothWallMaterial));
}

// --- scene-file blocks -----------------------------------------------------------

template <typename M> std::string written(M& material)
{
    // Goes through the class's own write, so a wall's result holds the base part, the emitter part
    // and the wall part, in that order.
    std::ostringstream out;
    material.write(out, nullptr);
    return out.str();
}

// The qualified call bypasses the override and writes just the base class's part, with which a
// derived block begins. Tests put it in front of their hand-made bytes, so they need not know its
// layout.
std::string baseBlock(Material& material)
{
    std::ostringstream out;
    material.Material::write(out, nullptr);
    return out.str();
}

// Writes a material, reads the bytes into another one and compares. Both classes are run, since a
// wall's block continues after the emitter's part and has to be read to its end as well.
TEST(DiffuseEmitterMaterialBlock, KeepsOffsetResolutionAndGammaButNotTheScale)
{
    for (const bool isWall : { false, true }) {
        SCOPED_TRACE(isWall ? "booth wall" : "emitter");
        std::shared_ptr<DiffuseEmitterMaterial> material = isWall
            ? std::shared_ptr<DiffuseEmitterMaterial>(BoothWallMaterial::create())
            : DiffuseEmitterMaterial::create();
        material->setEmissionImage(constantPicture(40, 20, { 0.25f, 0.5f, 4.0f }));
        material->setPixelsPerMm({ 10.0f, 20.0f });
        material->emissionOffset = { 0.1f, 0.2f };
        material->emissionGamma = 2.2f;
        material->emissionScale = { 2.0f, 1.0f, 1.0f };
        const std::string bytes = written(*material);

        // clone() supplies an object of the same class without naming it. The members are then
        // overwritten with other values, so that finding the old ones again proves that read()
        // restored them.
        const std::shared_ptr<Material> fresh = material->clone();
        auto& back = dynamic_cast<DiffuseEmitterMaterial&>(*fresh);
        back.emissionOffset = { 7.0f, 7.0f };
        back.emissionGamma = 7.0f;
        back.setEmissionImage(TextureMetaData());
        std::istringstream in(bytes);
        back.read(in, nullptr, false, 0);
        // A block has to be consumed to its last byte, because whatever follows in the stream is
        // read from where this one stops.
        EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
        EXPECT_EQ(back.emissionOffset, (std::array<float, 2> { 0.1f, 0.2f }));
        EXPECT_EQ(back.getPixelsPerMm(), (std::array<float, 2> { 10.0f, 20.0f }));
        EXPECT_EQ(back.emissionGamma, 2.2f);
        // The clone took over the scale of 2, so read() has to set it back to 1 and not just leave
        // it alone.
        EXPECT_EQ(back.emissionScale, (std::array<float, 3> { 1.0f, 1.0f, 1.0f }));
        EXPECT_EQ(back.getEmissionImage().getDimensions(), (ov::ImageDimensions { 40, 20, 1, 3 }));
        // Emission is stored as floats, so a value above 1 comes back exactly.
        EXPECT_EQ(back.getEmissionImage()(39, 19, 0, 2), 4.0f);
        EXPECT_EQ(back.getPhysicalSize(), (std::array<float, 2> { 4.0f, 1.0f }));
    }
}

// Pins the byte layout by building blocks by hand: base part, version, four picture sizes, texels,
// offset, pixels per millimetre and, from version 2 on, gamma. A change to the writer that moves a
// field must fail here, as files already written would no longer be readable.
TEST(DiffuseEmitterMaterialBlock, LayoutOlderVersionsAndNewerOnesRefused)
{
    DiffuseEmitterMaterial emitter;
    emitter.setPixelsPerMm({ 2.0f, 4.0f });
    // Taken before the picture is set below, so the comparison with the writer's bytes also needs
    // a base part that this picture leaves unchanged.
    const std::string base = baseBlock(emitter);
    const auto block = [&](std::uint32_t version, bool withGamma) {
        test::Bytes bytes;
        bytes.text(base)
            .put(version)
            .put(std::uint32_t(1))
            .put(std::uint32_t(1))
            .put(std::uint32_t(1))
            .put(std::uint32_t(1))
            .put(0.75f)
            .put(0.5f)
            .put(0.25f)
            .put(2.0f)
            .put(4.0f);
        // Gamma is the last field. Older blocks end before it, and a reader that still asked for
        // it would run into whatever comes next in the stream.
        if (withGamma)
            bytes.put(1.8f);
        return bytes.str();
    };
    // The writer's bytes are exactly this layout.
    emitter.setEmissionImage(constantPicture(1, 1, { 0.75f }));
    emitter.emissionOffset = { 0.5f, 0.25f };
    emitter.emissionGamma = 1.8f;
    // The remaining checks use block() in place of the writer's output, so a mismatch ends the
    // test here.
    ASSERT_EQ(written(emitter), block(2, true));

    for (const std::uint32_t version : { 0u, 1u }) {
        DiffuseEmitterMaterial old;
        // Starts from a gamma that is neither the default nor in the block, to show that reading
        // an old version resets it to 1.
        old.emissionGamma = 3.0f;
        std::istringstream in(block(version, false));
        old.read(in, nullptr, false, 0);
        EXPECT_EQ(old.emissionGamma, 1.0f) << version;
        EXPECT_EQ(old.emissionOffset, (std::array<float, 2> { 0.5f, 0.25f }));
        EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    }

    // Turns the outcome of read() into text that can be compared. Just std::runtime_error is
    // caught; another kind of exception would escape and fail the test.
    const auto refusal = [](Material& material, const std::string& bytes) {
        std::istringstream in(bytes);
        try {
            material.read(in, nullptr, false, 0);
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    DiffuseEmitterMaterial reader;
    EXPECT_EQ(
        refusal(reader, block(3, true)), "Unsupported diffuse emitter material version in file");
    BoothWallMaterial wall;
    const std::string emitterPart = block(2, true);
    // A wall's own version number follows the complete emitter part, so this block passes the
    // emitter's check at version 2 and is refused at the wall's.
    EXPECT_EQ(refusal(wall, test::Bytes().text(emitterPart).put(std::uint32_t(2)).str()),
        "Unsupported booth wall material version in file");
    for (const std::uint32_t version : { 0u, 1u })
        EXPECT_EQ(refusal(wall, test::Bytes().text(emitterPart).put(version).str()), "no error");
    BoothWallMaterial writer;
    writer.setPixelsPerMm({ 2.0f, 4.0f });
    writer.setEmissionImage(constantPicture(1, 1, { 0.75f }));
    writer.emissionOffset = { 0.5f, 0.25f };
    writer.emissionGamma = 1.8f;
    // After the emitter part a wall adds its version number and nothing else: the wall albedo is
    // not in the block. The emitter's base part fits as well, so that part does not tell the
    // classes apart.
    EXPECT_EQ(written(writer), test::Bytes().text(emitterPart).put(std::uint32_t(1)).str());
    // Two bytes short, the block ends in the middle of the gamma value.
    EXPECT_EQ(refusal(reader, emitterPart.substr(0, emitterPart.size() - 2)), "IO error");
}

// --- GL ----------------------------------------------------------------------------

using DiffuseEmitterMaterialGL = test::GLTest;

/// A 4 x 4 square at z = 0 seen from straight above, filling the picture;
/// the centre pixel.
std::array<float, 3> renderSquare(std::shared_ptr<Material> material,
    std::shared_ptr<Light> light = nullptr, const RenderSettings* given = nullptr)
{
    // The picture is small because one pixel is looked at. Callers that pass no light get a scene
    // without one, which is enough for a material that shines by itself.
    constexpr int kSize = 16;
    Scene scene;
    auto square = std::make_shared<TriangleMeshObject>(
        std::vector<float> { -2, -2, 0, 2, -2, 0, 2, 2, 0, -2, 2, 0 },
        std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 });
    scene.addMaterial(material);
    square->material = material;
    scene.addObject(square);
    if (light)
        scene.addLight(std::move(light), true);
    RenderSettings settings;
    if (given)
        settings = *given;
    // Set after the caller's settings are copied, so shadows are off for those as well.
    settings.shadowsEnabled = false;
    const ov::Image<float> image = test::drawLookingDown(scene, settings, kSize);
    // The index 8 is kSize / 2 and has to follow if the size is changed.
    return { image(8, 8, 0, 0), image(8, 8, 0, 1), image(8, 8, 0, 2) };
}

// The picture is constant, so the colour seen does not depend on which texture coordinates the
// square has.
std::shared_ptr<DiffuseEmitterMaterial> greyEmitter(bool wall, float value, float gamma)
{
    std::shared_ptr<DiffuseEmitterMaterial> material = wall
        ? std::shared_ptr<DiffuseEmitterMaterial>(BoothWallMaterial::create())
        : DiffuseEmitterMaterial::create();
    material->setEmissionImage(constantPicture(2, 2, { value, value, value }));
    material->emissionGamma = gamma;
    return material;
}

// A material's fragment source does not stand alone: it needs the version line, the light counts,
// the common prelude and the lighting functions in front of it. The test puts these together
// itself, so each branch that depends on a light count can be compiled without building a scene
// for it.
TEST_F(DiffuseEmitterMaterialGL, BothFragmentProgramsCompileForEveryLightingBranch)
{
    const std::string lighting
        = std::string(kLightingBasicsCode) + kShadowWeightingCode + kLightingCalculationsCode;
    // Point lights (ambient ones first), directional lights, and the
    // environment branch that nothing in the system defines.
    const char* const cases[] = {
        "0 0 0",
        "2 1 0",
        "3 3 2",
        "0 0 0 env",
    };
    for (const bool wall : { false, true }) {
        const std::string fragment
            = greyEmitter(wall, 0.5f, 1.0f)->getFragmentShaderSource(RenderSettings(), nullptr);
        for (const char* counts : cases) {
            // The fourth word is optional: where it is missing sscanf stops early and
            // `environment` stays empty, which the check below relies on. The width of 3 leaves
            // room for the terminator.
            int points = 0, ambient = 0, directional = 0;
            char environment[4] = {};
            std::sscanf(counts, "%d %d %d %3s", &points, &ambient, &directional, environment);
            // GLSL wants #version ahead of all other code, and the counts must be defined before
            // the lighting code that tests them.
            std::string text = "#version 400\n#define NUM_POINT_LIGHTS " + std::to_string(points)
                + "\n#define NUM_SPOT_LIGHTS 0\n#define NUM_SURFEL_LIGHTS 0\n"
                  "#define NUM_QUAD_LIGHTS 0\n#define NUM_DIR_LIGHTS "
                + std::to_string(directional) + "\n#define NUM_POINT_LIGHTS_AMBIENT "
                + std::to_string(ambient) + "\n";
            if (environment[0])
                text += "#define USE_ENVMAP\n#define USE_PREFILTERED_DIFFUSE_ENVMAP\n"
                        "#define HAS_AMBIENT\n";
            text += std::string(kCommonFragmentPrelude) + lighting + fragment;
            GLSLShader shader(GL_FRAGMENT_SHADER);
            shader.setSource(text);
            std::string log;
            EXPECT_NE(shader.compile(log), 0u) << (wall ? "wall " : "emitter ") << counts << log;
        }
    }
}

// The emission is drawn as (picture * scale) to the power 1 / gamma, and light falling on the
// surface adds nothing. Results are compared with a plain rendering and not with 0.25 itself, so
// the test does not depend on how the renderer converts colours.
TEST_F(DiffuseEmitterMaterialGL, ThePictureShowsScaledAndGammaCorrectedWhateverTheLights)
{
    const float plain = renderSquare(greyEmitter(false, 0.25f, 1.0f))[1];
    // `plain` is a divisor below, and a black picture would also make the square root check
    // meaningless.
    ASSERT_GT(plain, 0.0f);
    auto scaled = greyEmitter(false, 0.25f, 1.0f);
    scaled->emissionScale = { 1.0f, 2.0f, 1.0f };
    EXPECT_NEAR(renderSquare(scaled)[1] / plain, 2.0f, 0.01f);
    EXPECT_NEAR(renderSquare(greyEmitter(false, 0.25f, 2.0f))[1], std::sqrt(plain), 0.01f);
    auto light = std::make_shared<DirectionalLight>();
    light->direction = { 0.0f, 0.0f, 1.0f };
    light->color = { 5.0f, 5.0f, 5.0f };
    EXPECT_NEAR(renderSquare(greyEmitter(false, 0.25f, 1.0f), light)[1], plain, 1e-4f);
    // Exactly 0: the emitter has no lower limit, unlike the wall in the next test.
    EXPECT_EQ(renderSquare(greyEmitter(false, 0.0f, 1.0f))[1], 0.0f);
}

TEST_F(DiffuseEmitterMaterialGL, ABlackWallShowsItsFlooredEmissionAndAmbientLightsAddItsAlbedo)
{
    // Emission 0 is floored at 0.001 before the gamma of 2.
    EXPECT_NEAR(renderSquare(greyEmitter(true, 0.0f, 2.0f))[1], std::sqrt(0.001f), 1e-3f);
    // At 0.25 the floor has no effect, so without ambient lights a black wall must look just like
    // an emitter.
    const float bright = renderSquare(greyEmitter(true, 0.25f, 1.0f))[1];
    EXPECT_NEAR(renderSquare(greyEmitter(false, 0.25f, 1.0f))[1], bright, 1e-4f);

    const auto ambientLight = [] {
        auto point = std::make_shared<PointLight>();
        point->position = { 0.0f, 0.0f, 1.0f };
        point->color = { 1.0f, 1.0f, 1.0f };
        return point;
    };
    RenderSettings settings;
    // Ambient lights come first among the point lights, so a count of 1 makes the scene's single
    // point light an ambient one.
    settings.hasAmbient = true;
    settings.numAmbientPointLights = 1;
    settings.noPointLightAttenuation = true;
    // With a gamma of 1 the floored emission of 0.001 is seen directly.
    const float black = renderSquare(greyEmitter(true, 0.0f, 1.0f), ambientLight(), &settings)[1];
    EXPECT_NEAR(black, 0.001f, 1e-4f) << "a black albedo adds nothing";
    auto white = greyEmitter(true, 0.0f, 1.0f);
    // greyEmitter() returns the base type; the cast holds because it was asked for a wall.
    std::static_pointer_cast<BoothWallMaterial>(white)->wallAlbedo = { 1.0f, 1.0f, 1.0f };
    EXPECT_GT(renderSquare(white, ambientLight(), &settings)[1], black + 0.01f);
}

// A material is driven by hand through its GL life: prepare, activate, deactivate, unprepare,
// release. The object's texture scale of 2 halves the offset, so (0.5, -0.25) arrives in the
// shader as (0.25, -0.125), while gamma and scale arrive unchanged.
TEST_F(DiffuseEmitterMaterialGL, TheOffsetIsDividedByTheObjectsTextureScale)
{
    Scene scene;
    const RenderSettings settings;
    Camera camera;
    auto material = DiffuseEmitterMaterial::create();
    material->emissionOffset = { 0.5f, -0.25f };
    material->emissionGamma = 2.2f;
    material->emissionScale = { 1.0f, 2.0f, 3.0f };
    // Creates the texture and the program; activate() and the uniform queries below need both.
    material->prepareGL(settings, scene);
    EXPECT_NE(material->getEmissionTexture().getId(), 0u);
    TriangleMeshObject object(
        std::vector<float> { 0, 0, 0, 1, 0, 0, 0, 1, 0 }, std::vector<std::uint32_t> { 0, 1, 2 });
    object.setTextureScale(2.0f);
    // Passed by reference: activate() binds its texture to unit 2 and moves the number on to the
    // next free one, 3.
    int unit = 2;
    material->activate(&object, scene, camera, unit);
    EXPECT_EQ(unit, 3);
    const GLuint program = material->getMainProgram().getId();
    const auto uniform = [&](const char* name, int count) {
        // GL writes as many floats as the uniform has components and takes no buffer size, so
        // there is room for four before the result is cut to `count`.
        std::vector<float> values(4, 0.0f);
        glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
        values.resize(count);
        return values;
    };
    EXPECT_EQ(uniform("v_offset", 2), (std::vector<float> { 0.25f, -0.125f }));
    EXPECT_EQ(uniform("f_gamma", 1), (std::vector<float> { 2.2f }));
    EXPECT_EQ(uniform("v_scale", 3), (std::vector<float> { 1.0f, 2.0f, 3.0f }));
    // A sampler uniform holds the number of the texture unit, not the texture's id, hence the 2
    // from above.
    GLint sampler = -1;
    glGetUniformiv(program, glGetUniformLocation(program, "emit_texture"), &sampler);
    EXPECT_EQ(sampler, 2);
    material->deactivate();

    // Unpreparing drops the program; the texture waits for releaseTextures.
    material->unprepareGL();
    EXPECT_EQ(material->getMainProgram().getId(), 0u);
    EXPECT_NE(material->getEmissionTexture().getId(), 0u);
    material->releaseTextures(true);
    EXPECT_EQ(material->getEmissionTexture().getId(), 0u);
}

} // namespace
} // namespace MIRAVEL::mview
