/*
 * Checks a diffuse material from its defaults to the pixels it produces. The CPU tests set albedo
 * pictures, resolution and displacement, then look at evaluate(), the average albedo, clones,
 * stored blocks and the calls a CountingListener receives. The GL tests compile the shader sources
 * under different defines, step through preparing, binding and releasing, and draw a square
 * through renderSquare(). Drawn values are compared as ratios to a reference pixel or to a second
 * rendering, so they test the cosine, the distance and the albedo without fixing the absolute
 * brightness.
 */
#include "DrawingLookingDown.h"
#include "HeadlessGL.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/DiffuseEmitterMaterial.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneLightingCode.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

namespace MIRAVEL::mview {
namespace {

constexpr float kPi = 3.1415927f;

// Counts the two notifications apart, so a test can tell a changed appearance from a changed size.
// It is added after the set-up calls, which therefore do not count.
struct CountingListener : MaterialListener {
    void materialChanged(Material&) override { ++changed; }
    void nameChanged(Material&, const std::wstring&) override { }
    void physicalSizeChanged(Material&) override { ++resized; }
    int changed = 0;
    int resized = 0;
};

// Lights the surface with a unit vector in the x-z plane whose z is the cosine to the normal, seen
// from straight above. There is room for three channels, so the material's albedo picture must not
// have more. The fill of -1 shows up a channel that was not written.
std::array<float, 3> evaluateAt(const DiffuseMaterial& material, float lightZ,
    std::array<float, 2> texCoord = { 0.3f, 0.7f }, float* alpha = nullptr)
{
    std::array<float, 3> colour { -1.0f, -1.0f, -1.0f };
    const float sine = std::sqrt(std::max(0.0f, 1.0f - lightZ * lightZ));
    material.evaluate(colour.data(), alpha, { 0, 0, 1 }, { sine, 0, lightZ }, texCoord, 0);
    return colour;
}

// One texel at 30 per millimetre measures 1/30 each way. The material reports two textures, albedo
// and displacement, even while it has no displacement.
TEST(DiffuseMaterial, ANewOneIsGreyHalfAtThirtyPixelsPerMillimetre)
{
    const auto material = DiffuseMaterial::create();
    const utils::Texture<Imath::half>& albedo = material->getAlbedoImage();
    EXPECT_EQ(albedo.getDimensions(), (ov::ImageDimensions { 1, 1, 1, 3 }));
    for (std::uint64_t c = 0; c < 3; ++c)
        EXPECT_EQ(float(albedo(0, 0, 0, c)), 0.5f);
    EXPECT_EQ(material->getPhysicalSize(), (std::array<float, 2> { 1.0f / 30, 1.0f / 30 }));
    EXPECT_FALSE(material->hasDisplacement());
    EXPECT_FALSE(material->isTransparent());
    EXPECT_EQ(material->getTextures().size(), 2u);
    EXPECT_EQ(material->getAverageAlbedo(), (std::vector<float> { 0.5f, 0.5f, 0.5f }));
}

// The expected value is albedo * cosine / pi: 0.5 / pi = 0.159155 from straight above and half of
// that at a cosine of 0.5. At the horizon and below it the result is 0.
TEST(DiffuseMaterial, EvaluationIsTheCosineOverPiTimesTheAlbedo)
{
    const DiffuseMaterial material;
    struct Case {
        float lightZ;
        float expected;
    };
    for (const Case& c : { Case { 1.0f, 0.159155f }, Case { 0.5f, 0.0795775f }, Case { 0.0f, 0.0f },
             Case { -0.3f, 0.0f } }) {
        SCOPED_TRACE(c.lightZ);
        float alpha = 0.0f;
        const std::array<float, 3> colour = evaluateAt(material, c.lightZ, { 0.3f, 0.7f }, &alpha);
        EXPECT_EQ(alpha, 1.0f);
        for (float value : colour) {
            EXPECT_NEAR(value, c.expected, 1e-6f);
            // Rules out a negative zero, which would pass the comparison above.
            EXPECT_FALSE(std::signbit(value));
        }
    }
}

TEST(DiffuseMaterial, EvaluationBlendsTheAlbedoPictureAndWrapsAround)
{
    // Two texels, 0 and 1 in every channel: texel centres at u = 0 and
    // u = 0.5; between them and across the seam the albedo is blended.
    TextureMetaData picture;
    picture.floatImage = utils::Texture<float>(2, 1, 1, 3);
    for (std::uint64_t c = 0; c < 3; ++c)
        picture.floatImage(1, 0, 0, c) = 1.0f;
    DiffuseMaterial material;
    // The two zeros leave the resolution at its default, as the picture sizes in a later test
    // show.
    material.setAlbedoImage(picture, 0, 0);
    struct Case {
        float u;
        float albedo;
    };
    // The position in texels is u * 2. For 0.875 that is 1.75, a quarter of texel 1 plus three
    // quarters of texel 0 beyond the seam, so 0.25. For -0.25 it is -0.5, halfway between the
    // wrapped texel 1 and texel 0. For 1.5 it is 3, which wraps to texel 1.
    for (const Case& c : { Case { 0.0f, 0.0f }, Case { 0.5f, 1.0f }, Case { 0.25f, 0.5f },
             Case { 0.875f, 0.25f }, Case { -0.25f, 0.5f }, Case { 1.5f, 1.0f } }) {
        SCOPED_TRACE(c.u);
        const std::array<float, 3> colour = evaluateAt(material, 1.0f, { c.u, 0.0f });
        EXPECT_NEAR(colour[1], c.albedo / kPi, 1e-6f);
    }
}

// Plain values carry no colour data of their own, so setAlbedo() has to replace what was there.
// The material is first given XYZ and Emission, neither of which may survive, and the number of
// values becomes the number of channels.
TEST(DiffuseMaterial, AlbedoValuesBecomeOneTexelInSRGBWithEqualEnergyWhite)
{
    DiffuseMaterial material;
    utils::ColorMetaData xyz;
    xyz.colorSpace = lumf::resource::TrichromaticSpace::XYZ();
    material.setColorMetaData(xyz, Material::Emission);
    CountingListener listener;
    material.addListener(&listener);
    material.setAlbedo(std::vector<float> { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f });
    EXPECT_EQ(material.getAlbedoImage().getDimensions(), (ov::ImageDimensions { 1, 1, 1, 5 }));
    EXPECT_EQ(float(material.getAlbedoImage()(0, 0, 0, 4)), float(Imath::half(0.5f)));
    EXPECT_EQ(material.getColorDataType(), Material::Reflectance);
    const auto& expected = lumf::resource::TrichromaticSpace::sRGB_EqualEnergy().colorSpace;
    const auto& actual = material.getColorMetaData().colorSpace.colorSpace;
    EXPECT_EQ(actual.primaries[0][0], expected.primaries[0][0]);
    EXPECT_EQ(actual.whitePoint[1], expected.whitePoint[1]);
    // Picture, colour space and data type all change, yet listeners hear of it once.
    EXPECT_EQ(listener.changed, 1);
    EXPECT_EQ(material.getPhysicalSize(), (std::array<float, 2> { 1.0f / 30, 1.0f / 30 }));
}

// Whatever its kind, a picture ends up as half floats with its dimensions kept. Of several
// pictures set at once the bytes win over the floats, and 51 becomes 51 / 255 = 0.2.
TEST(DiffuseMaterial, AlbedoPicturesOfEveryKindBecomeHalfFloats)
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
                p.byteImage(0, 0, 0, 0) = 51;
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
            { 90, 15, 1, 4 }, float(Imath::half(0.1f)) },
        { "floats past the half range",
            [](TextureMetaData& p) {
                p.floatImage = utils::Texture<float>(2, 1, 1, 1);
                // Half floats end at 65504, so a larger value is held at that limit and does not
                // become infinite.
                p.floatImage(0, 0, 0, 0) = 1e6f;
            },
            { 2, 1, 1, 1 }, 65504.0f },
        { "nothing", [](TextureMetaData&) {}, { 0, 0, 0, 0 }, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureMetaData picture;
        c.fill(picture);
        DiffuseMaterial material;
        CountingListener listener;
        material.addListener(&listener);
        material.setAlbedoImage(picture, 0, 0);
        const utils::Texture<Imath::half>& albedo = material.getAlbedoImage();
        EXPECT_EQ(albedo.getDimensions(), c.dimensions);
        // The empty picture has no first texel, but it still sets a size of 0 and notifies once.
        if (albedo.getElementCount() != 0) {
            EXPECT_NEAR(float(albedo(0, 0, 0, 0)), c.firstValue, 1e-3f);
        }
        // The resolution arguments were 0, and the size still follows from 30 pixels per
        // millimetre: 60 x 30 texels make 2 x 1.
        EXPECT_EQ(material.getPhysicalSize(),
            (std::array<float, 2> {
                float(c.dimensions.width) / 30, float(c.dimensions.height) / 30 }));
        EXPECT_EQ(listener.changed, 1);
        // One mean per channel, so an empty picture gives an empty list.
        EXPECT_EQ(material.getAverageAlbedo().size(), c.dimensions.channels);
    }
}

