#include "../../legacy/tests/CarPaintFiles.h"
#include "HeadlessGL.h"
#include "ScratchFolder.h"

#include <miravel/mview/BTFMaterial.h>
#include <miravel/mview/Camera.h>
#include <miravel/mview/CarpaintMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GeneratorSources.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SimpleTransparentBTFMaterial.h>
#include <miravel/mview/SimpleTriMesh.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <miravel/legacy/CarPaintReader.h>
#include <miravel/legacy/DecoderFactory.h>
#include <miravel/legacy/DecoderHandle.h>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace MIRAVEL::mview {
namespace {

namespace fs = std::filesystem;
using legacy::btfdecode::DecodeWrapper;

/// A legacy material of kind `M` around the real decoder of the file at
/// `path`. The decoder gets a placeholder sampler: the holder would
/// otherwise compute one, which drawing does not use.
template <class M> std::shared_ptr<M> materialOf(const fs::path& path, unsigned options = 0)
{
    auto decoder = legacy::btfdecode::createDecoder(path.wstring(), options, nullptr);
    EXPECT_NE(decoder, nullptr) << path;
    if (!decoder)
        return nullptr;
    decoder->metaData().brdfSampler = std::make_shared<utils::FactorizedBRDFSampler>();
    auto material = std::make_shared<M>();
    material->setDecoder(
        std::make_shared<legacy::btfdecode::DecoderHandle>(std::move(decoder)), path);
    material->initFromDecoder();
    return material;
}

/// A factorised BTF file written by the legacy decoders' fixture script
/// with its JSON options, in `folder`.
fs::path writeDfmf(
    const test::ScratchFolder& folder, const std::string& name, const std::string& jsonOptions)
{
    const fs::path path = folder.path() / name;
    const std::string command = std::string("'") + MVIEW_PYTHON + "' '" + LEGACY_FIXTURE_SCRIPT
        + "' '" + path.string() + "' '" + jsonOptions + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

constexpr int kPixels = 36;
constexpr float kDistance = 10.0f;
const std::array<float, 3> kToLight { -0.1f, 0.1f, 0.98f };

/// A 4 x 4 square at z = 0 with texture coordinates 0 to 1 (used as they
/// are), seen from (0, 0, 10) straight down so that it fills the picture,
/// lit by one white directional light towards kToLight, without
/// environment.
ov::Image<float> drawSquare(const std::shared_ptr<Material>& material)
{
    Scene scene;
    SimpleTriMesh<float> mesh;
    mesh.positions = { { -2, -2, 0 }, { 2, -2, 0 }, { 2, 2, 0 }, { -2, 2, 0 } };
    mesh.positionTriangles = { { 0, 1, 2 }, { 0, 2, 3 } };
    mesh.texCoords = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    mesh.texCoordTriangles = mesh.positionTriangles;
    // The legacy code shades in the frame of the normal and the tangent.
    mesh.computeNormalsAndTangents();
    auto square = std::make_shared<TriangleMeshObject>(std::move(mesh));
    square->setUseMaterialTextureTransform(true);
    scene.addMaterial(material);
    square->material = material;
    scene.addObject(square);
    auto light = std::make_shared<DirectionalLight>();
    light->direction = { kToLight[0], kToLight[1], kToLight[2] };
    light->color = { 1.0f, 1.0f, 1.0f };
    scene.addLight(std::move(light), true);

    Camera camera;
    camera.position = { 0.0f, 0.0f, kDistance };
    camera.viewDirection = { 0.0f, 0.0f, -1.0f };
    camera.upVector = { 0.0f, 1.0f, 0.0f };
    camera.rightVector = { 1.0f, 0.0f, 0.0f };
    camera.nearDistance = 1.0f;
    camera.farDistance = 2.0f * kDistance;
    camera.horizontalFov = camera.verticalFov = 2.0f * std::atan(2.0f / kDistance);

    RenderSettings settings;
    settings.environmentLighting = false;
    settings.shadowsEnabled = false;
    settings.numEnvironmentLights = 0;
    OpenGLSceneRenderer renderer;
    renderer.init(settings);
    ov::Image<float> image(kPixels, kPixels, 1, 3);
    renderer.renderToImage(scene, camera, image.getData(), kPixels, kPixels, 3, nullptr);
    scene.clear(false);
    return image;
}

/// The processor's colour of the surface seen at picture pixel (column,
/// row from the top) at the decoder's surface `position`, under the white
/// light in render space.
std::array<float, 3> evaluatedAt(
    DecodeWrapper& decoder, int column, int row, const std::array<float, 2>& position)
{
    const float x = (float(column) + 0.5f) / float(kPixels) * 4.0f - 2.0f;
    const float y = 2.0f - (float(row) + 0.5f) / float(kPixels) * 4.0f;
    const float length = std::sqrt(x * x + y * y + kDistance * kDistance);
    float toEye[3] = { -x / length, -y / length, kDistance / length };
    float toLight[3] = { kToLight[0], kToLight[1], kToLight[2] };
    std::array<float, 3> colour {};
    decoder.evaluateDirections(colour.data(), nullptr, toEye, toLight, position.data(), false);
    RenderSettings settings;
    settings.environmentLighting = false;
    const Matrix3f toRender = Scene().getLightToRenderSpaceMatrix(settings);
    for (std::size_t c = 0; c < 3; ++c)
        colour[c] *= toRender[3 * c] + toRender[3 * c + 1] + toRender[3 * c + 2];
    return colour;
}

using LegacyDecodersDrawn = test::GLTest;

TEST_F(LegacyDecodersDrawn, APlainCarPaintShowsWhatItsDecoderEvaluates)
{
    // A colour table of one entry: the lobes and the coat's Fresnel terms
    // alone shape the picture.
    const test::ScratchFolder folder;
    const fs::path path = folder.path() / "plain.cpa";
    std::ofstream(path, std::ios::binary) << legacy::test::cpacFile({ legacy::test::headChunk(2, 3),
        legacy::test::metaChunk(8, 8, 4), legacy::test::brdfChunk("(0.8,0.5,0.2)") });
    const auto material = materialOf<CarpaintMaterial>(path, 1);
    ASSERT_NE(material, nullptr);
    const ov::Image<float> picture = drawSquare(material);
    test::writePicture("legacy-car-paint-square", picture);
    DecodeWrapper& decoder = material->getDecoder()->decoder();
    float brightest = 0.0f;
    for (const auto& [column, row] :
        { std::pair { 4, 4 }, std::pair { 16, 16 }, std::pair { 27, 9 }, std::pair { 8, 29 } }) {
        const std::array<float, 3> expected = evaluatedAt(decoder, column, row, { 0.5f, -0.5f });
        for (std::size_t c = 0; c < 3; ++c) {
            brightest = std::max(brightest, expected[c]);
            EXPECT_NEAR(picture(std::uint64_t(column), std::uint64_t(row), 0, c), expected[c],
                0.02f * expected[c] + 1e-4f)
                << column << ", " << row << " channel " << c;
        }
    }
    EXPECT_GT(brightest, 0.01f) << "a lit paint";
}

TEST_F(LegacyDecodersDrawn, TheFlakePaintShowsWhatItsDecoderEvaluates)
{
    // The paint of the legacy decoders' fixture, with its flake patches.
    // The shader and the processor place a patch's texels a little apart,
    // so single pixels may differ by the patches' ripple; tile by tile they
    // read the same patches and agree on average.
    const test::ScratchFolder folder;
    const fs::path path = folder.path() / "flakes.cpa";
    std::ofstream(path, std::ios::binary) << legacy::test::flakePaint();
    const auto material = materialOf<CarpaintMaterial>(path);
    ASSERT_NE(material, nullptr);
    const ov::Image<float> picture = drawSquare(material);
    DecodeWrapper& decoder = material->getDecoder()->decoder();
    ov::Image<float> expected(picture.getDimensions());
    float brightest = 0.0f;
    for (int row = 0; row < kPixels; ++row)
        for (int column = 0; column < kPixels; ++column) {
            // The processor reaches the pixel's texture coordinate (texture
            // rows from the bottom) half a pixel before its centre.
            const std::array<float, 3> colour = evaluatedAt(decoder, column, row,
                { float(column) / float(kPixels), -float(kPixels - 1 - row) / float(kPixels) });
            for (std::uint64_t c = 0; c < 3; ++c) {
                expected(std::uint64_t(column), std::uint64_t(row), 0, c) = colour[c];
                brightest = std::max(brightest, colour[c]);
            }
        }
    ASSERT_GT(brightest, 0.01f);
    EXPECT_TRUE(
        test::picturesMatch("legacy-car-paint-flakes-square", picture, expected, 0.1f * brightest));
    for (std::uint64_t c = 0; c < 3; ++c) {
        double shown = 0.0;
        double evaluated = 0.0;
        for (std::uint64_t t = 0; t < std::uint64_t(kPixels * kPixels); ++t) {
            shown += picture.getData()[3 * t + c];
            evaluated += expected.getData()[3 * t + c];
        }
        EXPECT_NEAR(shown / evaluated, 1.0, 0.03) << "channel " << c;
    }
}

TEST_F(LegacyDecodersDrawn, AFactorisedBtfShowsWhatItsDecoderEvaluatesTexelByTexel)
{
    // Four by four texels whose colours do not depend on the directions;
    // each texel covers 9 x 9 pixels, the middle one on its centre.
    const test::ScratchFolder folder;
    const auto material = materialOf<BTFMaterial>(writeDfmf(
        folder, "constant.dfmf", R"({"angular":"constant","width":4,"height":4,"components":16})"));
    ASSERT_NE(material, nullptr);
    const ov::Image<float> picture = drawSquare(material);
    test::writePicture("legacy-dfmf-square", picture);
    DecodeWrapper& decoder = material->getDecoder()->decoder();
    ov::Image<float> shown(4, 4, 1, 3);
    ov::Image<float> expected(4, 4, 1, 3);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Picture rows run from the top, texel rows from the bottom; the
            // processor reaches texel row j at v = -j / 4.
            const int column = 9 * i + 4;
            const int row = 9 * (3 - j) + 4;
            const std::array<float, 3> colour
                = evaluatedAt(decoder, column, row, { float(i) / 4.0f, -float(j) / 4.0f });
            for (std::uint64_t c = 0; c < 3; ++c) {
                shown(std::uint64_t(i), std::uint64_t(j), 0, c)
                    = picture(std::uint64_t(column), std::uint64_t(row), 0, c);
                expected(std::uint64_t(i), std::uint64_t(j), 0, c) = colour[c];
            }
        }
    test::writePicture("legacy-dfmf-texels-reference", expected);
    // The spatial textures ask for trilinear filtering, and the texture
    // class adds anisotropic filtering to it, which Mesa's software
    // rasteriser applies even when magnifying: it mixes some of the
    // neighbours into each texel (up to 8 % here) but keeps the mean. So
    // the test asks for the same mean and the same pattern of light and
    // dark texels.
    for (std::uint64_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        double shownSum = 0.0, expectedSum = 0.0;
        for (std::uint64_t t = 0; t < 16; ++t) {
            shownSum += shown.getData()[3 * t + c];
            expectedSum += expected.getData()[3 * t + c];
        }
        const double shownMean = shownSum / 16.0;
        const double expectedMean = expectedSum / 16.0;
        ASSERT_GT(expectedMean, 0.1);
        EXPECT_NEAR(shownMean / expectedMean, 1.0, 0.005);
        double product = 0.0, shownSquares = 0.0, expectedSquares = 0.0;
        for (std::uint64_t t = 0; t < 16; ++t) {
            const double a = shown.getData()[3 * t + c] - shownMean;
            const double b = expected.getData()[3 * t + c] - expectedMean;
            product += a * b;
            shownSquares += a * a;
            expectedSquares += b * b;
        }
        EXPECT_GT(product / std::sqrt(shownSquares * expectedSquares), 0.95) << "correlation";
        for (std::uint64_t t = 0; t < 16; ++t)
            EXPECT_NEAR(
                shown.getData()[3 * t + c], expected.getData()[3 * t + c], 0.1 * expectedMean)
                << "texel " << t % 4 << ", " << t / 4;
    }
}

TEST_F(LegacyDecodersDrawn, ATransparentLayerOverARealDecoderCompilesWithAndWithoutEnvironment)
{
    const test::ScratchFolder folder;
    const auto material = materialOf<SimpleTransparentBTFMaterial>(
        writeDfmf(folder, "layer.dfmf", R"({"width":4,"height":4})"));
    ASSERT_NE(material, nullptr);
    const std::string fragment = material->getFragmentShaderSource(RenderSettings(), nullptr);
    for (const char* defines : { "", "#define USE_CUBE_MAP\n" }) {
        GLSLShader shader(GL_FRAGMENT_SHADER);
        shader.setSource(std::string("#version 400\n#define NUM_POINT_LIGHTS 0\n"
                                     "#define NUM_SPOT_LIGHTS 0\n#define NUM_SURFEL_LIGHTS 0\n"
                                     "#define NUM_QUAD_LIGHTS 0\n#define NUM_DIR_LIGHTS 0\n")
            + defines + kCommonFragmentPrelude + Scene().getLightingCode() + fragment);
        std::string log;
        EXPECT_NO_THROW(shader.compile(log)) << defines << log;
        EXPECT_NE(shader.getId(), 0u) << defines;
    }
}

/// A flake paint prepared in a scene whose environment is a constant grey,
/// so that its spherical harmonics exist.
class CarPaintPrograms : public test::GLTest {
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        const fs::path path = m_folder.path() / "flakes.cpa";
        std::ofstream(path, std::ios::binary) << legacy::test::flakePaint();
        m_material = materialOf<CarpaintMaterial>(path);
        utils::Texture<float> grey(4, 2, 1, 3);
        for (std::uint64_t i = 0; i < grey.getElementCount(); ++i)
            grey.getData()[i] = 0.5f;
        TextureMetaData environment;
        environment.floatImage = std::move(grey);
        m_scene.setEnvironmentMap(std::move(environment), "grey.hdr");
        m_settings.environmentLighting = false;
        m_settings.numEnvironmentLights = 0;
    }

