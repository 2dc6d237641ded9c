/*
 * Lets the user light the scene by an environment map or a point light and passes each choice
 * straight to the view model. The constructor copies the model's values into the controls first
 * and connects the slots afterwards. From then on user input flows to the model's setters, while
 * scene signals come back to refresh the environment name and the enabled state of the controls.
 * The light mode and the folder of the last environment map are also kept in the settings.
 */
#include <ViewerLibrary/View/Settings/IlluminationSettingsPage.h>

#include "SettingsKeys.h"

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/View/Helpers/ChosenPaths.h>
#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Helpers/WindowHelpers.h>
#include <miravel/mview/Scene.h>

#include <ov/base/PathText.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include <boost/filesystem/path.hpp>

namespace Libraries::ViewerLibrary::View::Settings {

namespace {

using Illuminant = ViewModel::Rendering::SceneRenderingBaseViewModel::Illuminant;

} // namespace

// The view model must not be null: its state is read here, and the slots use it for as long as the
// page lives. Widgets created without a parent get one when the grid layout takes them in.
IlluminationSettingsPage::IlluminationSettingsPage(
    ViewModel::Rendering::SceneRenderingEditViewModel* viewModel)
    : m_viewModel(viewModel)
    , m_environmentModeButton(new QRadioButton(tr("Environment Map")))
    , m_pointLightModeButton(new QRadioButton(tr("Point Light")))
    , m_environmentNameField(new QLineEdit())
    , m_loadButton(new QPushButton(tr("Load...")))
    , m_brightnessNormalizationBox(new QCheckBox(tr("Normalize Brightness")))
    , m_chromaticAdaptationBox(new QCheckBox(tr("Chromatic Adaptation")))
    , m_pseudoSpectralBox(new QCheckBox(tr("Pseudo-Spectral Rendering")))
    , m_illuminantLabel(nullptr)
    , m_illuminantComboBox(new QComboBox())
{
    // The group is exclusive, so checking one button unchecks the other and exactly one mode holds
    // once the initial state is set.
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_environmentModeButton);
    modes->addButton(m_pointLightModeButton);
    m_gridLayout->addWidget(m_environmentModeButton, 0, 1);
    m_gridLayout->addWidget(m_pointLightModeButton, 0, 2);
    Libraries::View::Helpers::addLabel(tr("Environment:"), m_gridLayout, 1, 0);
    m_environmentNameField->setReadOnly(true);
    m_gridLayout->addWidget(m_environmentNameField, 1, 1);
    m_gridLayout->addWidget(m_loadButton, 1, 2);
    m_gridLayout->addWidget(m_brightnessNormalizationBox, 2, 1, 1, 2);
    m_gridLayout->addWidget(m_chromaticAdaptationBox, 3, 1, 1, 2);
    m_gridLayout->addWidget(m_pseudoSpectralBox, 4, 1, 1, 2);
    m_illuminantLabel = Libraries::View::Helpers::addLabel(tr("Illuminant:"), m_gridLayout, 5, 0);
    m_gridLayout->addWidget(m_illuminantComboBox, 5, 1, 1, 2);
    // The empty row below the controls takes the spare height and keeps them together at the top.
    m_gridLayout->setRowStretch(6, 1);
    // Relies on the known illuminants having the values 0 to knownValueCount - 1 without gaps.
    // Each name is stored twice, as the shown text and as item data; the data is what later finds
    // the model's illuminant and turns a choice back into one.
    for (std::int32_t i = 0; i < std::int32_t(Illuminant::knownValueCount); ++i) {
        const Illuminant illuminant(static_cast<Illuminant::value_type>(i));
        m_illuminantComboBox->addItem(QString::fromStdWString(illuminant.wstring()),
            QString::fromStdWString(illuminant.wstring()));
    }