/// `stored` with the one run of the bytes of `marker` replaced by those of
/// `replacement`; unchanged (and a failure) when the run is not unique.
template <typename T> std::string withValueReplaced(std::string stored, T marker, T replacement)
{
    // Searches for the raw bytes of T, so T must be the type that the block stores: half for an
    // albedo picture, float for an emission picture.
    const std::string from(reinterpret_cast<const char*>(&marker), sizeof marker);
    const std::size_t at = stored.find(from);
    EXPECT_NE(at, std::string::npos);
    // Finding the same place from the front and from the back shows that the marker occurs once,
    // so a texel is altered and not some other field with equal bytes.
    EXPECT_EQ(at, stored.rfind(from));
    if (at != std::string::npos)
        std::memcpy(stored.data() + at, &replacement, sizeof replacement);
    return stored;
}

// A scene file's pictures are read as the setters take them: NaN and
// infinite texels of a damaged file count as 0.
TEST(DiffuseMaterial, NonFiniteTexelsOfAStoredPictureAreReadAsZero)
{
    // A value found nowhere else in the blocks, so that its bytes lead to the one texel to be
    // damaged.
    const float marker = 0.123f;
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(),
             std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() }) {
        SCOPED_TRACE(bad);
        TextureMetaData picture;
        picture.floatImage = utils::Texture<float>(2, 2, 1, 3);
        // The count 12 is 2 * 2 texels times 3 channels.
        std::fill_n(picture.floatImage.getData(), 12, 0.5f);
        picture.floatImage(1, 0, 0, 2) = marker;

        DiffuseMaterial diffuse;
        diffuse.setAlbedoImage(picture, 0, 0);
        std::ostringstream diffuseOut;
        diffuse.write(diffuseOut, nullptr);
        // The damage is done to the written bytes, because a setter would already have turned the
        // bad value into 0. Finding the marker needs texels stored uncompressed, which a picture
        // this small allows: 12 halves are 24 bytes.
        std::istringstream diffuseIn(
            withValueReplaced(diffuseOut.str(), Imath::half(marker), Imath::half(bad)));
        DiffuseMaterial diffuseBack;
        diffuseBack.read(diffuseIn, nullptr, false, 0);
        EXPECT_EQ(float(diffuseBack.getAlbedoImage()(1, 0, 0, 2)), 0.0f);
        // The same channel of the neighbouring texel keeps its 0.5: one bad value does not spoil
        // the rest of the picture.
        EXPECT_EQ(float(diffuseBack.getAlbedoImage()(0, 0, 0, 2)), 0.5f);

        DiffuseEmitterMaterial emitter;
        emitter.setEmissionImage(picture);
        std::ostringstream emitterOut;
        emitter.write(emitterOut, nullptr);
        // The emitter stores floats, so here the marker is searched for as a float.
        std::istringstream emitterIn(withValueReplaced(emitterOut.str(), marker, bad));
        DiffuseEmitterMaterial emitterBack;
        emitterBack.read(emitterIn, nullptr, false, 0);
        EXPECT_EQ(emitterBack.getEmissionImage()(1, 0, 0, 2), 0.0f);
        EXPECT_EQ(emitterBack.getEmissionImage()(0, 0, 0, 2), 0.5f);
    }
}

