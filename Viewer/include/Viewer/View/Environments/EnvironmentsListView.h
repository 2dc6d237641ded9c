#pragma once

#include <Viewer/Control/Data/LoadStatus.h>

#include <QWidget>

#include <memory>

namespace Libraries::ViewerLibrary::ViewModel::Rendering {
class SceneRenderingEditViewModel;
}
namespace Vistrel::Viewer::ViewModel::Environments {
class EnvironmentList;
class EnvironmentListEntry;
} // namespace Vistrel::Viewer::ViewModel::Environments

namespace Vistrel::Viewer::View::Environments {

class EnvironmentListView;
class EnvironmentsListPopupMenu;
class EnvironmentsListToolBar;

/// The content of the environments side bar: the toolbar over the
/// environment list view, and the list's menu. A double click or the menu's
/// View puts the chosen environment into the scene: the point light
/// switches the scene to point-light mode, a map file is loaded as the
/// environment map. The thumbnail width is kept in the setting
/// "Environments/ThumbnailSize" (read at construction, written at
/// destruction).
///
/// The listing itself belongs to the environments view-model: its owner
/// connects the view-model's load status to `onLoadStatusChanged`, and
/// `refreshRequested` and `abortRequested` to the view-model's
/// `loadEnvironments` and `abort`. The list and the scene view-model are not
/// owned and outlive the widget. GUI thread only.
class EnvironmentsListView final : public QWidget {
    Q_OBJECT

public:
    EnvironmentsListView(ViewModel::Environments::EnvironmentList* list,
        Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel* scene);
    ~EnvironmentsListView() override;

    EnvironmentsListToolBar* getToolBar() const noexcept { return m_toolBar; }
    EnvironmentListView* getListView() const noexcept { return m_listView; }
    EnvironmentsListPopupMenu* getPopupMenu() const noexcept { return m_popupMenu.get(); }

public slots:
    /// Started enters loading (busy display after 1000 ms), Finished leaves
    /// it.
    void onLoadStatusChanged(Vistrel::Viewer::Control::Data::LoadStatusPtr loadStatus);
    /// The point light, or the entry's map file, into the scene; nothing for
    /// null.
    void applyEnvironment(
        const Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntry* entry);

signals:
    /// The list was cleared for a new listing; the owner starts it.
    void refreshRequested();
    /// The owner cancels the running listing.
    void abortRequested();

private slots:
    void updateInfoText();
    void onSelectedEnvironmentsChanged();
    void onViewActionTriggered();
    void onRefreshActionTriggered();
    void onThumbnailSizeChanged(int size, bool final);

private:
    void updateActions();
    void loadSettings();
    void saveSettings();

    ViewModel::Environments::EnvironmentList* m_list;
    Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel* m_scene;
    EnvironmentsListToolBar* m_toolBar;
    std::shared_ptr<EnvironmentsListPopupMenu> m_popupMenu;
    EnvironmentListView* m_listView;
    bool m_loading = false;
};

} // namespace Vistrel::Viewer::View::Environments