    // The controls are filled before the page's slots are connected, so taking over the model's
    // state writes nothing back to the model or the settings.
    setSignalsBlocked(true);
    m_pointLightModeButton->setChecked(m_viewModel->getPointLightMode());
    m_environmentModeButton->setChecked(!m_viewModel->getPointLightMode());
    m_brightnessNormalizationBox->setChecked(m_viewModel->getEnvironmentBrightnessNormalization());
    m_chromaticAdaptationBox->setChecked(m_viewModel->getEnvironmentChromaticAdaptation());
    m_pseudoSpectralBox->setChecked(m_viewModel->getPseudoSpectralRendering());
    // An illuminant that is not in the list gives index -1, which leaves the box without a
    // selection.
    m_illuminantComboBox->setCurrentIndex(m_illuminantComboBox->findData(
        QString::fromStdWString(m_viewModel->getCIEIlluminant().wstring())));
    setSignalsBlocked(false);

    // One connection is enough for both buttons: in an exclusive group the point light button
    // toggles whichever of the two is clicked.
    connect(m_pointLightModeButton, &QRadioButton::toggled, this,
        &IlluminationSettingsPage::onModeButtonToggled);
    connect(
        m_loadButton, &QPushButton::clicked, this, &IlluminationSettingsPage::onLoadButtonClicked);
    // The clicked signal comes from user action and not from setChecked, so setting a box from
    // code does not call the slot.
    for (QCheckBox* box :
        { m_brightnessNormalizationBox, m_chromaticAdaptationBox, m_pseudoSpectralBox })
        connect(box, &QCheckBox::clicked, this, &IlluminationSettingsPage::onOptionButtonClicked);
    // Unlike clicked, this signal also follows index changes made by code, so the connection has
    // to come after the list is filled and its index set.
    connect(m_illuminantComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &IlluminationSettingsPage::onIlluminantComboBoxChanged);
    using ViewModel::Rendering::SceneRenderingBaseViewModel;
    // The loop works because these signals share one signature, and so one pointer type; a signal
    // with other parameters needs its own connection.
    for (const auto signal :
        { &SceneRenderingBaseViewModel::sceneLoaded, &SceneRenderingBaseViewModel::sceneModified,
            &SceneRenderingBaseViewModel::sceneCleared,
            &SceneRenderingBaseViewModel::sceneLockStateChanged })
        connect(m_viewModel, signal, this, &IlluminationSettingsPage::onSceneStateChanged);
    // A scene may already be loaded or locked when the page is created, and no signal would report
    // that again.
    onSceneStateChanged();
}

void IlluminationSettingsPage::onModeButtonToggled()
{
    const bool pointLight = m_pointLightModeButton->isChecked();
    m_viewModel->setPointLightMode(pointLight);
    // Visibility depends on the mode buttons, so it is brought up to date here without waiting for
    // a signal from the model.
    updateControls();
    QSettings().setValue(settingsKey(*m_viewModel, "PointLightMode"), pointLight);
}

QString IlluminationSettingsPage::environmentMapDirectory() const
{
    // The default map's path serves until a folder has been stored. It names a file, which the
    // dialog accepts as a start: it opens the folder and selects the file.
    const std::filesystem::path defaultMap
        = Libraries::Basics::getDataPath(m_viewModel->getConfiguration().defaultEnvironmentPath);
    return QSettings()
        .value(settingsKey(*m_viewModel, "EnvironmentMapDirectory"),
            Libraries::Basics::toDisplayQString(defaultMap))
        .toString();
}

void IlluminationSettingsPage::onLoadButtonClicked()
{
    const QString chosen = QFileDialog::getOpenFileName(
        Libraries::View::Helpers::getTopLevelParent(this), tr("Load Environment Map"),
        environmentMapDirectory(), tr("HDR Image Files (*.hdr *.exr);;All Files (*.*)"));
    // A cancelled dialog returns an empty string.
    if (chosen.isEmpty())
        return;
    // No file comes back when the chosen text cannot be used as a path, and then the current
    // environment stays.
    if (const auto file = Libraries::View::Helpers::chosenPath(this, chosen))
        loadEnvironmentMapFile(*file);
}