// The channels of a texel are adjacent, so the first one holds 0, 0.5, 0.25 and 0.25 with a mean
// of 0.25, and the second 1, 1, 0 and 0 with a mean of 0.5.
TEST(DiffuseMaterial, TheAverageAlbedoIsTheMeanOfEachChannel)
{
    TextureMetaData picture;
    picture.floatImage = utils::Texture<float>(2, 2, 1, 2);
    const float values[8] = { 0.0f, 1.0f, 0.5f, 1.0f, 0.25f, 0.0f, 0.25f, 0.0f };
    std::copy(values, values + 8, picture.floatImage.getData());
    DiffuseMaterial material;
    material.setAlbedoImage(picture, 0, 0);
    EXPECT_EQ(material.getAverageAlbedo(), (std::vector<float> { 0.25f, 0.5f }));
}

// Setting the default of 30 again is no change and must stay silent. With 10 and 5 pixels per
// millimetre, 40 x 20 texels measure 4 x 4, and listeners hear of a new size but not of a new
// appearance.
TEST(DiffuseMaterial, ANewResolutionResizesAndNotifiesOnlyWhenItChanges)
{
    TextureMetaData picture;
    picture.floatImage = utils::Texture<float>(40, 20, 1, 3);
    DiffuseMaterial material;
    material.setAlbedoImage(picture, 0, 0);
    CountingListener listener;
    material.addListener(&listener);
    material.setResolution(30.0f, 30.0f);
    EXPECT_EQ(listener.resized, 0);
    material.setResolution(10.0f, 5.0f);
    EXPECT_EQ(listener.resized, 1);
    EXPECT_EQ(listener.changed, 0);
    EXPECT_EQ(material.getPhysicalSize(), (std::array<float, 2> { 4.0f, 4.0f }));
    EXPECT_EQ(material.getResolution(), (std::array<float, 2> { 10.0f, 5.0f }));
}

