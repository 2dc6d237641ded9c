/*
 * Holds the tone mapping parameters and two environment switches, and hands out parameters
 * completed for a given scene and size. The switches are read from the settings at construction
 * and written back on each change, while the parameters live in memory only. Each setter emits the
 * same change signal.
 */
#include <ViewerLibrary/ViewModel/Basics/ToneMappingSettingsModel.h>

#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/ToneMappingParameters.h>

namespace Libraries::ViewerLibrary::ViewModel::Basics {

namespace {
const QString brightnessNormalizationKey = QStringLiteral("EnvironmentBrightnessNormalization");
const QString chromaticAdaptationKey = QStringLiteral("EnvironmentChromaticAdaptation");
} // namespace

ToneMappingSettingsModel::ToneMappingSettingsModel(const QString& settingsGroup)
    : m_parameters(std::make_unique<MIRAVEL::mview::ToneMappingParameters>())
{
    // The group stays open until the destructor, so the setters' keys land in the group that was
    // read here.
    m_settings.beginGroup(settingsGroup);
    // Both switches are on when nothing has been stored yet.
    m_environmentBrightnessNormalization
        = m_settings.value(brightnessNormalizationKey, true).toBool();
    m_environmentChromaticAdaptation = m_settings.value(chromaticAdaptationKey, true).toBool();
}

ToneMappingSettingsModel::~ToneMappingSettingsModel()
{
    m_settings.endGroup();
}

void ToneMappingSettingsModel::setEnvironmentBrightnessNormalization(bool on)
{
    m_environmentBrightnessNormalization = on;
    m_settings.setValue(brightnessNormalizationKey, on);
    Q_EMIT toneMappingSettingsChanged();
}

void ToneMappingSettingsModel::setEnvironmentChromaticAdaptation(bool on)
{
    m_environmentChromaticAdaptation = on;
    m_settings.setValue(chromaticAdaptationKey, on);
    Q_EMIT toneMappingSettingsChanged();
}

void ToneMappingSettingsModel::setToneMappingParameters(
    const MIRAVEL::mview::ToneMappingParameters& parameters)
{
    *m_parameters = parameters;
    Q_EMIT toneMappingSettingsChanged();
}

MIRAVEL::mview::ToneMappingParameters ToneMappingSettingsModel::getToneMappingParameters(
    const MIRAVEL::mview::Scene* scene, const MIRAVEL::mview::RenderSettings& settings,
    const QSize& size) const
{
    // Works on a copy: the white balance and screen size depend on the caller's scene, settings
    // and size, so whatever setToneMappingParameters stored in those fields is replaced here.
    MIRAVEL::mview::ToneMappingParameters parameters = *m_parameters;
    // Brightness is normalized only while environment lighting is on; without a scene the white
    // balance is the identity.
    parameters.whiteBalance = scene
        ? scene->computeWhiteBalanceMatrix(settings, m_environmentChromaticAdaptation,
            m_environmentBrightnessNormalization && settings.environmentLighting)
        : MIRAVEL::mview::identityMatrix3f();
    parameters.screenWidth = size.width();
    parameters.screenHeight = size.height();
    return parameters;
}

} // namespace Libraries::ViewerLibrary::ViewModel::Basics
