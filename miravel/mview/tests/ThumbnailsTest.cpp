#include "HeadlessGL.h"

#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/Thumbnails.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace MIRAVEL::mview {
namespace {

std::shared_ptr<TriangleMeshObject> square(float low, float high, float z)
{
    return std::make_shared<TriangleMeshObject>(
        std::vector<float> { low, low, z, high, low, z, high, high, z, low, high, z },
        std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 });
}

/// Records the viewport it is drawn with.
class ViewportScene : public Scene {
public:
    void drawObjects(const Camera& camera, int, const GLTexture*) override
    {
        width = camera.getViewportWidth();
        height = camera.getViewportHeight();
    }
    int width = 0;
    int height = 0;
};

using Thumbnails = test::GLTest;

TEST_F(Thumbnails, AnObjectThumbnailIsRenderedFourTimesLargerAndShrunk)
{
    const auto object = square(-1.0f, 1.0f, 0.0f);
    const RenderedImage thumbnail = renderObjectThumbnail(object, 128, 96, identityMatrix3f());
    EXPECT_EQ(thumbnail.image.getDimensions(), (ov::ImageDimensions { 128, 96, 1, 4 }));
    EXPECT_EQ(thumbnail.origin, lumf::ImageOrigin(EImageOriginBase::TOP_LEFT));
    ASSERT_TRUE(thumbnail.colorSpec);
    EXPECT_EQ(thumbnail.colorSpec->name, "custom");
    EXPECT_FALSE(thumbnail.value);
    EXPECT_TRUE(object->material == nullptr);

    // The reference: Lambert under the front light (the light above
    // grazes the square) where a pixel lies wholly on the square, the
    // black background where it lies wholly beside it; pixels on the
    // edge are mixed by the box filter and taken as they are.
    const float size = std::sqrt(2.0f);
    const float distance = 10.0f * size;
    const float halfHeight = distance * std::tan(0.20943952f / 2.0f);
    const float halfWidth = halfHeight * 128.0f / 96.0f;
    // The material's colour reaches the identity colour matrix through its
    // sRGB (equal-energy white) camera-to-XYZ matrix, for row vectors.
    const float diffuse[3] = { 0.63f, 0.5f, 0.48f };
    const Matrix3f toXYZ = RenderSettings().colorMatrix;
    float albedo[3] = {};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 3; ++i)
            albedo[c] += diffuse[i] * toXYZ[std::size_t(3 * i + c)];
    // The white light reaches it through the point lights' sRGB (D65)
    // camera-to-XYZ matrix.
    RenderSettings lit;
    lit.colorMatrix = identityMatrix3f();
    const Matrix3f lightToRender = Scene().getLightToRenderSpaceMatrix(lit);
    for (int c = 0; c < 3; ++c)
        albedo[c] *= lightToRender[std::size_t(c)] + lightToRender[std::size_t(3 + c)]
            + lightToRender[std::size_t(6 + c)];
    ov::Image<float> expected = thumbnail.image;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x) {
            const float left = (x / 128.0f * 2.0f - 1.0f) * halfWidth;
            const float right = ((x + 1) / 128.0f * 2.0f - 1.0f) * halfWidth;
            const float top = (1.0f - y / 96.0f * 2.0f) * halfHeight;
            const float bottom = (1.0f - (y + 1) / 96.0f * 2.0f) * halfHeight;
            const bool inside = left > -1 && right < 1 && bottom > -1 && top < 1;
            const bool outside = right < -1 || left > 1 || top < -1 || bottom > 1;
            if (!inside && !outside)
                continue;
            const float cx = (left + right) / 2, cy = (top + bottom) / 2;
            const float cosine = distance / std::sqrt(cx * cx + cy * cy + distance * distance);
            for (int c = 0; c < 3; ++c)
                expected(x, y, 0, c) = inside ? albedo[c] / 3.14159265f * 4.0f * cosine : 0.0f;
            expected(x, y, 0, 3) = inside ? 1.0f : 0.0f;
        }
    EXPECT_TRUE(test::picturesMatch("thumbnail-object", thumbnail.image, expected, 2e-3f));
}