// The albedo values are exact in half precision, so the copy's average can be compared without a
// tolerance.
TEST(DiffuseMaterial, AClonesKeepsBothPicturesAndTheResolution)
{
    DiffuseMaterial material;
    material.setName(L"Clay");
    material.setAlbedo(0.25f, 0.5f, 1.0f);
    material.setResolution(3.0f, 6.0f);
    material.setDisplacementImage(utils::Texture<Imath::half>(4, 4, 1, 1));
    ASSERT_TRUE(material.hasDisplacement());
    const auto copy = std::dynamic_pointer_cast<DiffuseMaterial>(material.clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getName(), L"Clay");
    EXPECT_EQ(copy->getAverageAlbedo(), (std::vector<float> { 0.25f, 0.5f, 1.0f }));
    EXPECT_EQ(copy->getResolution(), (std::array<float, 2> { 3.0f, 6.0f }));
    EXPECT_TRUE(copy->hasDisplacement());
    EXPECT_EQ(copy->getPhysicalSize(), material.getPhysicalSize());

    // An empty picture takes the displacement away again.
    material.setDisplacementImage({});
    EXPECT_FALSE(material.hasDisplacement());
}

// The #undef is expected in one case of four: environment lighting is on and the settings tell
// diffuse materials to ignore it.
TEST(DiffuseMaterial, TheEnvironmentMapIsLeftOutOnlyWhenTheSettingsSaySo)
{
    struct Case {
        bool environmentLighting;
        bool ignoresEnvironment;
        bool undefined;
    };
    DiffuseMaterial material;
    for (const Case& c : { Case { false, false, false }, Case { false, true, false },
             Case { true, false, false }, Case { true, true, true } }) {
        RenderSettings settings;
        settings.environmentLighting = c.environmentLighting;
        settings.diffuseIgnoresEnvironment = c.ignoresEnvironment;
        const std::string text = material.getFragmentShaderSource(settings, nullptr);
        // rfind with position 0 tests whether the text starts with the line. It has to stand at
        // the very front, or code ahead of it would still see the environment map as defined.
        EXPECT_EQ(text.rfind("#undef USE_ENVMAP\n", 0) == 0, c.undefined)
            << c.environmentLighting << c.ignoresEnvironment;
    }
}

// --- GL ----------------------------------------------------------------------

using DiffuseMaterialGL = test::GLTest;

