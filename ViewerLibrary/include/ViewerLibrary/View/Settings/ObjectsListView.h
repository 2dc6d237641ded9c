#pragma once

#include <ViewerLibrary/Control/Data/SceneStatus.h>

#include <QPoint>
#include <QRect>
#include <QWidget>

class QMimeData;

namespace Libraries::Materials::MaterialListViews {
class MaterialListMimeData;
}
namespace Libraries::Scenes::ObjectLists {
class SceneObjectListEntry;
}
namespace Libraries::Scenes::ObjectListViews {
class SceneObjectListView;
}
namespace Libraries::ViewerLibrary::ViewModel::Rendering {
class SceneRenderingEditViewModel;
}

namespace Libraries::ViewerLibrary::View::Settings {

class ObjectsListToolBar;
class ObjectsPopupMenu;

/// The scene's objects for a settings panel: a toolbar, a thumbnail list
/// over the view-model's object list and a menu of actions on them. Object
/// files dropped on the list are loaded into the scene; materials dropped
/// on an object are given to it. The thumbnail size and the folder last
/// loaded from are kept under the view-model's settings group. The
/// view-model is not owned and outlives the view. GUI thread only.
class ObjectsListView : public QWidget {
    Q_OBJECT

public:
    explicit ObjectsListView(ViewModel::Rendering::SceneRenderingEditViewModel* viewModel);
    ~ObjectsListView() override;

    /// Materials may be dropped on objects (on by default).
    void setDropsEnabled(bool enabled) { m_dropsEnabled = enabled; }
    bool dropsEnabled() const { return m_dropsEnabled; }
    /// Material slots are among the materials that may be dropped (off by
    /// default).
    void setSlotDropsAllowed(bool allowed) { m_slotDropsAllowed = allowed; }
    bool slotDropsAllowed() const { return m_slotDropsAllowed; }

    ObjectsListToolBar* toolBar() const { return m_toolBar; }
    ObjectsPopupMenu* popupMenu() const { return m_popupMenu; }
    Libraries::Scenes::ObjectListViews::SceneObjectListView* listView() const { return m_listView; }

public slots:
    void onObjectsRearranged();
    /// Refuses the drop as soon as one of its files is not an ".obj" file;
    /// leaves `accept` alone otherwise.
    void onFilesAboutToBeDropped(const QMimeData* mimeData, bool& accept);
    void onFilesDropped(const QMimeData* mimeData, int position);
    void onSelectionChanged();
    void onObjectCountChanged();
    void onLoadStatusChanged(Libraries::ViewerLibrary::Control::Data::SceneStatusPtr loadStatus);
    void onSceneStateChanged();
    void onMenuButtonClicked(QRect menuButtonRect);
    void onCustomContextMenuRequested(QPoint position);
    void onThumbnailSizeChanged(int thumbnailSize, bool final);
    void onLoadActionTriggered();
    void onRemoveActionTriggered();
    void onRemoveAllActionTriggered();
    void onOpenInExplorerActionTriggered();
    void onSelectAllActionTriggered();
    void onClearSelectionActionTriggered();
    void onVisibilityActionTriggered();
    void onMaterialAboutToBeDropped(
        const Libraries::Materials::MaterialListViews::MaterialListMimeData* mimeData,
        const Libraries::Scenes::ObjectLists::SceneObjectListEntry* entry, bool& accept);
    void onMaterialDropped(
        const Libraries::Materials::MaterialListViews::MaterialListMimeData* mimeData,
        const Libraries::Scenes::ObjectLists::SceneObjectListEntry* entry);

private:
    void updateMenu();
    /// A scene is there and not locked.
    bool isSceneFree() const;
    /// "<settings group>/<name>".
    /// Yes or No over the top-level parent, without a title.
    bool confirm(const QString& question);

    ViewModel::Rendering::SceneRenderingEditViewModel* m_viewModel;
    ObjectsListToolBar* m_toolBar;
    ObjectsPopupMenu* m_popupMenu;
    Libraries::Scenes::ObjectListViews::SceneObjectListView* m_listView;
    bool m_dropsEnabled = true;
    bool m_slotDropsAllowed = false;
};

} // namespace Libraries::ViewerLibrary::View::Settings
