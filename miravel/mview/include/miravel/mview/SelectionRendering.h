#pragma once

#include <miravel/mview/SimpleShaderProgram.h>

#include <memory>

namespace MIRAVEL::mview {

class Camera;
class Material;
class Scene;
class SceneObject;
class SilhouetteAdjacencyMaterial;

/// Highlights the selected objects after tone mapping; the scene's
/// selection pass calls, per selected object, prepareObject, markObject,
/// beginOutline, drawOutline and endOutline between beginSelection and
/// endSelection. Holds the solid yellow program "SimpleSolidShader".
/// GL thread; destroyed with the scene's context current.
class SelectionRendering {
public:
    SelectionRendering();
    virtual ~SelectionRendering();
    SelectionRendering(const SelectionRendering&) = delete;
    SelectionRendering& operator=(const SelectionRendering&) = delete;

    virtual void beginSelection() { }
    virtual void endSelection() { }
    virtual void prepareObject() { }
    virtual void markObject(SceneObject& object, Scene& scene, const Camera& camera);
    virtual void beginOutline() = 0;
    virtual void drawOutline(SceneObject& object, Scene& scene, const Camera& camera) = 0;
    virtual void endOutline() = 0;
    virtual Material* getOutlineMaterial() { return nullptr; }

    /// Draws the object as plain triangles with the solid program; errors
    /// are logged and swallowed.
    void drawSelected(SceneObject& object, Scene& scene, const Camera& camera);

protected:
    SimpleShaderProgram m_solidProgram { "SimpleSolidShader" };
};

/// The selected object again as a yellow wireframe.
class WireframeSelectionRendering final : public SelectionRendering {
public:
    void beginOutline() override;
    void drawOutline(SceneObject& object, Scene& scene, const Camera& camera) override;
    void endOutline() override;
};

/// The object marked in the stencil buffer, its silhouette edges drawn
/// outside the mark: an outline around it.
class SilhouetteAdjacencySelectionRendering final : public SelectionRendering {
public:
    SilhouetteAdjacencySelectionRendering();
    ~SilhouetteAdjacencySelectionRendering() override;

    void beginSelection() override;
    void endSelection() override;
    void markObject(SceneObject& object, Scene& scene, const Camera& camera) override;
    void beginOutline() override;
    void drawOutline(SceneObject& object, Scene& scene, const Camera& camera) override;
    void endOutline() override;
    Material* getOutlineMaterial() override;

private:
    unsigned int m_stencilMask = 1;
    int m_stencilReference = 1;
    std::unique_ptr<SilhouetteAdjacencyMaterial> m_material;
};

} // namespace MIRAVEL::mview
