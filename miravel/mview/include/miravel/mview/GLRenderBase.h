#pragma once

#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/OITResolveStage.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/ToneMapPass.h>

#include <array>

namespace MIRAVEL::mview {

class Camera;
class Scene;

/// The frame of one view: draws the scene into three stage framebuffers
/// (opaque, transparent, resolve), composites transparency, tone-maps the
/// HDR result into the caller's framebuffer and draws the selection. The
/// stages are rebuilt when the viewport or the scene's sample count
/// changes. Holds no context: runs on, and is destroyed on, the thread whose
/// context is current. No lock of its own.
class GLRenderBase {
public:
    /// Status codes of drawGL.
    enum Status : int { Drawn = 0, NoScene = 1, MultisamplingNotConfigured = 2, Failed = 3 };

    GLRenderBase() = default;
    ~GLRenderBase();
    GLRenderBase(const GLRenderBase&) = delete;
    GLRenderBase& operator=(const GLRenderBase&) = delete;

    /// One frame into `targetFramebuffer` (negative: none, the HDR result
    /// stays in the result stage). A std::exception while drawing is logged
    /// and gives Failed, with blending off, culling, depth test and depth
    /// writes on.
    int drawGL(
        const RenderSettings& settings, Scene* scene, const Camera& camera, int targetFramebuffer);
    /// Every pass up to the HDR result.
    void preDrawGL(Scene& scene, const Camera& camera);
    /// (Re)creates the three stages; throws "Framebuffer attachement
    /// incomplete" (after releasing them) when one is incomplete.
    void createFBO(int width, int height, int samples);
    void releaseFBOs();
    /// The framebuffer holding the last frame's HDR result.
    unsigned int getResultFramebuffer() const;
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    /// Drops the GL objects of the two passes; the stages keep theirs.
    void releaseGL();

    ToneMapPass& getToneMapPass() { return m_toneMapPass; }
    OITResolveStage& getResolveStage() { return m_resolveStage; }
    const Framebuffer& getStage(std::size_t index) const { return m_stages[index]; }
    int getSampleCount() const { return m_samples; }

private:
    Framebuffer& resultStage();

    RenderSettings m_settings;
    ToneMapPass m_toneMapPass;
    OITResolveStage m_resolveStage;
    int m_transparencyPassUsed = 0;
    std::array<Framebuffer, 3> m_stages;
    int m_samples = -1;
    int m_width = 0;
    int m_height = 0;
};

} // namespace MIRAVEL::mview
