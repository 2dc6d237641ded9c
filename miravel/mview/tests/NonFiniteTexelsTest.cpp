// NaN and infinite texels in the pictures of the built-in materials, as
// the file-backed material's tests show them for its own textures.

#include "DrawingLookingDown.h"
#include "FakeLegacyDecoder.h"
#include "HeadlessGL.h"
#include "LogCapture.h"
#include "ScratchFolder.h"

#include <miravel/mview/BTFMaterial.h>
#include <miravel/mview/Camera.h>
#include <miravel/mview/DiffuseEmitterMaterial.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SimpleTriMesh.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using Texel = std::array<float, 3>;

/// A 2 x 2 picture of three channels: texel (1, 0) is `texel`, the others
/// 0.25.
template <typename T> utils::Texture<T> pictureWith(const Texel& texel)
{
    utils::Texture<T> picture(2, 2, 1, 3);
    std::fill_n(picture.getData(), picture.getElementCount(), T(0.25f));
    for (std::uint64_t c = 0; c < 3; ++c)
        picture(1, 0, 0, c) = T(texel[c]);
    return picture;
}

TextureMetaData loadedPicture(const Texel& texel, bool asHalf)
{
    TextureMetaData picture;
    if (asHalf)
        picture.halfImage = pictureWith<Imath::half>(texel);
    else
        picture.floatImage = pictureWith<float>(texel);
    return picture;
}

/// A material whose one texture is the picture of `texel`, as halves or
/// floats.
using MaterialMaker = std::function<std::shared_ptr<Material>(const Texel& texel, bool asHalf)>;

std::shared_ptr<Material> diffuse(const Texel& texel, bool asHalf)
{
    auto material = DiffuseMaterial::create();
    material->setName(L"clay");
    material->setAlbedoImage(loadedPicture(texel, asHalf), GL_LINEAR, GL_LINEAR);
    return material;
}

std::shared_ptr<Material> emitter(const Texel& texel, bool asHalf)
{
    auto material = DiffuseEmitterMaterial::create();
    material->setName(L"screen");
    material->setEmissionImage(loadedPicture(texel, asHalf));
    return material;
}

/// A legacy material whose decoder shades with its one texture (the
/// legacy decoders give halves only).
MaterialMaker legacyIn(const test::ScratchFolder& folder)
{
    return [&folder](const Texel& texel, bool) -> std::shared_ptr<Material> {
        const auto path = folder.path() / "grey.btf";
        std::ofstream(path, std::ios::binary) << "FAKE";
        auto state = std::make_shared<test::FakeLegacyState>();
        legacy::btfdecode::DecodedTexture texture;
        texture.halfImages = { pictureWith<Imath::half>(texel) };
        texture.minFilter = texture.magFilter = GL_LINEAR;
        texture.wrapS = texture.wrapT = GL_REPEAT;
        state->textures = { texture };
        state->uniforms["f_grey"] = 1.0f;
        auto material = std::make_shared<BTFMaterial>();
        material->setDecoderCandidates(test::fakeCandidates(state));
        material->load(path.wstring());
        return material;
    };
}

/// A 4 x 4 square at z = 0 with the picture once over it, under a light
/// straight above, seen from (0, 0, 10) straight down and filling the
/// picture.
ov::Image<float> drawLitSquare(const std::shared_ptr<Material>& material)
{
    constexpr int kSize = 16;
    SimpleTriMesh<float> mesh;
    mesh.positions = { { -2, -2, 0 }, { 2, -2, 0 }, { 2, 2, 0 }, { -2, 2, 0 } };
    mesh.positionTriangles = { { 0, 1, 2 }, { 0, 2, 3 } };
    mesh.texCoords = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    mesh.texCoordTriangles = mesh.positionTriangles;
    auto square = std::make_shared<TriangleMeshObject>(std::move(mesh));
    square->setUseMaterialTextureTransform(true);
    Scene scene;
    scene.addMaterial(material);
    square->material = material;
    scene.addObject(square);
    auto light = std::make_shared<DirectionalLight>();
    light->direction = { 0.0f, 0.0f, 1.0f };
    light->color = { 1.0f, 1.0f, 1.0f };
    scene.addLight(light, true);
    RenderSettings settings;
    settings.shadowsEnabled = false;
    return test::drawLookingDown(scene, settings, kSize);
}

using MaterialTexelsGL = test::GLTest;

// A NaN texel drew NaN over all that the filter reached from it, an
// infinite one infinity (or NaN where it met a 0). Such texels count as 0,
// with one warning per texture that counts them: the square draws as with
// 0 there. A finite float albedo past the half range keeps the largest half
// rather than becoming an infinity that then counts as 0.
TEST_F(MaterialTexelsGL, NonFiniteTexelsDrawAsZeroWithACountedWarning)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const test::ScratchFolder folder;
    const struct {
        const char* title;
        MaterialMaker make;
        Texel texel;
        bool asHalf;
        const wchar_t* warning;
    } cases[] = {
        { "diffuse, float NaN and a value past the half range", diffuse, { nan, 1e6f, 0.5f }, false,
            L"Texture albedo_texture of material clay: 1" },
        { "diffuse, half infinities", diffuse, { infinity, -infinity, 0.5f }, true,
            L"Texture albedo_texture of material clay: 2" },
        { "emitter, float NaN and infinity", emitter, { nan, 0.5f, infinity }, false,
            L"Texture emit_texture of material screen: 2" },
        { "emitter, half infinity", emitter, { 0.5f, infinity, 0.125f }, true,
            L"Texture emit_texture of material screen: 1" },
        { "legacy, half NaN and infinity", legacyIn(folder), { nan, infinity, 0.5f }, true,
            L"Texture tex0 of material grey.btf: 2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Texel zeroed = c.texel;
        std::replace_if(
            zeroed.begin(), zeroed.end(), [](float v) { return !std::isfinite(v); }, 0.0f);
        const ov::Image<float> expected = drawLitSquare(c.make(zeroed, c.asHalf));
        EXPECT_GT(
            *std::max_element(expected.getData(), expected.getData() + expected.getElementCount()),
            0.1f);
        const lumf::test::LogCapture log;
        const ov::Image<float> picture = drawLitSquare(c.make(c.texel, c.asHalf));
        EXPECT_EQ(log.texts(base::logging::Severity::warning),
            std::vector<std::wstring> { std::wstring(c.warning)
                + L" non-finite texel values (NaN or infinite) counted as 0" });
        const float* end = picture.getData() + picture.getElementCount();
        const auto off = std::mismatch(
            picture.getData(), end, expected.getData(), [](float drawn, float wanted) {
                return std::isfinite(drawn)
                    && std::abs(drawn - wanted) <= 1e-5f * std::max(1.0f, std::abs(wanted));
            });
        EXPECT_TRUE(off.first == end) << "value " << off.first - picture.getData() << ": "
                                      << *off.first << " drawn, " << *off.second << " expected";
    }
}

} // namespace
} // namespace MIRAVEL::mview