// The sources carry neither a version line nor the defines they test, so the test puts both in
// front. That way each vertex stage layout and each kind of light is compiled without setting up a
// scene that would need it.
TEST_F(DiffuseMaterialGL, TheProgramsCompileForEveryStageLayoutAndLightKind)
{
    DiffuseMaterial material;
    const RenderSettings settings;
    const std::string vertex = material.getVertexShaderSource(settings, nullptr);
    for (const char* defines :
        { "", "#define USE_GEOM\n", "#define USE_TESS\n", "#define USE_VERTEX_DISPLACEMENT\n" }) {
        GLSLShader shader(GL_VERTEX_SHADER);
        shader.setSource(std::string("#version 400\n") + defines + vertex);
        std::string log;
        EXPECT_NE(shader.compile(log), 0u) << defines << log;
    }

    const std::string fragment = material.getFragmentShaderSource(settings, nullptr);
    const std::string lighting
        = std::string(kLightingBasicsCode) + kShadowWeightingCode + kLightingCalculationsCode;
    // Light counts point, spot, surfel, quad, directional; the environment
    // branch compiles too, though nothing defines it.
    const char* const cases[] = {
        "0 0 0 0 0",
        "1 0 0 0 0",
        "0 0 0 0 16",
        "2 1 1 1 3",
        "0 0 0 0 0 env",
    };
    for (const char* counts : cases) {
        int n[5] = {};
        char environment[4] = {};
        // The sixth word is optional: where it is missing sscanf stops early and `environment`
        // stays empty. "2 1 1 1 3" gives two point lights, one spot, one surfel and one quad
        // light, and three directional ones.
        std::sscanf(counts, "%d %d %d %d %d %3s", &n[0], &n[1], &n[2], &n[3], &n[4], environment);
        // #version has to come first, and the counts must be defined before the lighting code that
        // uses them.
        std::string text = "#version 400\n#define NUM_POINT_LIGHTS " + std::to_string(n[0])
            + "\n#define NUM_SPOT_LIGHTS " + std::to_string(n[1]) + "\n#define NUM_SURFEL_LIGHTS "
            + std::to_string(n[2]) + "\n#define NUM_QUAD_LIGHTS " + std::to_string(n[3])
            + "\n#define NUM_DIR_LIGHTS " + std::to_string(n[4])
            + "\n#define NUM_POINT_LIGHTS_AMBIENT 0\n";
        if (environment[0])
            text += "#define USE_ENVMAP\n#define USE_PREFILTERED_DIFFUSE_ENVMAP\n"
                    "#define HAS_AMBIENT\n";
        text += std::string(kCommonFragmentPrelude) + lighting + fragment;
        GLSLShader shader(GL_FRAGMENT_SHADER);
        shader.setSource(text);
        std::string log;
        EXPECT_NE(shader.compile(log), 0u) << counts << ": " << log;
    }
}

// The generator's operations lead to the material's: binding through
// setUniforms takes the albedo's unit, releaseGL drops the textures too.
TEST_F(DiffuseMaterialGL, TheGeneratorsOperationsRunTheMaterialsOwn)
{
    Scene scene;
    const RenderSettings settings;
    Camera camera;
    DiffuseMaterial material;
    // With a displacement picture both textures are in use, so activating is expected to take two
    // units.
    material.setDisplacementImage(utils::Texture<Imath::half>(2, 2, 1, 1));
    material.prepareGL(settings, scene);
    for (GLTexture* texture : material.getTextures())
        EXPECT_NE(texture->getId(), 0u);

    // The unit number is passed by reference and moved on past the units taken. Both ways of
    // binding start at 3 and must end at 5.
    int activated = 3;
    material.activate(nullptr, scene, camera, activated);
    material.deactivate();
    int generated = 3;
    // Calls go through the base class's interface, so the test fails if the material's own
    // operations are not reached from there.
    GLSLBase& generator = material;
    generator.setUniforms(nullptr, scene, camera, generated);
    EXPECT_EQ(generated, activated);
    EXPECT_EQ(activated, 3 + 2);
    GLint current = -1;
    // Asks GL itself for the bound program, so the test does not rely on what the material
    // believes.
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_NE(current, 0);
    generator.unbind();
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);

    generator.releaseGL();
    for (GLTexture* texture : material.getTextures()) {
        EXPECT_EQ(texture->getId(), 0u);
        // Releasing through the generator also drops the pixel data kept on the host, not just the
        // GL texture.
        EXPECT_FALSE(texture->hasHostData());
    }
    EXPECT_EQ(material.getMainProgram().getId(), 0u);
}

