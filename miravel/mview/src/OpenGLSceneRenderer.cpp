/*
 * Renders a scene to a float image or into the six faces of a cube map, outside any window. Each
 * request takes the mutex, uses the context already current on the thread or makes a temporary
 * one, prepares the scene there and draws. Scope guards then undo the changes in reverse order,
 * also after an exception, so the order in which they are declared matters: whatever needs the
 * context must be declared after the guard that releases it.
 */
#include "OffscreenContext.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/GLInfo.h>
#include <miravel/mview/GLRenderBase.h>
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/OpenGLSceneRenderer.h>
#include <miravel/mview/Scene.h>

#include <miravel/utils/Logger.h>
#include <miravel/utils/Progress.h>
#include <miravel/utils/Texture.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

void log(base::logging::Severity::value_type severity, const std::string& text)
{
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), severity)
        << std::wstring(text.begin(), text.end());
}

/// Runs its function when the scope ends, also by an exception.
template <typename Function> class AtScopeEnd {
public:
    explicit AtScopeEnd(Function function)
        : m_function(std::move(function))
    {
    }
    // Destructors are noexcept by default, so an exception from the function would end the
    // program.
    ~AtScopeEnd() { m_function(); }
    // A copy would run the function a second time.
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    Function m_function;
};

/// The fixed-function switches the frame passes change, given back as the
/// caller had them: the context may be shared with other drawing code.
class SavedDrawState {
public:
    // Reads the state from OpenGL, so a context must be current here and still be current in the
    // destructor.
    SavedDrawState()
        : m_cullFace(glIsEnabled(GL_CULL_FACE))
        , m_depthTest(glIsEnabled(GL_DEPTH_TEST))
        , m_blend(glIsEnabled(GL_BLEND))
    {
        glGetBooleanv(GL_DEPTH_WRITEMASK, &m_depthMask);
    }
    ~SavedDrawState()
    {
        setEnabled(GL_CULL_FACE, m_cullFace);
        setEnabled(GL_DEPTH_TEST, m_depthTest);
        setEnabled(GL_BLEND, m_blend);
        // Depth writing is a mask and not a capability, so glEnable() and glDisable() cannot
        // restore it.
        glDepthMask(m_depthMask);
    }
    SavedDrawState(const SavedDrawState&) = delete;
    SavedDrawState& operator=(const SavedDrawState&) = delete;

private:
    static void setEnabled(GLenum capability, GLboolean enabled)
    {
        if (enabled)
            glEnable(capability);
        else
            glDisable(capability);
    }

    GLboolean m_cullFace;
    GLboolean m_depthTest;
    GLboolean m_blend;
    GLboolean m_depthMask = GL_TRUE;
};

} // namespace

OpenGLSceneRenderer::OpenGLSceneRenderer() = default;

OpenGLSceneRenderer::~OpenGLSceneRenderer()
{
    destroyContext();
}

void OpenGLSceneRenderer::init(const RenderSettings& settings)
{
    m_settings = settings;
}

std::wstring OpenGLSceneRenderer::getName() const
{
    return L"OpenGL";
}

Matrix3f OpenGLSceneRenderer::getColorMatrix() const
{
    return m_settings.colorMatrix;
}

// Returns true with a context current on this thread. m_context is set only if it was made here,
// which is how destroyContext() tells an own context from a borrowed one.
bool OpenGLSceneRenderer::makeCurrent()
{
    // glewInit() is not run for a borrowed context, so its owner must have loaded the GL entry
    // points.
    if (OffscreenContext::threadHasCurrentContext())
        return true;
    std::string failure;
    m_context = OffscreenContext::create(failure);
    if (!m_context) {
        log(base::logging::Severity::error, failure);
        return false;
    }
    // A core context has no extension string: GLEW probes the entry points
    // and leaves GL_INVALID_ENUM behind.
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    clearGLError("glewInit");
    if (status != GLEW_OK) {
        log(base::logging::Severity::error,
            std::string("Cannot init Glew!\nError: ")
                + reinterpret_cast<const char*>(glewGetErrorString(status)) + "\n");
        // Without the entry points the context is of no use; dropping it lets the next request
        // start afresh.
        destroyContext();
        return false;
    }
    log(base::logging::Severity::info, "Created GL rendering context using a hidden window");
    std::ostringstream info;
    printOpenGLInfo(info, false);
    log(base::logging::Severity::info, info.str());
    return true;
}

