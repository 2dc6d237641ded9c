#include "DrawingLookingDown.h"
#include "HeadlessGL.h"
#include "LogCapture.h"
#include "ScratchFolder.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SimpleTriMesh.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <miravel/decode/SvbrdfDecoders.h>
#include <miravel/decode/TextureDecoder.h>
#include <miravel/decode/VolumetricTextures.h>

#include <lumf/material/VolumetricLayer.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/UniformColor.h>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using lumf::decoding::v1_9::detail::TextureRecord;

/// A texture decoder of a made-up class whose unlit shader multiplies one
/// texel (a float one, or a half one with `asHalf`) by two uniforms of its
/// map.
class TintDecoder final : public decode::TextureDecoder {
public:
    explicit TintDecoder(
        const std::array<float, 3>& texel = { 0.5f, 0.25f, 0.125f }, bool asHalf = false)
    {
        TextureRecord record;
        record.name = "patternTex";
        if (asHalf) {
            ov::Image<Imath::half> image(1, 1, 1, 3);
            std::copy(texel.begin(), texel.end(), image.getData());
            record.halfImages.emplace_back(std::move(image));
        } else {
            ov::Image<float> image(1, 1, 1, 3);
            std::copy(texel.begin(), texel.end(), image.getData());
            record.floatImages.emplace_back(std::move(image));
        }
        m_textures.push_back(std::move(record));
        m_uniforms["u_tint"] = std::vector<float> { 1.0f, 1.0f, 2.0f };
        m_uniforms["u_gain"] = std::vector<float> { 0.5f };
    }
    std::string getShaderCode() const override
    {
        return "uniform sampler2D patternTex;\n"
               "uniform vec3 u_tint;\n"
               "uniform float u_gain;\n"
               "vec4 shade_btf()\n"
               "{\n"
               "    return vec4(texture(patternTex, texCoord.xy).rgb * u_tint * u_gain, 1.0);\n"
               "}\n";
    }
    lumf::RepresentationClass getRepresentationClass() const override
    {
        return lumf::RepresentationClass(std::wstring(L"MadeUpTint"));
    }
    bool loadFromRepresentationNode(lumf::LumfRepresentationNode*, const decode::ColorSpecPtr&,
        const lumf::ImageOrigin&, int, ov::ProgressListener*) override
    {
        return false;
    }
};

/// An SVBRDF decoder of a made-up flavour that lets half of the light
/// through: its code gives the transparency pass a constant reflection and
/// the transmission colour 0.5.
class HalfTransmittingSvbrdf final : public decode::SvbrdfTextures {
public:
    bool hasTransmission() const override { return true; }
    std::string getShaderCode() const override
    {
        return "#define HAS_CLEARCOAT 0\n"
               "#define PARAM_TRANSMISSION_COLOR vec3(0.5)\n"
               "struct ClearcoatInfo {\n"
               "    float f_trans_out;\n"
               "};\n"
               "struct viewdata {\n"
               "    vec3 V;\n"
               "    vec3 specular;\n"
               "    vec3 transmission_color;\n"
               "};\n"
               "vec4 shade_btf(out viewdata vd, out ClearcoatInfo cc)\n"
               "{\n"
               "    vd.V = vec3(0.0, 0.0, 1.0);\n"
               "    vd.specular = vec3(0.0);\n"
               "    vd.transmission_color = PARAM_TRANSMISSION_COLOR;\n"
               "    cc.f_trans_out = 1.0;\n"
               "    return vec4(0.2, 0.1, 0.05, 1.0);\n"
               "}\n";
    }
};

using LumfMaterialGL = test::GLTest;

constexpr int kRenderSize = 32;

/// What a test changes of the square's scene.
struct SquareScene {
    /// Null: a point light of colour 1 at (0, 0, 1).
    std::shared_ptr<Light> light;
    /// Drawn on a 6 x 6 square at z = -1 behind the square when set.
    std::shared_ptr<Material> backdrop;
    int pixels = kRenderSize;
    /// Texture coordinates 0 to 1 across the square, used as they are.
    bool unitTexCoords = false;
};