void IlluminationSettingsPage::loadEnvironmentMapFile(const std::filesystem::path& path)
{
    if (path.empty())
        return;
    // A setting is text, which would turn a name that is not UTF-8 into
    // another; such a folder is not kept.
    if (ov::is_utf8_name(path.parent_path()))
        QSettings().setValue(settingsKey(*m_viewModel, "EnvironmentMapDirectory"),
            Libraries::Basics::toQString(path.parent_path()));
    // The path is handed over in its native form, without a detour through QString, so a name that
    // is not UTF-8 reaches the model unchanged.
    m_viewModel->loadEnvironmentMap(boost::filesystem::path(path.native()));
}

void IlluminationSettingsPage::onOptionButtonClicked()
{
    // The three check boxes share this slot and are told apart by the sender. That works only in a
    // call made by a signal; in a direct call the sender is null and no branch matches.
    const QObject* box = sender();
    if (box == m_brightnessNormalizationBox)
        m_viewModel->setEnvironmentBrightnessNormalization(
            m_brightnessNormalizationBox->isChecked());
    else if (box == m_chromaticAdaptationBox)
        m_viewModel->setEnvironmentChromaticAdaptation(m_chromaticAdaptationBox->isChecked());
    else if (box == m_pseudoSpectralBox)
        m_viewModel->setPseudoSpectralRendering(m_pseudoSpectralBox->isChecked());
}

void IlluminationSettingsPage::onIlluminantComboBoxChanged(int index)
{
    // Index -1, meaning no selection, has no item data and so gives an empty name; the model then
    // keeps its illuminant.
    const QString name = m_illuminantComboBox->itemData(index).toString();
    if (name.isEmpty())
        return;
    m_viewModel->setCIEIlluminant(Illuminant(name.toStdWString()));
}

void IlluminationSettingsPage::onSceneStateChanged()
{
    const auto scene = m_viewModel->getSceneWithoutContext();
    // Only the file name without its extension is shown: "maps/studio.hdr" becomes "studio".
    // Without a scene the field is emptied.
    m_environmentNameField->setText(scene
            ? Libraries::Basics::toDisplayQString(
                Libraries::Basics::toPath(scene->getEnvironmentPath()).stem())
            : QString());
    updateControls();
}

// Derives the whole state of the controls from the scene lock and the mode buttons, so it can be
// called at any time and in any order. The mode decides what is visible, the lock what can be
// used: in environment mode with a locked scene the load button shows but is disabled, and the
// illuminant controls are hidden.
void IlluminationSettingsPage::updateControls()
{
    const bool locked = m_viewModel->isSceneLocked();
    const bool environment = m_environmentModeButton->isChecked();
    for (QWidget* button : { static_cast<QWidget*>(m_environmentModeButton),
             static_cast<QWidget*>(m_pointLightModeButton) })
        button->setEnabled(!locked);
    for (QWidget* control :
        { static_cast<QWidget*>(m_loadButton), static_cast<QWidget*>(m_environmentNameField),
            static_cast<QWidget*>(m_brightnessNormalizationBox) }) {
        control->setVisible(environment);
        control->setEnabled(environment && !locked);
    }
    // Chromatic adaptation applies to both modes, so it stays visible and follows the lock alone.
    m_chromaticAdaptationBox->setEnabled(!locked);
    for (QWidget* control :
        { static_cast<QWidget*>(m_pseudoSpectralBox), static_cast<QWidget*>(m_illuminantLabel),
            static_cast<QWidget*>(m_illuminantComboBox) }) {
        control->setVisible(!environment);
        control->setEnabled(!environment && !locked);
    }
}

} // namespace Libraries::ViewerLibrary::View::Settings