/// A 4 x 4 square at z = 0 seen from straight above, filling the picture:
/// the frame's result before tone mapping, in the settings' render space.
ov::Image<float> renderSquare(
    const std::array<float, 3>& albedo, std::shared_ptr<Light> light, RenderSettings settings)
{
    // The square's four units cover 64 pixels, so 16 pixels make one unit; the expected values in
    // the point light test rely on that.
    constexpr int kSize = 64;
    Scene scene;
    auto square = std::make_shared<TriangleMeshObject>(
        std::vector<float> { -2, -2, 0, 2, -2, 0, 2, 2, 0, -2, 2, 0 },
        std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 });
    auto material = DiffuseMaterial::create();
    material->setAlbedo(albedo[0], albedo[1], albedo[2]);
    scene.addMaterial(material);
    square->material = material;
    scene.addObject(square);
    scene.addLight(std::move(light), true);

    // `settings` is a copy, so this does not reach the caller.
    settings.shadowsEnabled = false;
    return test::drawLookingDown(scene, settings, kSize);
}

// Grey albedo with default settings. The flag is the reverse of the one in the settings, so by
// default distance does not weaken the light.
ov::Image<float> renderSquare(
    float albedo, std::shared_ptr<Light> light, bool pointLightAttenuation = false)
{
    RenderSettings settings;
    settings.noPointLightAttenuation = !pointLightAttenuation;
    return renderSquare({ albedo, albedo, albedo }, std::move(light), settings);
}

// The light hangs one unit above the square's centre, so a point at distance d sees it at a cosine
// of 1 / d. With attenuation the square of the distance comes on top, which makes 1 / d^3.
TEST_F(DiffuseMaterialGL, ASquareUnderAPointLightDoublesWithTheAlbedoAndFallsOffWithTheCosine)
{
    const auto light = [] {
        auto point = std::make_shared<PointLight>();
        point->position = { 0.0f, 0.0f, 1.0f };
        point->color = { 1.0f, 1.0f, 1.0f };
        return point;
    };
    // The irradiance at a pixel centre relative to the centre: the cosine
    // 1 / d, over d^2 with attenuation (d: the distance from the light).
    const auto relative = [](int x, int y, bool attenuated) {
        // Converts a pixel centre to the square's coordinates: pixel 48 lies at 48.5 / 16 - 2 =
        // 1.03125. For pixel (48, 32) d is 1.437 and d0 is 1.001, so the ratio is about 0.697, or
        // 0.338 with attenuation.
        const float wx = (float(x) + 0.5f) / 16.0f - 2.0f;
        const float wy = (float(y) + 0.5f) / 16.0f - 2.0f;
        // No pixel centre lies exactly under the light: pixel (32, 32) is 1/32 off in x and y,
        // which d0 takes into account.
        const float centre = 0.5f / 16.0f;
        const float d = std::sqrt(wx * wx + wy * wy + 1.0f);
        const float d0 = std::sqrt(2.0f * centre * centre + 1.0f);
        return attenuated ? std::pow(d0 / d, 3.0f) : d0 / d;
    };
    for (bool attenuated : { false, true }) {
        SCOPED_TRACE(attenuated ? "attenuated" : "not attenuated");
        const ov::Image<float> half = renderSquare(0.5f, light(), attenuated);
        const ov::Image<float> full = renderSquare(1.0f, light(), attenuated);
        test::writePicture(
            attenuated ? "diffuse-square-attenuated" : "diffuse-square-point-light", half);
        const float centre = half(32, 32, 0, 1);
        // The value is a divisor below, so a black picture ends the test here.
        ASSERT_GT(centre, 0.0f);
        EXPECT_NEAR(full(32, 32, 0, 1) / centre, 2.0f, 0.02f);
        // Points on both sides of the centre, on the diagonal and near a corner, so a shifted or
        // mirrored picture would not pass.
        for (const auto& [x, y] : { std::pair { 48, 32 }, std::pair { 16, 32 },
                 std::pair { 40, 40 }, std::pair { 60, 3 } })
            EXPECT_NEAR(half(x, y, 0, 1) / centre, relative(x, y, attenuated), 0.01f)
                << x << ", " << y;
    }
}

