/*
 * Shows the name, file and folder of the current scene and remembers the last scene that came from
 * a file. Scene signals from the view model lead to onSceneUpdated, which refreshes the fields and
 * then, for a scene with a usable path, stores that path. The check box and the path are written
 * together by onReloadModeChanged, which serves both a click and a scene change.
 */
#include <ViewerLibrary/View/Settings/SceneSettingsPage.h>

#include "SettingsKeys.h"

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include <Libraries/Basics/PathText.h>
#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneOrigin.h>
#include <Libraries/View/Helpers/GridBuilders.h>

#include <ov/base/PathText.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSettings>

namespace Libraries::ViewerLibrary::View::Settings {

namespace {

/// The scene's file, or null for a scene that has none.
const Libraries::Scenes::Descriptor::FileSceneOrigin* fileOrigin(
    const Libraries::Scenes::Descriptor::SceneDescriptor* scene)
{
    // The cast gives null for an origin of another kind and for a null origin, so callers need a
    // single test.
    return scene ? dynamic_cast<const Libraries::Scenes::Descriptor::FileSceneOrigin*>(
               scene->getOrigin().get())
                 : nullptr;
}

QLineEdit* addReadOnlyField(QGridLayout* grid, int row)
{
    auto* field = new QLineEdit();
    field->setReadOnly(true);
    grid->addWidget(field, row, 1);
    return field;
}

} // namespace

SceneSettingsPage::SceneSettingsPage(ViewModel::Rendering::SceneRenderingBaseViewModel* viewModel)
    : m_viewModel(viewModel)
    , m_nameField(nullptr)
    , m_fileField(nullptr)
    , m_folderField(nullptr)
    , m_reloadLastSceneBox(new QCheckBox(tr("Reload Last Scene at Start")))
{
    Libraries::View::Helpers::addLabel(tr("Name:"), m_gridLayout, 0, 0);
    m_nameField = addReadOnlyField(m_gridLayout, 0);
    Libraries::View::Helpers::addLabel(tr("File:"), m_gridLayout, 1, 0);
    m_fileField = addReadOnlyField(m_gridLayout, 1);
    Libraries::View::Helpers::addLabel(tr("Folder:"), m_gridLayout, 2, 0);
    m_folderField = addReadOnlyField(m_gridLayout, 2);
    m_gridLayout->addWidget(m_reloadLastSceneBox, 3, 1);
    m_gridLayout->setRowStretch(4, 1);

    connect(
        m_reloadLastSceneBox, &QCheckBox::clicked, this, &SceneSettingsPage::onReloadModeChanged);
    using ViewModel::Rendering::SceneRenderingBaseViewModel;
    for (const auto signal :
        { &SceneRenderingBaseViewModel::sceneLoaded, &SceneRenderingBaseViewModel::sceneModified,
            &SceneRenderingBaseViewModel::sceneSaved, &SceneRenderingBaseViewModel::sceneCleared })
        connect(m_viewModel, signal, this, &SceneSettingsPage::onSceneUpdated);
    // Only the fields are filled here. Calling onSceneUpdated instead could write the settings
    // during construction.
    updateFields();
}

void SceneSettingsPage::onSceneUpdated()
{
    // The fields are refreshed before the early returns below, so they are also right for a scene
    // that is not remembered.
    updateFields();
    const auto* origin = fileOrigin(m_viewModel->getSceneData().get());
    // A cleared scene ends here too, so m_lastScene keeps the previous file and is not emptied.
    if (!origin || origin->getPath().empty())
        return;
    // A setting is text, which would turn a name that is not UTF-8 into
    // another: such a scene is not kept as the last one.
    const std::filesystem::path scene = Libraries::Basics::toPath(origin->getPath());
    if (!ov::is_utf8_name(scene))
        return;
    m_lastScene = Libraries::Basics::toQString(scene);
    onReloadModeChanged();
}

// Stores the path whether or not the box is checked.
void SceneSettingsPage::onReloadModeChanged()
{
    QSettings settings;
    settings.setValue(
        settingsKey(*m_viewModel, "ReloadLastScene"), m_reloadLastSceneBox->isChecked());
    settings.setValue(settingsKey(*m_viewModel, "LastScene"), m_lastScene);
}

// Clears what the scene cannot supply, so no text of an earlier scene remains: all three fields
// without a scene, file and folder for a scene without a file.
void SceneSettingsPage::updateFields()
{
    const auto scene = m_viewModel->getSceneData();
    if (!scene) {
        m_nameField->clear();
        m_fileField->clear();
        m_folderField->clear();
        return;
    }
    m_nameField->setText(QString::fromStdWString(scene->getDisplayName()));
    const auto* origin = fileOrigin(scene.get());
    if (!origin) {
        m_fileField->clear();
        m_folderField->clear();
        return;
    }
    QString file = Libraries::Basics::toDisplayQString(origin->getPath().filename());
    // Unsaved changes are marked with a star, so room.abc becomes room.abc*. An empty file name
    // gets none, as a lone star would look like a name.
    if (m_viewModel->isSceneModified() && !file.isEmpty())
        file += QStringLiteral("*");
    m_fileField->setText(file);
    m_folderField->setText(Libraries::Basics::toDisplayQString(origin->getPath().parent_path()));
}

} // namespace Libraries::ViewerLibrary::View::Settings