void OpenGLSceneRenderer::destroyContext()
{
    // A borrowed context leaves m_context null and is not touched.
    if (!m_context)
        return;
    m_context.reset();
    log(base::logging::Severity::info, "Successfully deleted GL context");
}

void OpenGLSceneRenderer::releaseOwnContext()
{
    // The context is made on the requesting thread: the next request may
    // come from another one and makes its own.
    destroyContext();
}

// Draws into a floating-point texture, reads it back and copies it to `buffer`, which needs room
// for width * height * channels floats. The copy comes last, so a request that throws before it
// leaves `buffer` unwritten.
void OpenGLSceneRenderer::renderToImage(Scene& scene, const Camera& camera, float* buffer,
    int width, int height, int channels, const std::shared_ptr<utils::ProgressListener>& progress)
{
    // Held for the whole request, because m_context belongs to one request at a time.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!makeCurrent()) {
        log(base::logging::Severity::error, "Failed to make GL context current");
        throw std::runtime_error("OpenGLSceneRenderer: Failed to make GL context current");
    }
    const AtScopeEnd releaseContext([this] { releaseOwnContext(); });
    // Declared after releaseContext and so destroyed before it: the switches are restored while
    // the context still exists.
    const SavedDrawState drawState;

    utils::Texture<float> image(static_cast<std::uint64_t>(width),
        static_cast<std::uint64_t>(height), 1, static_cast<std::uint64_t>(channels));
    GLTexture texture;
    Framebuffer framebuffer;
    const AtScopeEnd releaseTargets([&] {
        texture.releaseGL();
        framebuffer.release();
    });
    texture.setImageFloat(GL_TEXTURE_2D, image, true);
    framebuffer.create({ width, height }, GL_RGBA32F, false, false, 0, { 0 });
    // A copy, so the viewport can follow the image size while the caller's camera stays as it is.
    Camera view = camera;
    view.setViewport(width, height);
    // Makes the texture the colour target, so that what is blitted into the framebuffer can be
    // read back from the texture.
    framebuffer.attachColorTexture(texture.getId(), GL_TEXTURE_2D, 0, 0);
    framebuffer.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The scene is prepared in this context and single-sampled; the view
    // prepares it again in its own, with its own sample count, whatever
    // happens here. The caller's request comes back, not the count its last
    // preparation made of it: that would ask for fewer samples after every
    // image.
    const int samples = scene.getRequestedMultisamples();
    scene.setNumMultisamples(0);
    // The last guard declared is the first to run, so the scene frees its GL objects before the
    // targets and the context go.
    const AtScopeEnd restoreScene([&] {
        scene.releaseGL();
        scene.setNumMultisamples(samples);
    });
    {
        // The two preparations fill the first half of the progress range; drawing and reading back
        // report nothing until the final 1.0. Without a listener the scene gets null instead of
        // the proxy.
        utils::SubProgressListenerProxy prePreparation(progress.get(), 0.0, 0.25);
        scene.prePrepareGL(m_settings, progress ? &prePreparation : nullptr, true);
    }
    {
        utils::SubProgressListenerProxy preparation(progress.get(), 0.25, 0.5);
        scene.prepareGL(m_settings, progress ? &preparation : nullptr, true, true);
    }
    renderToImageInternal(scene, view, framebuffer.getId());
    texture.readImage(image, 0, GL_TEXTURE_2D);
    // OpenGL delivers the bottom row first; after the flip the top row comes first.
    image.flipVertically();
    std::copy_n(image.getData(), image.getElementCount(), buffer);
    if (progress)
        progress->setProgress(1.0);
}