std::shared_ptr<TriangleMeshObject> squareAt(float halfSize, float z, bool unitTexCoords)
{
    SimpleTriMesh<float> mesh;
    mesh.positions = { { -halfSize, -halfSize, z }, { halfSize, -halfSize, z },
        { halfSize, halfSize, z }, { -halfSize, halfSize, z } };
    mesh.positionTriangles = { { 0, 1, 2 }, { 0, 2, 3 } };
    if (unitTexCoords) {
        mesh.texCoords = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } };
        mesh.texCoordTriangles = mesh.positionTriangles;
    }
    auto square = std::make_shared<TriangleMeshObject>(std::move(mesh));
    square->setUseMaterialTextureTransform(unitTexCoords);
    return square;
}

/// A 4 x 4 square at z = 0 seen from (0, 0, 10) straight down, filling the
/// picture.
ov::Image<float> renderSquareImage(
    const std::shared_ptr<Material>& material, const SquareScene& setup = SquareScene())
{
    Scene scene;
    auto square = squareAt(2.0f, 0.0f, setup.unitTexCoords);
    scene.addMaterial(material);
    square->material = material;
    scene.addObject(square);
    if (setup.backdrop) {
        auto backdrop = squareAt(3.0f, -1.0f, false);
        scene.addMaterial(setup.backdrop);
        backdrop->material = setup.backdrop;
        scene.addObject(backdrop);
    }
    std::shared_ptr<Light> light = setup.light;
    if (!light) {
        light = std::make_shared<PointLight>();
        light->position = { 0.0f, 0.0f, 1.0f };
        light->color = { 1.0f, 1.0f, 1.0f };
    }
    scene.addLight(std::move(light), true);

    RenderSettings settings;
    settings.shadowsEnabled = false;
    return test::drawLookingDown(scene, settings, setup.pixels);
}

TEST_F(LumfMaterialGL, ADecoderShadesTheSquareWithItsTextureAndUniformMap)
{
    auto material = std::make_shared<LumfMaterial>();
    material->useDecoders(nullptr, std::make_shared<TintDecoder>(), {});
    ASSERT_EQ(material->getFallbackMaterial(), nullptr);
    const ov::Image<float> picture = renderSquareImage(material);
    test::writePicture("lumf-material-tint-square", picture);
    // The reference: texel (0.5, 0.25, 0.125) times tint (1, 1, 2) times 0.5.
    const std::array<float, 3> expected { 0.25f, 0.125f, 0.125f };
    for (const auto& [x, y] : { std::pair { 0, 0 }, std::pair { 16, 16 }, std::pair { 31, 5 } })
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(picture(x, y, 0, channel), expected[std::size_t(channel)], 2e-3f)
                << x << ", " << y << " channel " << channel;

    // The scene released the material after the frame: the one texture has
    // neither GL name nor sampler nor host copy left.
    ASSERT_EQ(material->getMaterialTextures().size(), 1u);
    const auto& texture = *material->getMaterialTextures()[0];
    EXPECT_EQ(texture.name, "patternTex");
    EXPECT_EQ(texture.getId(), 0u);
    EXPECT_EQ(texture.sampler, 0u);
    EXPECT_FALSE(texture.hasHostData());
}

TEST_F(LumfMaterialGL, WithoutTextureDecoderTheFallbackDraws)
{
    // Neither decoder: the fallback is solid red, lit like any diffuse
    // material, so green and blue stay black.
    auto material = std::make_shared<LumfMaterial>();
    material->useDecoders(nullptr, nullptr, {});
    ASSERT_NE(material->getFallbackMaterial(), nullptr);
    const ov::Image<float> picture = renderSquareImage(material);
    test::writePicture("lumf-material-fallback-square", picture);
    EXPECT_GT(picture(16, 16, 0, 0), 0.01f);
    EXPECT_NEAR(picture(16, 16, 0, 1), 0.0f, 1e-3f);
    EXPECT_NEAR(picture(16, 16, 0, 2), 0.0f, 1e-3f);
}