    /// Prepares and activates the material with `levels` SH bands; the
    /// texture units it took.
    int activateWith(int levels)
    {
        m_settings.shLevels = levels;
        if (levels > 0)
            m_scene.projectEnvironmentSH(levels);
        m_material->prePrepareGL(m_settings, m_scene);
        m_material->prepareGL(m_settings, m_scene);
        EXPECT_NE(m_material->getMainProgram().getId(), 0u) << "the program links";
        int unit = 0;
        m_material->activate(nullptr, m_scene, m_camera, unit);
        return unit;
    }

    bool programHasUniform(const std::string& name)
    {
        for (const auto& uniform : m_material->getMainProgram().getActiveUniforms())
            if (uniform.name == name)
                return true;
        return false;
    }

    void TearDown() override
    {
        if (m_material) {
            m_material->deactivate();
            m_material->unprepareGL();
        }
        glActiveTexture(GL_TEXTURE0);
        test::GLTest::TearDown();
    }

    test::ScratchFolder m_folder;
    std::shared_ptr<CarpaintMaterial> m_material;
    Scene m_scene;
    Camera m_camera;
    RenderSettings m_settings;
};

TEST_F(CarPaintPrograms, WithoutSHLevelsThereIsNoTableAndNothingIsBoundUnderIt)
{
    ASSERT_NE(m_material, nullptr);
    const int units = activateWith(0);
    EXPECT_EQ(m_material->getSHTable().getElementCount(), 0u);
    EXPECT_EQ(m_material->getSHTableTexture().getId(), 0u);
    EXPECT_NE(m_material->getFragmentStage().getSource().find("#define NUM_SH_THETAS 0\n"),
        std::string::npos);
    EXPECT_EQ(units, 4) << "the decoder's four textures only";
    EXPECT_FALSE(programHasUniform("brdf_SH_coeffs"));
    GLint bound = -1;
    glActiveTexture(GL_TEXTURE0 + 4);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "the unit after the decoder's textures stays free";
}

TEST_F(CarPaintPrograms, WithSHLevelsTheTableIsBoundAfterTheDecodersTextures)
{
    ASSERT_NE(m_material, nullptr);
    const int units = activateWith(2);
    EXPECT_EQ(m_material->getSHTable().getDimensions(), (ov::ImageDimensions { 10, 4, 1, 3 }));
    EXPECT_NE(m_material->getFragmentStage().getSource().find("#define NUM_SH_THETAS 10\n"),
        std::string::npos);
    // The generator keeps a unit for the environment's coefficients, then
    // come the decoder's four textures and the table.
    EXPECT_EQ(units, 6);
    EXPECT_TRUE(programHasUniform("brdf_SH_coeffs"));
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE0 + 5);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), m_material->getSHTableTexture().getId());
    EXPECT_NE(bound, 0);
}

} // namespace
} // namespace MIRAVEL::mview
