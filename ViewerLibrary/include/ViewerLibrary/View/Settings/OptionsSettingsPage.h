#pragma once

#include <Libraries/View/Base/GridPage.h>

#include <QPointer>
#include <QString>

#include <filesystem>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScreen;
class QSpinBox;

namespace Libraries::ViewerLibrary::ViewModel::Rendering {
class SceneRenderingBaseViewModel;
}

namespace Libraries::ViewerLibrary::View::Settings {

/// What the display-profile field and its warning marker show.
struct DisplayProfileStatus {
    QString fieldText;
    /// Empty when the configured profile is the one in use.
    QString warning;
};

/// Anti-aliasing, tessellation quality and the display profile of the
/// screen the page is on. GUI thread only.
class OptionsSettingsPage : public Libraries::View::Base::GridPage {
    Q_OBJECT
public:
    /// The view-model is not owned and outlives the page.
    explicit OptionsSettingsPage(ViewModel::Rendering::SceneRenderingBaseViewModel* viewModel);

    /// The field and warning for the profile the system configures for the
    /// display and the one the program uses.
    static DisplayProfileStatus describeDisplayProfile(
        const std::filesystem::path& configured, const std::filesystem::path& used);

    QCheckBox* antiAliasingBox() const { return m_antiAliasingBox; }
    QSpinBox* tessellationQualityBox() const { return m_tessellationQualityBox; }
    QLineEdit* displayProfileField() const { return m_displayProfileField; }
    QLabel* warningMarker() const { return m_warningMarker; }

public slots:
    void onScreenChanged(QScreen* screen);

private slots:
    void onAntiAliasingChanged();
    void onTessellationQualityChanged();
    void onTessellationEnabled(bool enabled);
    void onSceneStateChanged();

private:
    void saveOptions();
    void updateDisplayProfile();

    ViewModel::Rendering::SceneRenderingBaseViewModel* m_viewModel;
    QCheckBox* m_antiAliasingBox;
    QSpinBox* m_tessellationQualityBox;
    std::vector<QWidget*> m_tessellationWidgets;
    QLineEdit* m_displayProfileField;
    QLabel* m_warningMarker;
    QPointer<QScreen> m_screen;
};

} // namespace Libraries::ViewerLibrary::View::Settings