// Over a lit diffuse backdrop, a surface that transmits half of the light
// and reflects L shows half of the backdrop plus L: its transparency main
// function wrote the ordered pass's accumulation and transmission.
TEST_F(LumfMaterialGL, ATransmittingSurfaceShowsHalfOfTheBackdropPlusItsReflection)
{
    SquareScene setup;
    auto light = std::make_shared<DirectionalLight>();
    light->direction = { 0.0f, 0.0f, 1.0f };
    light->color = { 1.0f, 1.0f, 1.0f };
    setup.light = light;
    const ov::Image<float> backdrop = renderSquareImage(DiffuseMaterial::create(), setup);

    auto material = std::make_shared<LumfMaterial>();
    material->useDecoders(nullptr, std::make_shared<HalfTransmittingSvbrdf>(), {});
    ASSERT_TRUE(material->hasTransmission());
    setup.backdrop = DiffuseMaterial::create();
    const ov::Image<float> picture = renderSquareImage(material, setup);
    test::writePicture("lumf-material-transmitting-square", picture);
    const std::array<float, 3> reflection { 0.2f, 0.1f, 0.05f };
    for (const auto& [x, y] : { std::pair { 2, 2 }, std::pair { 16, 16 }, std::pair { 29, 7 } })
        for (std::uint64_t channel = 0; channel < 3; ++channel) {
            ASSERT_GT(backdrop(x, y, 0, channel), 0.05f);
            EXPECT_NEAR(picture(x, y, 0, channel),
                0.5f * backdrop(x, y, 0, channel) + reflection[channel], 2e-3f)
                << x << ", " << y << " channel " << channel;
        }
}

// A homogeneous milky volume decoded for the renderer draws through the
// weighted transparency pass: its decoder's code and the transparency main
// function make one program, and the square comes out lit over the black
// background.
TEST_F(LumfMaterialGL, AVolumeDrawsThroughTheWeightedTransparencyPass)
{
    lumf::VolumetricLayerParameters volume;
    volume.ior = 1.5;
    volume.g = 0.3;
    const auto sRGB = lumf::resource::ColorSpec::sRGB_E();
    volume.sigmaA = lumf::resource::UniformColor(0.2f, 0.1f, 0.05f, sRGB);
    volume.sigmaS = lumf::resource::UniformColor(1.0f, 1.0f, 1.0f, sRGB);
    auto decoder = std::make_shared<decode::VolumetricTextures>();
    ASSERT_TRUE(decoder->createForTranslucentMaterial(
        volume, nullptr, sRGB, lumf::ImageOrigin(lumf::ImageOrigin::BOTTOM_LEFT), 1, nullptr));
    auto material = std::make_shared<LumfMaterial>();
    material->useDecoders(nullptr, decoder, {});
    ASSERT_TRUE(material->isVolumetric());

    const ov::Image<float> picture = renderSquareImage(material);
    test::writePicture("lumf-material-volume-square", picture);
    for (const auto& [x, y] : { std::pair { 2, 2 }, std::pair { 16, 16 }, std::pair { 29, 7 } }) {
        float sum = 0.0f;
        for (std::uint64_t channel = 0; channel < 3; ++channel) {
            EXPECT_TRUE(std::isfinite(picture(x, y, 0, channel))) << x << ", " << y;
            sum += picture(x, y, 0, channel);
        }
        EXPECT_GT(sum, 1e-3f) << x << ", " << y;
    }
}

