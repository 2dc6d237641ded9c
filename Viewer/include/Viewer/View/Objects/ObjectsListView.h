#pragma once

#include <Viewer/View/Lists/ThumbnailListView.h>

#include <memory>

namespace Libraries::Scenes::ObjectListViews {
class SceneObjectListView;
}
namespace Libraries::Scenes::ObjectLists {
class SceneObjectListEntry;
}
namespace Vistrel::Viewer::ViewModel::Objects {
class ObjectsViewModel;
}
namespace Vistrel::Viewer::View::Lists {
class SceneActions;
}

namespace Vistrel::Viewer::View::Objects {

class ObjectsListPopupMenu;
class ObjectsListToolBar;

/// The objects side bar's thumbnail list with its toolbar and menu: View
/// or a double click loads the object file into the scene. Neither
/// view-model is owned; both outlive the view.
class ObjectsListView final : public Lists::ThumbnailListView {
    Q_OBJECT

public:
    ObjectsListView(
        ViewModel::Objects::ObjectsViewModel* objectsViewModel, Lists::SceneActions* sceneActions);
    ~ObjectsListView() override;

    Libraries::Scenes::ObjectListViews::SceneObjectListView* listWidget() const
    {
        return m_listWidget;
    }

protected:
    void showMenu(QPoint globalPos, bool contextMenu) override;
    void updateMenuActions() override;

private:
    void viewSelectedObject();
    void loadObject(const Libraries::Scenes::ObjectLists::SceneObjectListEntry* entry);
    void refresh();
    void updateCount();

    ViewModel::Objects::ObjectsViewModel* m_objectsViewModel;
    Lists::SceneActions* m_sceneActions;
    std::shared_ptr<ObjectsListPopupMenu> m_popupMenu;
    Libraries::Scenes::ObjectListViews::SceneObjectListView* m_listWidget;
};

} // namespace Vistrel::Viewer::View::Objects