// Draws the frame with a temporary GLRenderBase and copies its colours into `targetFramebuffer`.
// It needs the scene prepared in the current context and the camera's viewport set to the size of
// the target.
void OpenGLSceneRenderer::renderToImageInternal(
    Scene& scene, const Camera& camera, unsigned int targetFramebuffer)
{
    GLRenderBase base;
    const int status = base.drawGL(m_settings, &scene, camera, -1);
    // A frame that did not draw leaves the target as cleared: such an image
    // must not reach thumbnails or cube maps as a result.
    if (status != GLRenderBase::Drawn) {
        base.releaseGL();
        throw std::runtime_error(
            "OpenGLSceneRenderer: the frame failed with status " + std::to_string(status));
    }
    // Errors left over from drawing would otherwise be reported as failures of the copy.
    clearGLError("OpenGLSceneRenderer::renderToImageInternal");
    glBindFramebuffer(GL_READ_FRAMEBUFFER, base.getResultFramebuffer());
    checkGLError("Bind source frame buffer");
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targetFramebuffer);
    checkGLError("Bind target frame buffer");
    const int width = camera.getViewportWidth();
    const int height = camera.getViewportHeight();
    // Source and target rectangles are equal, so pixels are copied one to one without scaling.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    checkGLError("OpenGLSceneRenderer::renderToImageInternal() - glBlitFramebuffer");
    // GL_FRAMEBUFFER resets the read and the draw binding together.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Released after the blit, which still reads from the result framebuffer of `base`.
    base.releaseGL();
}

