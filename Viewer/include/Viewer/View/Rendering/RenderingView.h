#pragma once

#include <Viewer/View/Rendering/SceneMenu.h>

#include <ViewerLibrary/View/Scene/SceneRenderingMainView.h>

#include <QRect>

#include <memory>
#include <optional>
#include <vector>

namespace MIRAVEL::mview {
class SceneObject;
}
namespace Libraries::Scenes::ObjectLists {
class SceneObjectListEntry;
}
namespace Vistrel::Viewer::ViewModel::Rendering {
class RenderingViewModel;
}
namespace Vistrel::Viewer::ViewModel::Materials {
class MaterialsViewModel;
}

namespace Vistrel::Viewer::View::Rendering {

class SceneRenderingView;
class SceneToolBar;

/// The page of the interactive 3D scene: the scene toolbar over the
/// application's 3D view, the scene menu behind the toolbar's menu button,
/// the stored anti-aliasing option, the texture scale and rotation and the
/// flip and double-sided options applied to the selected objects (to every
/// object when none is selected), the selection kept in step between the
/// materials list and the scene, and a plain "Loading..." for every load.
/// The view-models are not owned and must outlive the page. GUI thread only.
class RenderingView : public Libraries::ViewerLibrary::View::Scene::SceneRenderingMainView {
    Q_OBJECT

public:
    RenderingView(ViewModel::Rendering::RenderingViewModel* renderingViewModel,
        ViewModel::Materials::MaterialsViewModel* materialsViewModel);
    ~RenderingView() override;

    SceneToolBar* sceneToolBar() const { return m_sceneToolBar; }
    SceneRenderingView* renderingSceneView() const { return m_sceneRenderingView; }
    SceneMenu& sceneMenu() { return m_sceneMenu; }

private Q_SLOTS:
    void onSceneUpdated();
    void onObjectsUpdated();
    /// One object changed: the walk over all targets runs once, after the
    /// burst of updates a drag or an edit of many objects sends.
    void onObjectUpdated();
    void onObjectsSelectionChanged();
    void onMaterialsAdded();
    void onMaterialsSelectionChanged();
    void onLoadStatusChanged(
        Libraries::ViewerLibrary::Control::Data::SceneStatusPtr loadStatus) override;
    void onMenuButtonClicked(QRect menuButtonRect);
    void onAntiAliasingOptionChanged();
    void onFlipTextureCoordinatesActionChanged();
    void onDoubleSidedOptionChanged();
    void onTextureScaleChanged();
    void onTextureRotationChanged();

private:
    using EntryList
        = std::vector<std::shared_ptr<Libraries::Scenes::ObjectLists::SceneObjectListEntry>>;

    void buildWidgets();
    /// The selected entries, or every entry when none is selected; a copy.
    EntryList targetObjects() const;
    /// Keeps each target's other option; sets the third and the protected
    /// flag to false.
    void applyObjectOptions(const EntryList& targets, std::optional<bool> flipTextureCoordinates,
        std::optional<bool> doubleSided);

    ViewModel::Rendering::RenderingViewModel* m_renderingViewModel;
    ViewModel::Materials::MaterialsViewModel* m_materialsViewModel;
    SceneToolBar* m_sceneToolBar = nullptr;
    SceneRenderingView* m_sceneRenderingView = nullptr;
    SceneMenu m_sceneMenu;
    bool m_selectionSyncInProgress = false;
    bool m_objectsUpdatePending = false;
};

} // namespace Vistrel::Viewer::View::Rendering
