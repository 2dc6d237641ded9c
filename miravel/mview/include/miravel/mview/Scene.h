#pragma once

#include <mutex>

namespace MIRAVEL::utils {
class ProgressListener;
}

namespace MIRAVEL::mview {

class Camera;
class GLTexture;
struct RenderSettings;

/// The scene a frame draws. So far what the frame calls: the multisample
/// count, the render lists' transparency, the background and the passes
/// over the render lists; subclasses draw their objects. The scene's mutex
/// guards each call of its own.
class Scene {
public:
    /// Pass kinds of drawObjects.
    enum PassKind : int { Opaque = 1, Transparent = 2, TransparentDepth = 4 };

    Scene() = default;
    virtual ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// Negative: multisampling not configured (a scene never prepared).
    int getNumMultisamples() const;
    /// Stores the count; a change marks the scene for re-preparation.
    void setNumMultisamples(int samples);
    bool needsPreparation() const;

    /// True when the render lists hold transparent entries.
    bool needsTransparencyPass() const;
    bool usesOrderedColoredTransparency() const;

    /// Pre-prepares environment, lights, objects and materials; throws on
    /// failure. `progress` may be null.
    virtual void prePrepareGL(
        const RenderSettings& settings, utils::ProgressListener* progress, bool preparationThread);
    /// Builds the scene's GL objects in the current context; throws on
    /// failure. Clears the need for preparation.
    virtual void prepareGL(const RenderSettings& settings, utils::ProgressListener* progress,
        bool preparationThread, bool force);
    /// Deletes the scene's GL objects; the scene needs preparation again.
    void releaseGL();

    /// Rebuilds the opaque and transparent render lists.
    virtual void updateRenderLists();
    /// Covers every pixel of the bound target: black without an environment.
    void drawBackground(const Camera& camera);
    /// Draws the entries of `passKind` (bits of PassKind); `texture` is
    /// handed to the materials (the opaque depth in the unordered
    /// transparent pass).
    virtual void drawObjects(const Camera& camera, int passKind, const GLTexture* texture);
    /// Outlines the selected entries.
    virtual void drawSelection(const Camera& camera);

protected:
    mutable std::recursive_mutex m_mutex;
    int m_numMultisamples = -1;
    bool m_needsPreparation = true;
    bool m_hasTransparentEntries = false;
    bool m_orderedColoredTransparency = false;
};

} // namespace MIRAVEL::mview
