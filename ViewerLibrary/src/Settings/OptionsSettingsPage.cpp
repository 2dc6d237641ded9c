/*
 * Lets the user change anti-aliasing and tessellation quality, and reports which display profile
 * is in use. A change by the user goes to the view model first and is then stored in the settings
 * by saveOptions. Signals from the view model only enable or disable controls; they do not reload
 * the values. The profile part is separate: onScreenChanged remembers the screen, and
 * updateDisplayProfile compares the profile configured for it with the one used and shows a
 * warning marker if they do not match.
 */
#include <ViewerLibrary/View/Settings/OptionsSettingsPage.h>

#include "SettingsKeys.h"

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include <Libraries/Basics/PathText.h>
#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Helpers/ScreenHelper.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>

#include <limits>
#include <system_error>

namespace Libraries::ViewerLibrary::View::Settings {

OptionsSettingsPage::OptionsSettingsPage(
    ViewModel::Rendering::SceneRenderingBaseViewModel* viewModel)
    : m_viewModel(viewModel)
    , m_antiAliasingBox(new QCheckBox(tr("Anti-Aliasing")))
    , m_tessellationQualityBox(new QSpinBox())
    , m_displayProfileField(new QLineEdit())
    , m_warningMarker(new QLabel(QStringLiteral("!")))
{
    m_gridLayout->addWidget(m_antiAliasingBox, 0, 1);
    QLabel* tessellationLabel
        = Libraries::View::Helpers::addLabel(tr("Tessellation Quality:"), m_gridLayout, 1, 0);
    // The range has to be set before the value, as QSpinBox forces a value into its current range.
    m_tessellationQualityBox->setRange(1, 10);
    m_gridLayout->addWidget(m_tessellationQualityBox, 1, 1);
    // The label is kept with its spin box so that onTessellationEnabled can grey out both
    // together.
    m_tessellationWidgets = { tessellationLabel, m_tessellationQualityBox };
    Libraries::View::Helpers::addLabel(tr("Display Profile:"), m_gridLayout, 2, 0);
    m_displayProfileField->setReadOnly(true);
    m_gridLayout->addWidget(m_displayProfileField, 2, 1);
    m_warningMarker->setProperty("style", QStringLiteral("warningMarker"));
    m_gridLayout->addWidget(m_warningMarker, 2, 2);
    m_gridLayout->setRowStretch(3, 1);

    // The values are filled in before the handlers are connected, so opening the page neither
    // sends them back to the view model nor writes the settings.
    setSignalsBlocked(true);
    m_antiAliasingBox->setChecked(m_viewModel->getAntiAliasing());
    m_tessellationQualityBox->setValue(m_viewModel->getTessellationQuality());
    setSignalsBlocked(false);

    connect(
        m_antiAliasingBox, &QCheckBox::clicked, this, &OptionsSettingsPage::onAntiAliasingChanged);
    // Unlike clicked, valueChanged is also emitted when code sets the value, so a later setValue
    // without blocked signals would be saved like a user's change.
    connect(m_tessellationQualityBox, qOverload<int>(&QSpinBox::valueChanged), this,
        &OptionsSettingsPage::onTessellationQualityChanged);
    using ViewModel::Rendering::SceneRenderingBaseViewModel;
    connect(m_viewModel, &SceneRenderingBaseViewModel::tessellationEnabled, this,
        &OptionsSettingsPage::onTessellationEnabled);
    // The loop needs these signals to have one common member pointer type. A signal with other
    // parameters has to be connected on its own.
    for (const auto signal :
        { &SceneRenderingBaseViewModel::sceneLoaded, &SceneRenderingBaseViewModel::sceneModified,
            &SceneRenderingBaseViewModel::sceneCleared,
            &SceneRenderingBaseViewModel::sceneLockStateChanged })
        connect(m_viewModel, signal, this, &OptionsSettingsPage::onSceneStateChanged);
    // These two calls set the first enabled states and the profile text, as no signal has reported
    // them yet.
    onSceneStateChanged();
    onScreenChanged(Libraries::View::Helpers::ScreenHelper::initialScreen());
}

void OptionsSettingsPage::onAntiAliasingChanged()
{
    m_viewModel->setAntiAliasing(m_antiAliasingBox->isChecked());
    saveOptions();
}

void OptionsSettingsPage::onTessellationQualityChanged()
{
    m_viewModel->setTessellationQuality(m_tessellationQualityBox->value());
    saveOptions();
}

void OptionsSettingsPage::onTessellationEnabled(bool enabled)
{
    for (QWidget* widget : m_tessellationWidgets)
        widget->setEnabled(enabled);
}

// Anti-aliasing needs an unlocked scene. Tessellation quality also needs a view model that uses
// tessellation, so unlocking the scene alone does not enable it.
void OptionsSettingsPage::onSceneStateChanged()
{
    const bool unlocked = !m_viewModel->isSceneLocked();
    m_antiAliasingBox->setEnabled(unlocked);
    const bool tessellation = unlocked && m_viewModel->usesTessellation();
    m_tessellationQualityBox->setEnabled(tessellation);
    onTessellationEnabled(tessellation);
}

void OptionsSettingsPage::onScreenChanged(QScreen* screen)
{
    m_screen = screen;
    updateDisplayProfile();
}

// Writes both options whichever one changed, each under the view model's settings group, so view
// models with different groups keep separate values.
void OptionsSettingsPage::saveOptions()
{
    QSettings settings;
    settings.setValue(settingsKey(*m_viewModel, "AntiAliasing"), m_antiAliasingBox->isChecked());
    settings.setValue(
        settingsKey(*m_viewModel, "TessellationQuality"), m_tessellationQualityBox->value());
}

// Returns the field text and the warning, which is empty if the configured profile is the one
// used. With both paths at profiles/a.icc the field shows a.icc; otherwise it shows the generic
// text and the warning gives the reason.
DisplayProfileStatus OptionsSettingsPage::describeDisplayProfile(
    const std::filesystem::path& configured, const std::filesystem::path& used)
{
    if (configured == used && !used.empty())
        return { Libraries::Basics::toDisplayQString(used.filename()), QString() };
    DisplayProfileStatus status { tr("(Generic sRGB Profile)"), QString() };
    std::error_code error;
    // The empty path is tested first, because it would otherwise be reported as a file that could
    // not be found. With the error code, exists does not throw; a path that cannot be checked
    // counts as not found.
    if (configured.empty())
        status.warning = tr("No display profile defined for the given display.\nPlease check the "
                            "system settings and calibrate your display for best results.");
    else if (std::filesystem::exists(configured, error))
        status.warning = tr("The display profile \"%1\", configured in the system's colour "
                            "management settings, is not used, as it has an unsupported "
                            "format.\nPlease calibrate your display for best results.")
                             .arg(Libraries::Basics::toDisplayQString(configured.filename()));
    else
        status.warning = tr("The display profile \"%1\", configured in the system's colour "
                            "management settings, could not be found.\nPlease check the system "
                            "settings and calibrate your display for best results.")
                             .arg(Libraries::Basics::toDisplayQString(configured));
    return status;
}

void OptionsSettingsPage::updateDisplayProfile()
{
    // Without a helper for the screen, two empty paths are passed on, which gives the generic text
    // and the warning that no profile is defined.
    const auto helper = Libraries::View::Helpers::ScreenHelper::forScreen(m_screen.data());
    const DisplayProfileStatus status = helper
        ? describeDisplayProfile(helper->getSystemProfilePath(), helper->getProfilePath())
        : describeDisplayProfile({}, {});
    m_displayProfileField->setText(status.fieldText);
    m_warningMarker->setVisible(!status.warning.isEmpty());
    m_warningMarker->setToolTip(status.warning);
    // The longest possible duration in milliseconds keeps the tooltip from timing out while a long
    // warning is read.
    m_warningMarker->setToolTipDuration(std::numeric_limits<int>::max());
}

} // namespace Libraries::ViewerLibrary::View::Settings
