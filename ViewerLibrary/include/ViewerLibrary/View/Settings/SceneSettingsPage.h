#pragma once

#include <Libraries/View/Base/GridPage.h>

#include <QString>

class QCheckBox;
class QLineEdit;

namespace Libraries::ViewerLibrary::ViewModel::Rendering {
class SceneRenderingBaseViewModel;
}

namespace Libraries::ViewerLibrary::View::Settings {

/// The scene's name, file and folder, and whether the last scene is loaded
/// again at the next start. GUI thread only.
class SceneSettingsPage : public Libraries::View::Base::GridPage {
    Q_OBJECT
public:
    /// The view-model is not owned and outlives the page.
    explicit SceneSettingsPage(ViewModel::Rendering::SceneRenderingBaseViewModel* viewModel);

    QLineEdit* nameField() const { return m_nameField; }
    QLineEdit* fileField() const { return m_fileField; }
    QLineEdit* folderField() const { return m_folderField; }
    QCheckBox* reloadLastSceneBox() const { return m_reloadLastSceneBox; }

private slots:
    void onSceneUpdated();
    void onReloadModeChanged();

private:
    void updateFields();

    ViewModel::Rendering::SceneRenderingBaseViewModel* m_viewModel;
    QLineEdit* m_nameField;
    QLineEdit* m_fileField;
    QLineEdit* m_folderField;
    QCheckBox* m_reloadLastSceneBox;
    QString m_lastScene;
};

} // namespace Libraries::ViewerLibrary::View::Settings
