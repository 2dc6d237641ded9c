/*
 * Renders a cube map from a scene that draws nothing but a clear colour depending on the view
 * direction, then reads the six faces back. A face drawn in the wrong direction or stored in the
 * wrong place shows up as the wrong grey. The scene also records the pass kinds it was asked for,
 * and a progress listener and a log capture record what the renderer reports meanwhile.
 */
#include "HeadlessGL.h"
#include "LogCapture.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/Scene.h>

#include <miravel/utils/Progress.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {
namespace {

/// Paints each face a grey of its own, named by the view direction.
class FaceScene : public Scene {
public:
    // No objects are added, so the bounding box is given by hand.
    FaceScene()
    {
        m_requestedMultisamples = 0;
        m_boundingBoxMin = { -1, -1, -1 };
        m_boundingBoxMax = { 1, 1, 1 };
    }
    void drawObjects(const Camera& camera, int passKind, const GLTexture*) override
    {
        kinds.push_back(passKind);
        const auto& d = camera.viewDirection;
        // Numbers the directions +x, -x, +y, -y, +z, -z from 1 to 6, the order of OpenGL's cube
        // face targets. Each view runs along an axis, so one component is near 1 in size and the
        // 0.5 threshold is far from both cases.
        const float face = d[0] > 0.5f ? 1
            : d[0] < -0.5f             ? 2
            : d[1] > 0.5f              ? 3
            : d[1] < -0.5f             ? 4
            : d[2] > 0.5f              ? 5
                                       : 6;
        glClearColor(face / 10.0f, face / 10.0f, face / 10.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    std::vector<int> kinds;
};

// Keeps the reported fractions only; it never cancels, so all faces get drawn. The using
// declaration brings back the base overloads of setActionText that the override would otherwise
// hide.
class FaceProgressRecord final : public utils::ProgressListener {
public:
    void log(const std::wstring&) override { }
    bool wasCanceled() override { return false; }
    void setProgress(double fraction) override { values.push_back(fraction); }
    using utils::ProgressListener::setActionText;
    void setActionText(const std::wstring&) override { }
    utils::ThreadCount getThreadCount() override { return { 1, 0 }; }
    std::vector<double> values;
};

using CubeMapRendering = test::GLTest;

TEST_F(CubeMapRendering, EveryFaceIsDrawnFromTheCentreAndLogged)
{
    lumf::test::LogCapture log;
    FaceScene scene;
    RenderSettings settings;
    settings.colorMatrix = identityMatrix3f();
    OpenGLSceneRenderer renderer;
    renderer.init(settings);
    CubeMapTexture cubeMap;
    auto progress = std::make_shared<FaceProgressRecord>();
    renderer.renderCubeMap(scene, { 0, 0, 0 }, cubeMap, 8, 8, 3, progress);
    // One call per face with both kinds in a single mask, not separate opaque and transparent
    // passes.
    EXPECT_EQ(scene.kinds, std::vector<int>(6, Scene::Opaque | Scene::Transparent));
    // The faces hold the grey render colour turned back into light colour.
    const Matrix3f toLight = inverse(scene.getLightToRenderSpaceMatrix(settings));
    // For a grey input the first output channel is the grey times the sum of the matrix entries
    // that feed it, here 0, 3 and 6. Face 2 thus expects 0.3 * red.
    const float red = toLight[0] + toLight[3] + toLight[6];
    for (int face = 0; face < 6; ++face) {
        ov::Image<float> pixels;
        ASSERT_TRUE(
            cubeMap.readImage(pixels, 0, static_cast<int>(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + face));
        EXPECT_EQ(pixels.getChannels(), 3u);
        EXPECT_NEAR(pixels(4, 4, 0, 0), (face + 1) / 10.0f * red, 1e-6f) << "face " << face;
    }
    std::vector<std::wstring> expected;
    for (int face = 1; face <= 6; ++face)
        expected.push_back(L"Rendering cube map face " + std::to_wstring(face) + L"/6...");
    std::vector<std::wstring> faceLines;
    // Other messages may be logged at the same level, so only lines starting with the face text
    // are compared, in order.
    for (const std::wstring& line : log.texts(base::logging::Severity::info))
        if (line.rfind(L"Rendering cube map face ", 0) == 0)
            faceLines.push_back(line);
    EXPECT_EQ(faceLines, expected);
    ASSERT_FALSE(progress->values.empty());
    EXPECT_DOUBLE_EQ(progress->values.back(), 1.0);
    cubeMap.releaseGL();
    scene.releaseGL();
}

} // namespace
} // namespace MIRAVEL::mview
