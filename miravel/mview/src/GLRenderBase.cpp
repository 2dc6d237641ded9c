/*
 * Renders a scene into off-screen stages and tone-maps the result onto a target framebuffer.
 * drawGL() calls preDrawGL(), which rebuilds the stages through createFBO() when size or sample
 * count changes, then fills the opaque stage. If the scene needs a transparency pass, the
 * transparent stage is filled against a copy of the opaque depth and the resolve stage combines
 * both. m_transparencyPassUsed records which way the frame went, and resultStage() and
 * getResultFramebuffer() pick the stage from it.
 */
#include <miravel/mview/Camera.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/GLRenderBase.h>
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/Scene.h>

#include <miravel/utils/Logger.h>

#include <GL/glew.h>

#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

enum StageIndex : std::size_t { kOpaque = 0, kTransparent = 1, kResolve = 2 };

void logRenderMessage(base::logging::Severity::value_type severity, const std::string& text)
{
    // Widens byte by byte, which is right for ASCII text only.
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), severity)
        << std::wstring(text.begin(), text.end());
}

/// A view of the opaque depth for the transparent pass: never deletes it.
struct AdoptedTexture {
    GLTexture texture;
    AdoptedTexture(unsigned int name, unsigned int target) { texture.adopt(name, target); }
    // This body runs before the member's own destructor, so texture has already adopted name 0
    // when it is destroyed.
    ~AdoptedTexture() { texture.adopt(0, texture.getTarget()); }
};

} // namespace

GLRenderBase::~GLRenderBase() = default;

Framebuffer& GLRenderBase::resultStage()
{
    return m_stages[m_transparencyPassUsed == 1 ? kResolve : kOpaque];
}

unsigned int GLRenderBase::getResultFramebuffer() const
{
    return m_stages[m_transparencyPassUsed == 1 ? kResolve : kOpaque].getId();
}

// A negative targetFramebuffer renders the stages without tone mapping; the picture can then be
// reached through getResultFramebuffer(). Standard exceptions thrown while rendering are logged
// and returned as Failed.
int GLRenderBase::drawGL(
    const RenderSettings& settings, Scene* scene, const Camera& camera, int targetFramebuffer)
{
    if (!scene)
        return NoScene;
    if (scene->getEffectiveMultisamples() < 0) {
        logRenderMessage(base::logging::Severity::error,
            "Multisampling is not configured correctly, scene can not be rendered!");
        return MultisamplingNotConfigured;
    }
    m_settings = settings;
    const GLuint target = static_cast<GLuint>(targetFramebuffer);
    int status = Drawn;
    try {
        preDrawGL(*scene, camera);
        if (targetFramebuffer >= 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, target);
            glDepthMask(GL_FALSE);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            Framebuffer& result = resultStage();
            m_toneMapPass.render(
                result.getColorTexture(0), result.getSamples(), m_settings.colorMatrix, true);
            m_toneMapPass.drawQuad();
            m_toneMapPass.finish();
            scene->drawSelection(camera);
        }
    } catch (const std::exception& error) {
        logRenderMessage(base::logging::Severity::error,
            std::string("An exception occured during rendering: ") + error.what());
        status = Failed;
    }
    // These lines run after success and failure alike, because an exception can leave a stage
    // bound or blending switched on.
    if (targetFramebuffer >= 0)
        glBindFramebuffer(GL_FRAMEBUFFER, target);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    return status;
}

