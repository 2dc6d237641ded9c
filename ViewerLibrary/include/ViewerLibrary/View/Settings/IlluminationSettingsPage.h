#pragma once

#include <Libraries/View/Base/GridPage.h>

#include <QObject>

#include <filesystem>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Libraries::ViewerLibrary::ViewModel::Rendering {
class SceneRenderingEditViewModel;
}

namespace Libraries::ViewerLibrary::View::Settings {

/// Illumination of the scene: environment map or point light, loading an
/// environment map, the tone-mapping switches and pseudo-spectral rendering
/// under a CIE illuminant. GUI thread only.
class IlluminationSettingsPage : public Libraries::View::Base::GridPage {
    Q_OBJECT
public:
    /// The view-model is not owned and outlives the page.
    explicit IlluminationSettingsPage(ViewModel::Rendering::SceneRenderingEditViewModel* viewModel);

    /// What the load button does once the user has chosen a file: remembers
    /// its folder and loads it; an empty path (the dialog cancelled) does
    /// nothing.
    void loadEnvironmentMapFile(const std::filesystem::path& path);

    QRadioButton* environmentModeButton() const { return m_environmentModeButton; }
    QRadioButton* pointLightModeButton() const { return m_pointLightModeButton; }
    QLineEdit* environmentNameField() const { return m_environmentNameField; }
    QPushButton* loadButton() const { return m_loadButton; }
    QCheckBox* brightnessNormalizationBox() const { return m_brightnessNormalizationBox; }
    QCheckBox* chromaticAdaptationBox() const { return m_chromaticAdaptationBox; }
    QCheckBox* pseudoSpectralBox() const { return m_pseudoSpectralBox; }
    QLabel* illuminantLabel() const { return m_illuminantLabel; }
    QComboBox* illuminantComboBox() const { return m_illuminantComboBox; }

private slots:
    void onModeButtonToggled();
    void onLoadButtonClicked();
    void onOptionButtonClicked();
    void onIlluminantComboBoxChanged(int index);
    void onSceneStateChanged();

private:
    void updateControls();
    /// The folder the file dialog starts in.
    QString environmentMapDirectory() const;

    ViewModel::Rendering::SceneRenderingEditViewModel* m_viewModel;
    QRadioButton* m_environmentModeButton;
    QRadioButton* m_pointLightModeButton;
    QLineEdit* m_environmentNameField;
    QPushButton* m_loadButton;
    QCheckBox* m_brightnessNormalizationBox;
    QCheckBox* m_chromaticAdaptationBox;
    QCheckBox* m_pseudoSpectralBox;
    QLabel* m_illuminantLabel;
    QComboBox* m_illuminantComboBox;
};

} // namespace Libraries::ViewerLibrary::View::Settings