TEST_F(Thumbnails, TheSupersampledImageIsDrawnAtTheFactor)
{
    ViewportScene scene;
    scene.setNumMultisamples(0);
    OpenGLSceneRenderer renderer;
    const RenderedImage image = renderSupersampledImage(renderer, scene, Camera(), 128, 96, 4, 4);
    EXPECT_EQ(scene.width, 512);
    EXPECT_EQ(scene.height, 384);
    EXPECT_EQ(image.image.getWidth(), 128u);
}

TEST_F(Thumbnails, AnEnvironmentThumbnailShowsTheEnvironment)
{
    // Lower half of the sphere (z < 0, seen by the camera looking down -z)
    // one colour, upper half another.
    auto picture = std::make_shared<EnvironmentPicture>();
    picture->image = utils::Texture<float>(64, 32, 1, 3);
    for (std::uint64_t y = 0; y < 32; ++y)
        for (std::uint64_t x = 0; x < 64; ++x)
            for (std::uint64_t c = 0; c < 3; ++c)
                picture->image(x, y, 0, c) = y < 16 ? 0.1f * (c + 1) : 0.2f * (c + 1);
    float brightest = -1.0f;
    // As a frame leaves it: the background must not be culled away.
    glEnable(GL_CULL_FACE);
    const RenderedImage thumbnail
        = renderEnvironmentThumbnail(picture, 32, 24, identityMatrix3f(), &brightest);
    glDisable(GL_CULL_FACE);
    EXPECT_EQ(thumbnail.image.getDimensions(), (ov::ImageDimensions { 32, 24, 1, 3 }));
    // Colours pass the environment's camera-to-XYZ matrix (its colour
    // metadata: sRGB) on their way to the identity colour matrix.
    RenderSettings settings;
    settings.environmentLighting = true;
    settings.colorMatrix = identityMatrix3f();
    Scene scene;
    scene.setEnvironmentMap(picture, L"");
    const Matrix3f toRender = scene.getLightToRenderSpaceMatrix(settings);
    const auto rendered = [&toRender](const std::array<float, 3>& color) {
        std::array<float, 3> out {};
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t j = 0; j < 3; ++j)
                out[c] += color[j] * toRender[3 * j + c];
        return out;
    };
    // Without environment lights the mean colour is the brightest.
    const auto mean = rendered({ 0.15f, 0.3f, 0.45f });
    EXPECT_NEAR(brightest, std::max({ mean[0], mean[1], mean[2] }), 1e-5f);
    // The view centre looks straight down -z, into the second colour.
    const auto second = rendered({ 0.2f, 0.4f, 0.6f });
    ov::Image<float> expected(32, 24, 1, 3);
    for (std::uint64_t i = 0; i < expected.getElementCount(); ++i)
        expected.getData()[i] = second[i % 3];
    ov::Image<float> centre(4, 4, 1, 3), expectedCentre(4, 4, 1, 3);
    for (std::uint64_t y = 0; y < 4; ++y)
        for (std::uint64_t x = 0; x < 4; ++x)
            for (std::uint64_t c = 0; c < 3; ++c) {
                centre(x, y, 0, c) = thumbnail.image(14 + x, 10 + y, 0, c);
                expectedCentre(x, y, 0, c) = expected(x, y, 0, c);
            }
    EXPECT_TRUE(test::picturesMatch("thumbnail-environment-centre", centre, expectedCentre, 1e-4f));
    test::writePicture("thumbnail-environment", thumbnail.image);
}

TEST(ThumbnailScenes, AMeshIsCentredAndTheCameraStandsBackBySize)
{
    auto object = std::make_shared<TriangleMeshObject>(
        std::vector<float> { 10, 10, 10, 12, 10, 10, 12, 14, 10, 10, 14, 10 },
        std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 });
    const ThumbnailScene thumbnail = ThumbnailScene::forObject(object, identityMatrix3f());
    const float size = std::sqrt(5.0f);
    EXPECT_NEAR(thumbnail.camera.position[2], 10.0f * size, 1e-4f);
    EXPECT_NEAR(thumbnail.camera.farDistance, 1000.0f * size, 1e-2f);
    // The caller's object keeps its geometry.
    EXPECT_EQ(object->getBoundingBox()[0], (std::array<float, 3> { 10, 10, 10 }));
    EXPECT_EQ(thumbnail.scene->getNumLightsPerType()[0], 2u);
}

} // namespace
} // namespace MIRAVEL::mview
