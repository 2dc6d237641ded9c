#pragma once

#include <QObject>
#include <QSettings>
#include <QSize>

#include <memory>

namespace MIRAVEL::mview {
class Scene;
struct RenderSettings;
struct ToneMappingParameters;
} // namespace MIRAVEL::mview

namespace Libraries::ViewerLibrary::ViewModel::Basics {

/// The tone-mapping block the 3D view maps its frames with, and the two
/// switches that adapt a frame to the environment's brightest light. Owns
/// the settings object, opened in one group, through which the derived
/// scene view-model keeps its keys too. GUI thread only.
class ToneMappingSettingsModel : public QObject {
    Q_OBJECT

public:
    /// Reads both switches from `settingsGroup`, each true when missing.
    explicit ToneMappingSettingsModel(const QString& settingsGroup);
    ~ToneMappingSettingsModel() override;

    bool getEnvironmentBrightnessNormalization() const
    {
        return m_environmentBrightnessNormalization;
    }
    /// Stores and writes the switch; emits toneMappingSettingsChanged.
    void setEnvironmentBrightnessNormalization(bool on);
    bool getEnvironmentChromaticAdaptation() const { return m_environmentChromaticAdaptation; }
    /// Stores and writes the switch; emits toneMappingSettingsChanged.
    void setEnvironmentChromaticAdaptation(bool on);

    /// Copies every field (shared members stay shared); emits
    /// toneMappingSettingsChanged.
    void setToneMappingParameters(const MIRAVEL::mview::ToneMappingParameters& parameters);
    /// The held block with the environment's colour matrix (identity
    /// without a scene; brightness normalisation only while the settings
    /// light with the environment) and the viewport of `size`.
    MIRAVEL::mview::ToneMappingParameters getToneMappingParameters(
        const MIRAVEL::mview::Scene* scene, const MIRAVEL::mview::RenderSettings& settings,
        const QSize& size) const;

Q_SIGNALS:
    void toneMappingSettingsChanged();

protected:
    QSettings& settings() { return m_settings; }

private:
    QSettings m_settings;
    std::unique_ptr<MIRAVEL::mview::ToneMappingParameters> m_parameters;
    bool m_environmentBrightnessNormalization = true;
    bool m_environmentChromaticAdaptation = true;
};

} // namespace Libraries::ViewerLibrary::ViewModel::Basics