// The direction points from the surface towards the light: an angle of 0 is straight overhead, and
// 60 degrees must give half of that brightness.
TEST_F(DiffuseMaterialGL, ADirectionalLightFallsOffWithTheCosine)
{
    const auto light = [](float angle) {
        auto directional = std::make_shared<DirectionalLight>();
        directional->direction = { std::sin(angle), 0.0f, std::cos(angle) };
        directional->color = { 1.0f, 1.0f, 1.0f };
        return directional;
    };
    // A directional light has no position, so an off-centre pixel does as well as the middle.
    const float overhead = renderSquare(0.5f, light(0.0f))(20, 30, 0, 0);
    ASSERT_GT(overhead, 0.0f);
    for (float degrees : { 30.0f, 60.0f, 80.0f }) {
        const float angle = degrees * kPi / 180.0f;
        EXPECT_NEAR(
            renderSquare(0.5f, light(angle))(20, 30, 0, 0) / overhead, std::cos(angle), 0.01f)
            << degrees;
    }
    // At 135 degrees the light comes from below the square. The cosine is negative there, and the
    // result must be exactly 0.
    EXPECT_EQ(renderSquare(0.5f, light(kPi * 0.75f))(20, 30, 0, 0), 0.0f);
}

} // namespace
} // namespace MIRAVEL::mview

namespace MIRAVEL::mview {
namespace {

TEST_F(DiffuseMaterialGL, PseudoSpectralPointLightShowsTheAlbedoAsTheTrichromaticOneDoes)
{
    // A plain diffuse material has no spectra of its own: its matrices are
    // fitted to the colour chart's, and a reflectance and a light as smooth
    // as those give the colour the channel-by-channel product gives.
    const auto light = [] {
        auto point = std::make_shared<PointLight>();
        point->position = { 0.0f, 0.0f, 1.0f };
        point->color = { 1.0f, 1.0f, 1.0f };
        return point;
    };
    // The centre's colour in XYZ: render space values as a row vector times
    // the settings' matrix.
    const auto centreXYZ = [](const ov::Image<float>& image, const RenderSettings& settings) {
        // The matrix is stored row by row, and the colour multiplies it from the left: X is the
        // sum of red * m[0], green * m[3] and blue * m[6].
        std::array<float, 3> xyz {};
        for (std::size_t j = 0; j < 3; ++j)
            for (std::size_t i = 0; i < 3; ++i)
                xyz[j] += image(32, 32, 0, i) * settings.colorMatrix[3 * i + j];
        return xyz;
    };
    const RenderSettings trichromatic;
    RenderSettings spectral;
    spectral.spectralCalc = true;
    // With the identity as its matrix the spectral rendering already delivers XYZ, so centreXYZ()
    // leaves it as it is and both results are compared in the same space.
    spectral.colorMatrix = identityMatrix3f();
    // A grey, a reddish and a bluish albedo, so the three components are tested with light and
    // dark values.
    for (const std::array<float, 3>& albedo : { std::array { 0.5f, 0.5f, 0.5f },
             std::array { 0.8f, 0.4f, 0.1f }, std::array { 0.1f, 0.3f, 0.8f } }) {
        SCOPED_TRACE(testing::Message() << albedo[0] << ", " << albedo[1] << ", " << albedo[2]);
        const auto expected = centreXYZ(renderSquare(albedo, light(), trichromatic), trichromatic);
        const auto actual = centreXYZ(renderSquare(albedo, light(), spectral), spectral);
        // The expected components are divisors below; a rendering that is nearly black would make
        // the ratios meaningless.
        ASSERT_GT(expected[1], 0.05f);
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[c] / expected[c], 1.0f, 0.04f) << "XYZ component " << c;
    }
}

} // namespace
} // namespace MIRAVEL::mview