void GLRenderBase::preDrawGL(Scene& scene, const Camera& camera)
{
    const bool transparency = scene.needsTransparencyPass();
    m_transparencyPassUsed = transparency ? 1 : 0;
    const bool ordered = transparency && scene.usesOrderedColoredTransparency();
    scene.renderShadowMaps();
    // This also catches errors left pending by earlier GL code, since the flag stays set until
    // read.
    checkGLError("preDrawGL()");

    const int samples = scene.getEffectiveMultisamples();
    if (camera.getViewportWidth() != m_width || camera.getViewportHeight() != m_height
        || samples != m_samples) {
        releaseFBOs();
        createFBO(camera.getViewportWidth(), camera.getViewportHeight(), samples);
    }
    // Must follow createFBO(), which sets m_width and m_height.
    glViewport(0, 0, m_width, m_height);

    Framebuffer& opaque = m_stages[kOpaque];
    Framebuffer& transparent = m_stages[kTransparent];
    Framebuffer& resolve = m_stages[kResolve];
    opaque.bind(GL_FRAMEBUFFER);
    glClear(GL_DEPTH_BUFFER_BIT);
    scene.drawBackground(camera);
    scene.drawObjects(camera, Scene::Opaque, nullptr);
    // Without the extra pass, transparent objects go straight over the opaque ones in the same
    // stage, with no resolve.
    if (!transparency) {
        scene.drawObjects(camera, Scene::Transparent, nullptr);
        opaque.unbind();
        return;
    }

    // This has to come before the depth copy below, so that both the copy and the depth texture
    // handed to the transparent pass contain it.
    if (!ordered)
        scene.drawObjects(camera, Scene::TransparentDepth, nullptr);
    opaque.unbind();

    clearGLError("GLRenderBase::preDrawGL");
    glBindFramebuffer(GL_READ_FRAMEBUFFER, opaque.getId());
    checkGLError("Bind source frame buffer");
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, transparent.getId());
    checkGLError("Bind target frame buffer");
    // Depth can be blitted only with GL_NEAREST, and between multisampled buffers only with equal
    // sizes and sample counts; createFBO() gives both stages the same.
    glBlitFramebuffer(
        0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    checkGLError("Copy depth texture from first (opaque) to second (transparent) stage");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    const float alpha = ordered ? 1.0f : 0.0f;
    transparent.clearColorBuffer(0, 0.0f, 0.0f, 0.0f, alpha);
    transparent.clearColorBuffer(1, 1.0f, 1.0f, 1.0f, alpha);
    transparent.bind(GL_FRAMEBUFFER);
    glEnable(GL_BLEND);
    if (ordered) {
        // This blending suits fragments arriving front to back: target 0 keeps the remaining
        // transmittance in alpha, starting at 1. After two fragments with source alpha 0.5 it is
        // 0.25, so the third adds a quarter of its colour. Target 1 multiplies its content by each
        // source colour.
        glBlendFuncSeparatei(0, GL_DST_ALPHA, GL_ONE, GL_ZERO, GL_SRC_ALPHA);
        glBlendFuncSeparatei(1, GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_SRC_ALPHA);
        scene.drawObjects(camera, Scene::Transparent, nullptr);
    } else {
        // Sums and products give the same result in any order, so fragments need no sorting.
        // Target 0 adds up from 0; the colour of target 1 starts at 1 and shrinks by 1 minus
        // source, so 0.25 and 0.5 leave 0.375.
        glBlendFuncSeparatei(0, GL_ONE, GL_ONE, GL_ONE, GL_ONE);
        glBlendFuncSeparatei(1, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, GL_ONE, GL_ONE);
        // The opaque texture can be sampled here because depth testing uses the transparent
        // stage's own copy, not this one.
        AdoptedTexture depth(opaque.getDepthTexture(), opaque.getTextureTarget());
        scene.drawObjects(camera, Scene::Transparent, &depth.texture);
    }
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    transparent.unbind();

    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    resolve.clearColorBuffer(0, 0.0f, 0.0f, 0.0f, 1.0f);
    resolve.bind(GL_FRAMEBUFFER);
    OITResolveTextures inputs;
    inputs.backgroundColor = opaque.getColorTexture(0);
    inputs.backgroundModulation = transparent.getColorTexture(1);
    inputs.accumulatedTransparency = transparent.getColorTexture(0);
    m_resolveStage.setDebugShaderFiles(m_settings.debugShaderFiles);
    // Ordered with plane correction gives 12, unordered without it gives 2.
    const int flags = (ordered ? 8 : 2) + (m_settings.correctTransparencyOverPlane ? 4 : 0);
    m_resolveStage.activate(inputs, m_samples, flags);
    m_resolveStage.drawQuad();
    m_resolveStage.deactivate();
    resolve.unbind();
}

void GLRenderBase::createFBO(int width, int height, int samples)
{
    if (samples < 0) {
        logRenderMessage(base::logging::Severity::warning,
            "Invalid number of multisamples (" + std::to_string(samples)
                + ") encountered in GLRenderBase::createFBO()! Disabling multisampling as "
                  "workaround.");
        samples = 0;
    }
    logRenderMessage(
        base::logging::Severity::debug, "Create FBOs with " + std::to_string(samples) + " samples");
    try {
        clearGLError("GLRenderBase::createFBO");
        // Size and samples are kept only once the stages exist, so that a
        // frame after a failure tries again instead of finding them released.
        m_width = 0;
        m_height = 0;
        m_samples = -1;
        const Framebuffer::Size size { width, height };
        Framebuffer& opaque = m_stages[kOpaque];
        opaque.create({ 0, 0 }, GL_RGBA32F, false, true, samples, {});
        opaque.createColorTexture(size, GL_RGBA32F, samples);
        opaque.createDepthTexture(size, false, samples);
        Framebuffer& transparent = m_stages[kTransparent];
        transparent.create({ 0, 0 }, GL_RGBA32F, false, true, samples, {});
        transparent.createColorTextures({ 0, 1 }, size, { GL_RGBA16F, GL_RGBA16F }, samples);
        transparent.createDepthTexture(size, false, samples);
        // The resolve target has no multisampling: the resolve pass is told m_samples for its
        // inputs and writes one value per pixel.
        m_stages[kResolve].create(size, GL_RGBA32F, false, false, 0, { 0 });
        for (Framebuffer& stage : m_stages) {
            if (!stage.isComplete()) {
                logRenderMessage(base::logging::Severity::error,
                    "Framebuffer incomplete: " + stage.getStatusText());
                throw std::runtime_error("Framebuffer attachement incomplete");
            }
        }
        m_width = width;
        m_height = height;
        m_samples = samples;
    } catch (...) {
        releaseFBOs();
        throw;
    }
}

void GLRenderBase::releaseFBOs()
{
    for (Framebuffer& stage : m_stages)
        stage.release();
}

void GLRenderBase::releaseGL()
{
    m_toneMapPass.releaseGL();
    m_resolveStage.releaseGL();
}

} // namespace MIRAVEL::mview
