#pragma once

#include <ViewerLibrary/View/Rendering/SceneRenderingNavigationView.h>

#include <memory>
#include <vector>

namespace Libraries::Materials::Descriptor {
class MaterialDescriptor;
using MaterialDescriptorPtr = std::shared_ptr<MaterialDescriptor>;
using MaterialDescriptorListPtr = std::shared_ptr<std::vector<MaterialDescriptorPtr>>;
} // namespace Libraries::Materials::Descriptor
namespace Libraries::ViewerLibrary::ViewModel::Rendering {
class SceneRenderingEditViewModel;
}
namespace Libraries::ViewerLibrary::View::Basics {
class GizmosRenderer;
}

namespace Libraries::ViewerLibrary::View::Rendering {

/// The 3D view the user edits the scene in: materials dragged out of a
/// material list are dropped onto the object under the mouse (highlighted
/// while the drag moves), every change of objects, materials or the
/// environment starts a preparation, and the direction indicator is drawn
/// over the one selected object. GUI thread.
class SceneRenderingEditView : public SceneRenderingNavigationView {
    Q_OBJECT

public:
    using MaterialDescriptorPtr = Libraries::Materials::Descriptor::MaterialDescriptorPtr;

    SceneRenderingEditView(
        ViewModel::Rendering::SceneRenderingEditViewModel* viewModel, QWidget* parent = nullptr);
    ~SceneRenderingEditView() override;

    /// The base's release, then the gizmos' GL objects.
    void releaseGLResources() override;
    void drawEditOverlay() override;
    /// The view-model's renderer scene, or null.
    std::shared_ptr<MIRAVEL::mview::Scene> currentScene() const;

    bool isDragHovering() const { return m_dragHovering; }
    bool isMaterialDrag() const { return m_materialDrag; }
    const std::shared_ptr<MIRAVEL::mview::SceneObject>& hoveredObject() const
    {
        return m_hoveredObject;
    }

Q_SIGNALS:
    void dropAborted();

public Q_SLOTS:
    void onEnvironmentMapUpdated();
    void onObjectsAdded();
    void onObjectsRemoved();
    void onObjectUpdated();
    void onObjectVisibilityChanged(const MIRAVEL::mview::SceneObject* object);
    void onMaterialsAdded(Libraries::Materials::Descriptor::MaterialDescriptorListPtr materials,
        bool assignedToObject, bool clearPreviousSelection);
    void onMaterialsRemoved();
    void onMaterialsUpdated();
    /// Gives the one material and its target to the view-model, which
    /// loads or reuses it and assigns it to the object.
    virtual void onMaterialDropped(Libraries::Materials::Descriptor::MaterialDescriptorPtr material,
        std::shared_ptr<MIRAVEL::mview::SceneObject> object);
    void onDirectionIndicatorChanged();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    ViewModel::Rendering::SceneRenderingEditViewModel* editViewModel() const
    {
        return m_editViewModel;
    }

private:
    /// The scene exists and is not locked.
    bool isSceneOpenForEdits() const;
    /// Bounds, radius, scene frame and light distance after objects changed.
    void followObjectChanges();

    ViewModel::Rendering::SceneRenderingEditViewModel* m_editViewModel;
    std::shared_ptr<MIRAVEL::mview::SceneObject> m_hoveredObject;
    std::unique_ptr<Basics::GizmosRenderer> m_gizmosRenderer;
    bool m_dragHovering = false;
    bool m_materialDrag = false;
};

} // namespace Libraries::ViewerLibrary::View::Rendering