// A real SVBRDF (Lambert over GGX with Schlick Fresnel) drawn by its own
// decoder's GLSL under a directional light must show what its CPU decoder
// evaluates (reflectance times the light's cosine) for the same directions
// and texture position, times the light's colour in render space. 36 pixels
// over 4 texels put pixel 9 i + 4 on texel i's centre.
void expectSvbrdfDrawnAsEvaluated(bool gaussianLobes)
{
    auto material = std::make_shared<LumfMaterial>();
    material->loadFromFileItem(
        (std::filesystem::path(MVIEW_LUMF_FIXTURE_DIR) / "svbrdf-fixture.lumf").wstring(), "plain",
        0, nullptr, gaussianLobes, false);
    ASSERT_NE(material->getTextureDecoder(), nullptr);
    ASSERT_NE(material->getCpuDecoder(), nullptr);
    EXPECT_EQ(material->getFallbackMaterial(), nullptr);

    SquareScene setup;
    auto light = std::make_shared<DirectionalLight>();
    const std::array<float, 3> toLight { 0.6f, 0.0f, 0.8f };
    light->direction = { toLight[0], toLight[1], toLight[2] };
    light->color = { 1.0f, 1.0f, 1.0f };
    setup.light = light;
    setup.pixels = 36;
    setup.unitTexCoords = true;
    const ov::Image<float> picture = renderSquareImage(material, setup);
    test::writePicture(
        gaussianLobes ? "lumf-material-svbrdf-gaussian-square" : "lumf-material-svbrdf-square",
        picture);

    RenderSettings settings;
    settings.environmentLighting = false;
    const Matrix3f toRender = Scene().getLightToRenderSpaceMatrix(settings);
    std::array<float, 3> lightColour {};
    for (std::size_t row = 0; row < 3; ++row)
        lightColour[row] = toRender[3 * row] + toRender[3 * row + 1] + toRender[3 * row + 2];

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Picture rows run from the top, texture v from the bottom.
            const int column = 9 * i + 4;
            const int row = 9 * (3 - j) + 4;
            const float x = (float(column) + 0.5f) / 36.0f * 4.0f - 2.0f;
            const float y = 2.0f - (float(row) + 0.5f) / 36.0f * 4.0f;
            const float length = std::sqrt(x * x + y * y + 100.0f);
            const std::array<float, 3> toEye { -x / length, -y / length, 10.0f / length };
            const std::array<float, 2> uv { (float(i) + 0.5f) / 4.0f, (float(j) + 0.5f) / 4.0f };
            std::array<float, 3> value {};
            float alpha = 0.0f;
            material->evaluate(value.data(), &alpha, toEye, toLight, uv, 0);
            for (std::size_t channel = 0; channel < 3; ++channel) {
                const float expected = value[channel] * lightColour[channel];
                EXPECT_NEAR(picture(std::uint64_t(column), std::uint64_t(row), 0, channel),
                    expected, 2e-3f * expected + 1e-4f)
                    << "texel " << i << ", " << j << " channel " << channel;
            }
        }
}

