#pragma once

#include <Viewer/View/Lists/ThumbnailListView.h>

#include <memory>

namespace Libraries::Materials::MaterialListViews {
class MaterialListView;
}
namespace Vistrel::Viewer::ViewModel::Materials {
class MaterialsViewModel;
}
namespace Vistrel::Viewer::View::Lists {
class SceneActions;
}

namespace Vistrel::Viewer::View::Materials {

class MaterialsListPopupMenu;
class MaterialsListToolBar;

/// The materials side bar's thumbnail list with its toolbar and menu: View
/// brings a single material into the scene, Open lists a catalog, a
/// multi-layered file or a folder, and a double click tries both. Neither
/// view-model is owned; both outlive the view.
class MaterialsListView final : public Lists::ThumbnailListView {
    Q_OBJECT

public:
    MaterialsListView(ViewModel::Materials::MaterialsViewModel* materialsViewModel,
        Lists::SceneActions* sceneActions);
    ~MaterialsListView() override;

    Libraries::Materials::MaterialListViews::MaterialListView* listWidget() const
    {
        return m_listWidget;
    }

protected:
    void showMenu(QPoint globalPos, bool contextMenu) override;
    void updateMenuActions() override;

private:
    void viewSelectedMaterial();
    void openSelectedMaterial();
    void refresh();
    void updateCount();

    ViewModel::Materials::MaterialsViewModel* m_materialsViewModel;
    Lists::SceneActions* m_sceneActions;
    MaterialsListToolBar* m_materialsToolBar;
    std::shared_ptr<MaterialsListPopupMenu> m_popupMenu;
    Libraries::Materials::MaterialListViews::MaterialListView* m_listWidget;
};

} // namespace Vistrel::Viewer::View::Materials