// Draws the scene from `centre` in the six axis directions, straight into the faces of `cubeMap`,
// then converts each face from render-space to light colours. It uses drawObjects() directly
// instead of a GLRenderBase frame.
void OpenGLSceneRenderer::renderCubeMap(Scene& scene, const std::array<float, 3>& centre,
    CubeMapTexture& cubeMap, int width, int height, int channels,
    const std::shared_ptr<utils::ProgressListener>& progress)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!makeCurrent()) {
        log(base::logging::Severity::error, "Failed to make GL context current");
        throw std::runtime_error("OpenGLSceneRenderer: Failed to make GL context current");
    }
    const AtScopeEnd releaseContext([this] { releaseOwnContext(); });
    const SavedDrawState drawState;

    cubeMap.release();
    cubeMap.createGL(1);
    {
        utils::SubProgressListenerProxy prePreparation(progress.get(), 0.0, 0.125);
        scene.prePrepareGL(m_settings, progress ? &prePreparation : nullptr, true);
    }
    {
        utils::SubProgressListenerProxy preparation(progress.get(), 0.125, 0.25);
        scene.prepareGL(m_settings, progress ? &preparation : nullptr, true, true);
    }
    // Done once before the loop, since the shadow maps do not depend on the face being drawn.
    scene.renderShadowMaps();

    Framebuffer framebuffer;
    const AtScopeEnd releaseTarget([&] { framebuffer.release(); });
    // Created without a colour target of its own: the loop attaches one cube face after another.
    // The depth buffer is shared by all six and cleared for each.
    framebuffer.create({ 0, 0 }, GL_RGBA32F, false, false, 0, {});
    framebuffer.createDepthRenderbuffer({ width, height }, false);
    utils::Texture<float> image(static_cast<std::uint64_t>(width),
        static_cast<std::uint64_t>(height), 1, static_cast<std::uint64_t>(channels));
    // Gives every face its storage before it is attached as a render target.
    for (int face = 0; face < 6; ++face)
        cubeMap.uploadFace(face, image, 0);

    // Faces hold render-space colours; the cube map holds the environment's
    // light colours.
    const Matrix3f toLight = inverse(scene.getLightToRenderSpaceMatrix(m_settings));
    Camera camera;
    camera.position = centre;
    camera.setViewport(width, height);
    const auto [low, high] = scene.getBoundingBox();
    const float diagonal = std::sqrt((high[0] - low[0]) * (high[0] - low[0])
        + (high[1] - low[1]) * (high[1] - low[1]) + (high[2] - low[2]) * (high[2] - low[2]));
    // From a centre inside the bounding box nothing in it is farther away than its diagonal. A
    // diagonal of 50 gives a near distance of 0.05.
    camera.farDistance = diagonal;
    camera.nearDistance = diagonal / 1000.0f;
    // Half of pi, a right angle: six square views of 90 degrees cover all directions without gap
    // or overlap.
    camera.horizontalFov = 1.5707964f;
    camera.verticalFov = 1.5707964f;
    // The order follows the OpenGL face targets (+X, -X, +Y, -Y, +Z, -Z), because the face number
    // is added to GL_TEXTURE_CUBE_MAP_POSITIVE_X below. The Y faces need an up vector along Z, as
    // one along Y would be parallel to their view direction.
    static const std::array<std::array<float, 3>, 6> directions { { { 1, 0, 0 }, { -1, 0, 0 },
        { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } } };
    static const std::array<std::array<float, 3>, 6> ups { { { 0, -1, 0 }, { 0, -1, 0 },
        { 0, 0, 1 }, { 0, 0, -1 }, { 0, -1, 0 }, { 0, -1, 0 } } };

    utils::SubProgressListenerProxy faces(progress.get(), 0.25, 1.0);
    for (int face = 0; face < 6; ++face) {
        log(base::logging::Severity::info,
            "Rendering cube map face " + std::to_string(face + 1) + "/6...");
        const auto& d = directions[static_cast<std::size_t>(face)];
        const auto& u = ups[static_cast<std::size_t>(face)];
        camera.viewDirection = d;
        camera.upVector = u;
        // The cross product of view direction and up vector. For face 0, (1, 0, 0) and (0, -1, 0)
        // give (0, 0, -1).
        std::array<float, 3> right { d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2],
            d[0] * u[1] - d[1] * u[0] };
        const float length
            = std::sqrt(right[0] * right[0] + right[1] * right[1] + right[2] * right[2]);
        if (length != 0.0f)
            for (float& component : right)
                component /= length;
        camera.rightVector = right;

        framebuffer.attachColorTexture(
            cubeMap.getId(), GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0, 0);
        framebuffer.bind(GL_FRAMEBUFFER);
        glViewport(0, 0, width, height);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.drawObjects(camera, Scene::Opaque | Scene::Transparent, nullptr);
        glFlush();
        // Unbound before the face is read back and uploaded again.
        framebuffer.unbind();

        if (cubeMap.readImage(image, 0, static_cast<int>(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + face)) {
            // Images with fewer than three channels have no RGB triple to convert and go back
            // unchanged; a fourth channel is left alone.
            if (image.getChannels() > 2) {
                const std::uint64_t pixels = image.getWidth() * image.getHeight();
                const std::uint64_t stride = image.getChannels();
                float* data = image.getData();
                for (std::uint64_t p = 0; p < pixels; ++p) {
                    float* pixel = data + p * stride;
                    // Copied first because the loop overwrites the pixel while all three inputs
                    // are still needed.
                    const float r = pixel[0], g = pixel[1], b = pixel[2];
                    // The matrix is read column by column: elements 0 to 2 are what a pixel (1, 0,
                    // 0) turns into.
                    for (int c = 0; c < 3; ++c)
                        pixel[c] = r * toLight[static_cast<std::size_t>(c)]
                            + g * toLight[static_cast<std::size_t>(3 + c)]
                            + b * toLight[static_cast<std::size_t>(6 + c)];
                }
            }
            cubeMap.uploadFace(face, image, 0);
        }
        // The proxy maps this to the last three quarters of the range: after the first face the
        // listener stands at 0.25 + 0.75 / 6 = 0.375.
        if (progress)
            faces.setProgress(std::min(face + 1, 6) / 6.0);
    }
}

} // namespace MIRAVEL::mview
