#pragma once

#include <Libraries/View/Base/GridPage.h>

#include <QTimer>

#include <filesystem>

class QLineEdit;
class QSplitter;

namespace Libraries::Materials::PropertyTreeView {
class LumfPropertyTreeView;
}
namespace Libraries::View::Widgets {
class ElideTextField;
class IncompressiblePushButton;
} // namespace Libraries::View::Widgets
namespace Vistrel::Viewer::ViewModel::Materials {
class MaterialsViewModel;
}
namespace Vistrel::Viewer::View::Lists {
class SceneActions;
}

namespace Vistrel::Viewer::View::Materials {

class MaterialsListView;

/// The "Materials" side bar: the folder whose material files are listed
/// (typed, applied a second after the last keystroke, or browsed), the list,
/// and the name and properties of the current material, which is the one
/// selected in the list or else the one the single selected scene object
/// wears. The folder is kept under "Materials/Path". Neither view-model is
/// owned; both outlive the page.
class MaterialsView final : public Libraries::View::Base::GridPage {
    Q_OBJECT

public:
    MaterialsView(ViewModel::Materials::MaterialsViewModel* materialsViewModel,
        Lists::SceneActions* sceneActions);
    ~MaterialsView() override;

    /// Lists the folder of the field, once, after construction.
    void applyInitialPath();

    MaterialsListView* listView() const { return m_materialsListView; }

private slots:
    void onCurrentPathChanged(std::filesystem::path currentPath);
    void onSelectionChanged();
    void onSelectionChangedDelayed();
    void onPathEditingFinished();
    void onPathEdited();
    void onPathTimerTimeout();
    void onMaterialsPathBrowseButtonClicked();
    void onPropertiesButtonClicked();

private:
    void applyTypedPath();
    /// Lists the folder a text names; a text that shows a name that is not
    /// UTF-8 (U+FFFD) names none, and an error says so.
    void listFolderOf(const QString& text);
    void postSelectionUpdate();

    ViewModel::Materials::MaterialsViewModel* m_materialsViewModel;
    Lists::SceneActions* m_sceneActions;
    QLineEdit* m_pathField;
    Libraries::View::Widgets::IncompressiblePushButton* m_browseButton;
    QTimer m_pathTimer;
    bool m_applyingPath = false;
    QSplitter* m_splitter;
    MaterialsListView* m_materialsListView;
    Libraries::Materials::PropertyTreeView::LumfPropertyTreeView* m_propertyTreeView;
    QWidget* m_propertiesContainer;
    Libraries::View::Widgets::ElideTextField* m_materialNameField;
    Libraries::View::Widgets::IncompressiblePushButton* m_propertiesButton;
};

} // namespace Vistrel::Viewer::View::Materials
