#include "HeadlessGL.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/Scene.h>

#include <miravel/utils/Progress.h>

#include <GL/glew.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace MIRAVEL::mview {
namespace {

/// Paints the top half of the viewport red in the opaque pass; counts
/// how many draws run at once; can fail its draw.
class HalfRedScene : public Scene {
public:
    explicit HalfRedScene(int samples) { m_requestedMultisamples = samples; }

    void prepareGL(const RenderSettings& settings, utils::ProgressListener* progress,
        bool preparationThread, bool force) override
    {
        Scene::prepareGL(settings, progress, preparationThread, force);
        preparedSamples = getEffectiveMultisamples();
    }
    void drawObjects(const Camera& camera, int passKind, const GLTexture*) override
    {
        if (passKind != Opaque)
            return;
        const int running = ++m_running;
        maximumRunning = std::max(maximumRunning.load(), running);
        if (failDraw) {
            --m_running;
            throw std::runtime_error("draw failed");
        }
        // Long enough for a second request to arrive while this one draws.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int width = camera.getViewportWidth();
        const int height = camera.getViewportHeight();
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, height / 2, width, height - height / 2);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        --m_running;
    }

    bool failDraw = false;
    int preparedSamples = -1;
    std::atomic<int> maximumRunning { 0 };

private:
    std::atomic<int> m_running { 0 };
};

class ProgressRecord final : public utils::ProgressListener {
public:
    void log(const std::wstring&) override { }
    bool wasCanceled() override { return false; }
    void setProgress(double fraction) override { values.push_back(fraction); }
    using utils::ProgressListener::setActionText;
    void setActionText(const std::wstring&) override { }
    utils::ThreadCount getThreadCount() override { return { 1, 0 }; }
    std::vector<double> values;
};

void expectHalfRed(const std::vector<float>& pixels, int width, int height)
{
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        const bool red = y < height / 2;
        const float* pixel = &pixels[static_cast<std::size_t>((y * width + width / 2) * 4)];
        EXPECT_EQ(pixel[0], red ? 1.0f : 0.0f) << "row " << y;
        EXPECT_EQ(pixel[1], 0.0f) << "row " << y;
    }
}

using OffscreenRendering = test::GLTest;

TEST_F(OffscreenRendering, AnImageOfTheCurrentContextTopRowFirst)
{
    HalfRedScene scene(8);
    OpenGLSceneRenderer renderer;
    auto progress = std::make_shared<ProgressRecord>();
    std::vector<float> pixels(64 * 32 * 4, -1.0f);
    renderer.renderToImage(scene, Camera(), pixels.data(), 64, 32, 4, progress);
    expectHalfRed(pixels, 64, 32);
    EXPECT_EQ(pixels.size(), 8192u);
    // Rendered single-sampled, the caller's count given back; the scene
    // is left for its view to prepare again.
    EXPECT_EQ(scene.preparedSamples, 0);
    EXPECT_EQ(scene.getRequestedMultisamples(), 8);
    EXPECT_TRUE(scene.needsPreparation());
    ASSERT_FALSE(progress->values.empty());
    EXPECT_EQ(progress->values.back(), 1.0);
}

/// Draws as the scene's passes do: culling, depth test and blending on,
/// depth writes off.
class StateChangingScene : public Scene {
public:
    void drawObjects(const Camera&, int, const GLTexture*) override
    {
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
    }
};

// The switches used to stay as the passes left them, so full-screen passes
// drawn later in the same context culled or blended their quads away.
TEST_F(OffscreenRendering, TheCallersCullingDepthAndBlendSwitchesComeBack)
{
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    StateChangingScene scene;
    OpenGLSceneRenderer renderer;
    std::vector<float> pixels(8 * 8 * 4);
    renderer.renderToImage(scene, Camera(), pixels.data(), 8, 8, 4, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_TRUE(depthMask);

    // Without a progress listener too: the cube map's faces used to report
    // to a null one.
    glEnable(GL_BLEND);
    CubeMapTexture cubeMap;
    renderer.renderCubeMap(scene, { 0.0f, 0.0f, 0.0f }, cubeMap, 4, 4, 3, nullptr);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_BLEND);
    cubeMap.release();
}

// A frame that failed used to come back as a cleared image.
TEST_F(OffscreenRendering, AFailedDrawFailsTheRequest)
{
    HalfRedScene scene(2);
    scene.failDraw = true;
    OpenGLSceneRenderer renderer;
    std::vector<float> pixels(16 * 8 * 4, -1.0f);
    try {
        renderer.renderToImage(scene, Camera(), pixels.data(), 16, 8, 4, nullptr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("status 3"), std::string::npos) << error.what();
    }
    EXPECT_EQ(scene.getRequestedMultisamples(), 2);
    EXPECT_EQ(pixels[0], -1.0f);
}

TEST_F(OffscreenRendering, WorkerThreadsGetContextsOfTheirOwnOneRequestAtATime)
{
    HalfRedScene scene(0);
    OpenGLSceneRenderer renderer;
    std::vector<std::vector<float>> images(2, std::vector<float>(32 * 16 * 4, -1.0f));
    std::vector<std::string> failures(2);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            try {
                renderer.renderToImage(scene, Camera(), images[i].data(), 32, 16, 4, nullptr);
            } catch (const std::exception& error) {
                failures[i] = error.what();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(failures[i], "") << i;
        expectHalfRed(images[i], 32, 16);
    }
    EXPECT_EQ(scene.maximumRunning.load(), 1);
}

TEST(OffscreenRenderers, NameAndColourMatrix)
{
    OpenGLSceneRenderer renderer;
    EXPECT_EQ(renderer.getName(), L"OpenGL");
    RenderSettings settings;
    settings.colorMatrix = identityMatrix3f();
    renderer.init(settings);
    EXPECT_EQ(renderer.getColorMatrix(), identityMatrix3f());
}

} // namespace
} // namespace MIRAVEL::mview