/// A copy of the SVBRDF fixture whose diffuse texel (2, 1) holds `value`
/// (a Python float text) in every channel.
std::filesystem::path fixtureWithDiffuseTexel(const test::ScratchFolder& folder, const char* value)
{
    const auto path = folder.path() / (std::string("diffuse-") + value + ".lumf");
    std::filesystem::copy_file(
        std::filesystem::path(MVIEW_LUMF_FIXTURE_DIR) / "svbrdf-fixture.lumf", path);
    const std::string command = std::string("'") + MVIEW_PYTHON
        + "' -c 'import h5py, sys; data = h5py.File(sys.argv[1], \"r+\")[sys.argv[2]];"
          " texels = data[()]; texels[1, 2, :] = float(sys.argv[3]); data[...] = texels' '"
        + path.string() + "' /com.orvane.Materials/plain/com.orvane.Resources/diffuse/Data "
        + value;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

bool allFinite(const ov::Image<float>& picture)
{
    return std::all_of(picture.getData(), picture.getData() + picture.getElementCount(),
        [](float value) { return std::isfinite(value); });
}

// A NaN texel drew NaN over all that the filter reached from it, an
// infinite one the brightest half. Such texels count as 0, with a warning
// that counts them: the square draws as with 0 there. The file's diffuse
// texture is float, stored as half in the decoder's packed texture.
TEST_F(LumfMaterialGL, NonFiniteTexelsDrawAsZeroWithACountedWarning)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* title;
        std::array<float, 3> texel;
        bool asHalf;
        int nonFinite;
    } madeUp[] = {
        { "float NaN", { nan, 0.25f, 0.125f }, false, 1 },
        { "float infinities", { infinity, -infinity, 0.125f }, false, 2 },
        { "half NaN and infinity", { nan, infinity, 0.125f }, true, 2 },
    };
    for (const auto& c : madeUp) {
        SCOPED_TRACE(c.title);
        auto material = std::make_shared<LumfMaterial>();
        material->useDecoders(nullptr, std::make_shared<TintDecoder>(c.texel, c.asHalf), {});
        const lumf::test::LogCapture log;
        const ov::Image<float> picture = renderSquareImage(material);
        EXPECT_EQ(log.texts(base::logging::Severity::warning),
            std::vector<std::wstring> { L"Texture patternTex: " + std::to_wstring(c.nonFinite)
                + L" non-finite texel values (NaN or infinite) counted as 0" });
        ASSERT_TRUE(allFinite(picture));
        // The texel, its non-finite values as 0, times tint (1, 1, 2) times 0.5.
        const std::array<float, 3> tint { 0.5f, 0.5f, 1.0f };
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const float texel = std::isfinite(c.texel[channel]) ? c.texel[channel] : 0.0f;
            EXPECT_NEAR(picture(16, 16, 0, channel), texel * tint[channel], 2e-3f)
                << "channel " << channel;
        }
    }

    SquareScene setup;
    auto light = std::make_shared<DirectionalLight>();
    light->direction = { 0.6f, 0.0f, 0.8f };
    light->color = { 1.0f, 1.0f, 1.0f };
    setup.light = light;
    setup.unitTexCoords = true;
    const test::ScratchFolder folder;
    const auto drawn = [&](const char* value) {
        auto material = std::make_shared<LumfMaterial>();
        material->loadFromFileItem(
            fixtureWithDiffuseTexel(folder, value).wstring(), "plain", 0, nullptr, false, false);
        return renderSquareImage(material, setup);
    };
    const ov::Image<float> zero = drawn("0");
    ASSERT_TRUE(allFinite(zero));
    for (const char* value : { "nan", "inf", "-inf" }) {
        SCOPED_TRACE(value);
        const lumf::test::LogCapture log;
        const ov::Image<float> picture = drawn(value);
        EXPECT_EQ(log.texts(base::logging::Severity::warning),
            std::vector<std::wstring> {
                L"Texture svbrdfTex of material plain [SVBRDF]: 3 "
                L"non-finite texel values (NaN or infinite) counted as 0" });
        ASSERT_TRUE(allFinite(picture));
        for (std::uint64_t i = 0; i < picture.getElementCount(); ++i)
            ASSERT_NEAR(picture.getData()[i], zero.getData()[i], 1e-5f) << "value " << i;
    }
}

// With Gaussian high-gloss rendering both sides decode the fitted lobes.
TEST_F(LumfMaterialGL, AnSvbrdfDrawsWhatItsCpuDecoderEvaluates)
{
    for (const bool gaussianLobes : { false, true }) {
        SCOPED_TRACE(gaussianLobes ? "Gaussian lobes" : "GGX");
        expectSvbrdfDrawnAsEvaluated(gaussianLobes);
    }
}

} // namespace
} // namespace MIRAVEL::mview
