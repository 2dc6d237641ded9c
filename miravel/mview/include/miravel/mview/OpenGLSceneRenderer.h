#pragma once

#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/SceneRenderer.h>

#include <memory>
#include <mutex>

namespace MIRAVEL::mview {

class OffscreenContext;

/// Renders a scene through the frame (without tone mapping) into host
/// memory on the calling thread. A thread with a current context renders
/// in it; otherwise the renderer makes an OpenGL context of its own on an
/// offscreen surface (sharing nothing with the views'), prepares the scene
/// in it, releases the scene's GL objects and the context at the end of the
/// request. One request at a time per renderer (a mutex). Needs the Qt GUI
/// application. Throws std::runtime_error when no context can be made
/// current or the frame does not draw.
class OpenGLSceneRenderer final : public SceneRenderer {
public:
    OpenGLSceneRenderer();
    ~OpenGLSceneRenderer() override;
    OpenGLSceneRenderer(const OpenGLSceneRenderer&) = delete;
    OpenGLSceneRenderer& operator=(const OpenGLSceneRenderer&) = delete;

    /// Copies the settings the scene is prepared and drawn with.
    void init(const RenderSettings& settings);

    void renderCubeMap(Scene& scene, const std::array<float, 3>& centre, CubeMapTexture& cubeMap,
        int width, int height, int channels,
        const std::shared_ptr<utils::ProgressListener>& progress) override;
    void renderToImage(Scene& scene, const Camera& camera, float* buffer, int width, int height,
        int channels, const std::shared_ptr<utils::ProgressListener>& progress) override;
    /// "OpenGL".
    std::wstring getName() const override;
    Matrix3f getColorMatrix() const override;

    /// True when a context is current on the thread afterwards (the thread's
    /// own, or the renderer's, made on first need).
    bool makeCurrent();
    /// Releases the renderer's own context, if it has one.
    void destroyContext();

private:
    void renderToImageInternal(Scene& scene, const Camera& camera, unsigned int targetFramebuffer);
    void releaseOwnContext();

    std::unique_ptr<OffscreenContext> m_context;
    std::mutex m_mutex;
    RenderSettings m_settings;
};

} // namespace MIRAVEL::mview
