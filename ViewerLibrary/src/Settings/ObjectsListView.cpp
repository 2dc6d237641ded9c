/*
 * Shows the objects of the scene under a tool bar and turns menu actions, drops and rearranging
 * into calls on the view model. A drop takes two steps: a first slot answers whether it is
 * welcome, and a second one carries it out. Changes come back as signals from the model and its
 * object list, which rebuild the menu state, the count text and the enabled state of the list.
 * Load reports drive the progress display of the tool bar. The thumbnail size and the last used
 * folder are kept in the settings.
 */
#include <ViewerLibrary/View/Settings/ObjectsListView.h>

#include "SettingsKeys.h"

#include <ViewerLibrary/View/Settings/ObjectsListToolBar.h>
#include <ViewerLibrary/View/Settings/ObjectsPopupMenu.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <Libraries/Basics/PathText.h>
#include <Libraries/Materials/DropHandling/MaterialDropHandler.h>
#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>
#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListView.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectListEntry.h>
#include <Libraries/View/Helpers/ChosenPaths.h>
#include <Libraries/View/Helpers/LocalFileUrls.h>
#include <Libraries/View/Helpers/WindowHelpers.h>
#include <Libraries/View/Widgets/ShrinkBox.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Libraries::ViewerLibrary::View::Settings {

namespace {

using Libraries::Scenes::ObjectLists::SceneObjectList;
using Libraries::Scenes::ObjectListViews::SceneObjectListView;
using ViewModel::Rendering::SceneRenderingBaseViewModel;
using ViewModel::Rendering::SceneRenderingEditViewModel;

// Load reports whose kind differs from this are ignored by this view.
constexpr int loadStatusKind = 4;
// Start, text and stop must carry the same id to refer to the same progress.
constexpr int progressId = 1;
constexpr int progressDelayMilliseconds = 1000;
// Used by the menu's load action, which has no drop position to pass on.
constexpr int appendPosition = INT_MAX;
const QString objectExtension = QStringLiteral(".obj");

// Looks only at the name, in any case: "CUP.OBJ" counts as an object file. The empty string that a
// URL gives when it names no local file does not.
bool isObjectFile(const QString& path)
{
    return path.endsWith(objectExtension, Qt::CaseInsensitive);
}

// Converts the paths to the form the model takes and keeps their order. An empty input gives an
// empty list, not a null pointer.
Control::Data::PathListPtr toPathList(const std::vector<std::filesystem::path>& files)
{
    auto paths = std::make_shared<Control::Data::PathListPtr::element_type>();
    for (const std::filesystem::path& file : files)
        paths->push_back(
            std::make_shared<boost::filesystem::path>(Libraries::Basics::toBoostPath(file)));
    return paths;
}

} // namespace

// The view model must not be null and has to outlive this view: the list view is built on the
// model's own object list, not on a copy.
ObjectsListView::ObjectsListView(SceneRenderingEditViewModel* viewModel)
    : m_viewModel(viewModel)
    , m_toolBar(new ObjectsListToolBar())
    , m_popupMenu(new ObjectsPopupMenu())
    , m_listView(new SceneObjectListView(&viewModel->getObjectList()))
{
    m_popupMenu->setParent(this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    grid->addWidget(new Libraries::View::Widgets::ShrinkBox<ObjectsListToolBar>(
                        m_toolBar, QSizePolicy::Expanding, QSizePolicy::Minimum),
        0, 0);
    grid->addWidget(m_listView, 1, 0);
    grid->setRowStretch(1, 1);
    m_listView->setDragActions(Qt::CopyAction);

    const QVariant storedSize
        = QSettings().value(settingsKey(*m_viewModel, "ObjectsThumbnailSize"));
    // The stored size is applied before thumbnailSizeChanged is connected, so restoring it does
    // not write it to the settings again.
    if (storedSize.isValid())
        m_toolBar->setThumbnailSizeSilently(storedSize.toInt());
    // The size is read from the tool bar rather than from the setting, so the bar's initial size
    // applies when nothing is stored.
    const int size = m_toolBar->thumbnailSize();
    m_listView->setThumbnailSize(size, size, true);

    // The drop questions answer through their reference arguments, so their
    // receivers must run before the emitter reads them.
    connect(m_listView, &SceneObjectListView::filesAboutToBeDropped, this,
        &ObjectsListView::onFilesAboutToBeDropped, Qt::DirectConnection);
    connect(m_listView, &SceneObjectListView::materialAboutToBeDropped, this,
        &ObjectsListView::onMaterialAboutToBeDropped, Qt::DirectConnection);
    connect(m_listView, &SceneObjectListView::filesDropped, this, &ObjectsListView::onFilesDropped);
    connect(m_listView, &SceneObjectListView::materialDropped, this,
        &ObjectsListView::onMaterialDropped);
    connect(m_listView, &SceneObjectListView::objectsRearranged, this,
        &ObjectsListView::onObjectsRearranged);

    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal comes from this widget itself, so its position is in this widget's coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
        &ObjectsListView::onCustomContextMenuRequested);
    connect(m_toolBar, &ObjectsListToolBar::menuButtonClicked, this,
        &ObjectsListView::onMenuButtonClicked);
    connect(m_toolBar, &ObjectsListToolBar::thumbnailSizeChanged, this,
        &ObjectsListView::onThumbnailSizeChanged);

    connect(m_popupMenu, &ObjectsPopupMenu::loadActionTriggered, this,
        &ObjectsListView::onLoadActionTriggered);
    connect(m_popupMenu, &ObjectsPopupMenu::removeActionTriggered, this,
        &ObjectsListView::onRemoveActionTriggered);
    connect(m_popupMenu, &ObjectsPopupMenu::removeAllActionTriggered, this,
        &ObjectsListView::onRemoveAllActionTriggered);
    connect(m_popupMenu, &ObjectsPopupMenu::openInExplorerActionTriggered, this,
        &ObjectsListView::onOpenInExplorerActionTriggered);
    connect(m_popupMenu, &ObjectsPopupMenu::selectAllActionTriggered, this,
        &ObjectsListView::onSelectAllActionTriggered);
    connect(m_popupMenu, &ObjectsPopupMenu::clearSelectionActionTriggered, this,
        &ObjectsListView::onClearSelectionActionTriggered);
    connect(m_popupMenu, &ObjectsPopupMenu::visibilityActionTriggered, this,
        &ObjectsListView::onVisibilityActionTriggered);

    const SceneObjectList* list = &m_viewModel->getObjectList();
    connect(
        list, &SceneObjectList::selectedObjectsChanged, this, &ObjectsListView::onSelectionChanged);
    connect(
        list, &SceneObjectList::objectCountChanged, this, &ObjectsListView::onObjectCountChanged);
    connect(m_viewModel, &SceneRenderingBaseViewModel::loadStatusChanged, this,
        &ObjectsListView::onLoadStatusChanged);
    // These signals share one signature, which lets a single loop connect them. Each can change
    // whether the scene is free for editing.
    for (const auto signal :
        { &SceneRenderingBaseViewModel::sceneLoaded, &SceneRenderingBaseViewModel::sceneCleared,
            &SceneRenderingBaseViewModel::sceneLockStateChanged })
        connect(m_viewModel, signal, this, &ObjectsListView::onSceneStateChanged);
    // The visibility action names what it would do to the selected object.
    connect(m_viewModel, &SceneRenderingEditViewModel::objectVisibilityChanged, this,
        &ObjectsListView::onSelectionChanged);

    // The list may already hold objects and the scene may already be loaded, so the first state is
    // set by hand instead of waiting for a signal.
    onObjectCountChanged();
    onSceneStateChanged();
}

ObjectsListView::~ObjectsListView() = default;

bool ObjectsListView::isSceneFree() const
{
    // Both parts are needed: without a scene there is nothing to edit, and a locked scene must be
    // left alone for the time being.
    return m_viewModel->hasScene() && !m_viewModel->isSceneLocked();
}

// Works out the state of the menu actions afresh from the entries, the selection, the scene and
// whether the model can be edited. Since nothing is carried over from the last call, each signal
// that touches one of these can simply call it.
void ObjectsListView::updateMenu()
{
    const SceneObjectList& list = m_viewModel->getObjectList();
    m_popupMenu->updateActions(
        list.getEntries(), list.getSelectedEntries(), isSceneFree(), m_viewModel->isEditable());
}

bool ObjectsListView::confirm(const QString& question)
{
    // Only a clear Yes confirms; closing the box counts as a refusal.
    return QMessageBox::question(Libraries::View::Helpers::getTopLevelParent(this), QString(),
               question, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void ObjectsListView::onObjectsRearranged()
{
    // The list itself already has the new order at this point; the call carries it over to the
    // model.
    m_viewModel->applyObjectOrder();
}

// Can only withdraw consent: data without URLs leaves accept as the emitter set it, which lets
// other kinds of drop through.
void ObjectsListView::onFilesAboutToBeDropped(const QMimeData* mimeData, bool& accept)
{
    if (!mimeData || !mimeData->hasUrls())
        return;
    const QList<QUrl> urls = mimeData->urls();
    // One unsuitable file turns down the whole drop: "cup.obj" together with "notes.txt" is
    // refused, rather than loaded in part.
    if (!std::all_of(urls.begin(), urls.end(),
            [](const QUrl& url) { return isObjectFile(url.toLocalFile()); }))
        accept = false;
}

void ObjectsListView::onFilesDropped(const QMimeData* mimeData, int position)
{
    if (!mimeData || !mimeData->hasUrls())
        return;
    // A file drag mostly starts in another program's window, which is still the active one after
    // the drop.
    activateWindow();
    std::vector<std::filesystem::path> files;
    // The order of the dropped URLs is kept, so it is also the order in which the model receives
    // the files for the drop position.
    for (const QUrl& url : mimeData->urls())
        files.push_back(Libraries::View::Helpers::localFilePath(url));
    m_viewModel->loadObjectFiles(toPathList(files), position, false);
}

void ObjectsListView::onSelectionChanged()
{
    updateMenu();
}

void ObjectsListView::onObjectCountChanged()
{
    const int count = m_viewModel->getObjectList().getObjectCount();
    // A count of 0 gives "No objects", 1 gives "1 object" and 5 gives "5 objects". Singular and
    // plural are separate texts so that each can be translated.
    if (count == 0)
        m_toolBar->setObjectCountText(tr("No objects"));
    else
        m_toolBar->setObjectCountText((count == 1 ? tr("%1 object") : tr("%1 objects")).arg(count));
    updateMenu();
}

// Translates the model's load reports into calls on the tool bar's dispatcher, which signals them
// back to the tool bar. A null report is ignored.
void ObjectsListView::onLoadStatusChanged(Control::Data::SceneStatusPtr loadStatus)
{
    using Control::Data::SceneStatus;
    if (!loadStatus || loadStatus->kind != loadStatusKind)
        return;
    auto& dispatcher = m_toolBar->statusDispatcher();
    switch (loadStatus->state) {
    case SceneStatus::Started:
        dispatcher.startProgress(progressId, progressDelayMilliseconds);
        break;
    case SceneStatus::Item: {
        // The index counts from zero, so index 0 of 3 reads "1 of 3". The minimum caps a report
        // past the last item: index 3 of 3 reads "3 of 3", not "4 of 3".
        const int total = loadStatus->count;
        dispatcher.setProgressText(progressId,
            tr("Loading (%1 of %2)").arg(std::min(total, loadStatus->index + 1)).arg(total));
        break;
    }
    case SceneStatus::Finished:
        dispatcher.stopProgress(progressId);
        break;
    default:
        break;
    }
}

void ObjectsListView::onSceneStateChanged()
{
    updateMenu();
    // Without a scene, or while it is locked, the list takes no mouse or keyboard input.
    m_listView->setEnabled(isSceneFree());
    update();
}

void ObjectsListView::onMenuButtonClicked(QRect menuButtonRect)
{
    // The rectangle is in the tool bar's coordinates, so the tool bar has to do the mapping. The
    // menu opens three pixels below the lower left corner of the button.
    m_popupMenu->showMenu(
        this, m_toolBar->mapToGlobal(menuButtonRect.bottomLeft() + QPoint(0, 3)), false);
}

void ObjectsListView::onCustomContextMenuRequested(QPoint position)
{
    m_popupMenu->showMenu(this, mapToGlobal(position), true);
}

void ObjectsListView::onThumbnailSizeChanged(int thumbnailSize, bool final)
{
    // The final flag is only passed on to the list; the setting is written at each call, whatever
    // the flag says.
    m_listView->setThumbnailSize(thumbnailSize, thumbnailSize, final);
    updateGeometry();
    QSettings().setValue(
        settingsKey(*m_viewModel, "ObjectsThumbnailSize"), m_toolBar->thumbnailSize());
}

void ObjectsListView::onLoadActionTriggered()
{
    // Empty until a folder has been stored, which leaves the choice of the start folder to the
    // dialog.
    const QString folder
        = QSettings().value(settingsKey(*m_viewModel, "ObjectsDirectory")).toString();
    // The placeholder takes the extension constant and gives "*.obj". Keeping it out of the
    // translated text means a translation cannot change which files match.
    QFileDialog dialog(Libraries::View::Helpers::getTopLevelParent(this), tr("Load Objects"),
        folder, tr("Object Files (*%1);;All Files (*.*)").arg(objectExtension));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return;
    // The folder of the first file stands for the whole selection. It is stored before the paths
    // are checked, so it is remembered even if no file can be used.
    QSettings().setValue(settingsKey(*m_viewModel, "ObjectsDirectory"),
        QDir::toNativeSeparators(QFileInfo(chosen.front()).absolutePath()));
    std::vector<std::filesystem::path> files;
    // A name that cannot be turned into a path is left out, and the remaining files still load.
    for (const QString& text : chosen)
        if (const auto file = Libraries::View::Helpers::chosenPath(this, text))
            files.push_back(*file);
    if (!files.empty())
        m_viewModel->loadObjectFiles(toPathList(files), appendPosition, false);
}

void ObjectsListView::onRemoveActionTriggered()
{
    const auto& selected = m_viewModel->getObjectList().getSelectedEntries();
    const std::size_t count = selected.size();
    // With nothing selected there is no question to ask, and front() below needs at least one
    // entry.
    if (count == 0)
        return;
    // A single object is asked about by name, several only by their number: one entry called "cup"
    // gives the question about "cup", three give "these 3 objects".
    const QString question = count == 1
        ? tr("Are you sure you want to remove the object \"%1\"?")
              .arg(QString::fromStdWString(selected.front()->getDescriptor()->name))
        : tr("Are you sure you want to remove these %1 objects?").arg(count);
    if (confirm(question))
        m_viewModel->removeSelectedObjects();
}

void ObjectsListView::onRemoveAllActionTriggered()
{
    if (m_viewModel->getObjectList().getEntries().empty())
        return;
    if (confirm(tr("Are you sure you want to remove all objects?")))
        m_viewModel->removeAllObjects();
}

void ObjectsListView::onOpenInExplorerActionTriggered()
{
    const auto& selected = m_viewModel->getObjectList().getSelectedEntries();
    // A folder can be shown for one object only, so no selection and a multiple one both do
    // nothing.
    if (selected.size() != 1)
        return;
    const boost::filesystem::path& file = selected.front()->getDescriptor()->filePath;
    // An object without a file has no folder to show.
    if (file.empty())
        return;
    // The desktop opens folders, not a selection within one: the file's
    // folder is shown, named by its own bytes.
    std::error_code error;
    // The path is made absolute before its folder is taken, since a bare "cup.obj" has no parent
    // part: with "/work" as the current directory the result is "/work". The error argument keeps
    // a failure from throwing out of a slot, which Qt does not support.
    const std::filesystem::path folder
        = std::filesystem::absolute(Libraries::Basics::toPath(file), error).parent_path();
    if (!QDesktopServices::openUrl(Libraries::View::Helpers::localFileUrl(folder)))
        QMessageBox::critical(Libraries::View::Helpers::getTopLevelParent(this), QString(),
            tr("The path \"%1\" cannot be opened in the explorer.")
                .arg(Libraries::Basics::toDisplayQString(folder)));
}

void ObjectsListView::onSelectAllActionTriggered()
{
    m_listView->selectAll();
}

void ObjectsListView::onClearSelectionActionTriggered()
{
    m_listView->clearSelection();
}

void ObjectsListView::onVisibilityActionTriggered()
{
    const auto& selected = m_viewModel->getObjectList().getSelectedEntries();
    // The action flips the state of one object; with several selected, which may differ, there is
    // no single state to flip.
    if (selected.size() != 1)
        return;
    const auto& descriptor = selected.front()->getDescriptor();
    // An entry may have no scene object yet, and then there is no visibility to change. Otherwise
    // the new state is the opposite of the current one, and the model's objectVisibilityChanged
    // signal brings the menu up to date.
    if (descriptor->sceneObject)
        m_viewModel->setObjectVisibility(descriptor, !descriptor->sceneObject->visible);
}

void ObjectsListView::onMaterialAboutToBeDropped(
    const Libraries::Materials::MaterialListViews::MaterialListMimeData* mimeData,
    const Libraries::Scenes::ObjectLists::SceneObjectListEntry* entry, bool& accept)
{
    // Refusal is the starting point, so each early return below leaves the drop refused. The slot
    // for files works the other way round and keeps the emitter's answer.
    accept = false;
    if (!entry || !mimeData || !m_dropsEnabled || !m_viewModel->hasScene())
        return;
    Libraries::Materials::DropHandling::MaterialDropHandler reader(this);
    // This must match the setting in onMaterialDropped, or the answer given here would not fit
    // what the drop then does.
    reader.allowSlots = m_slotDropsAllowed;
    if (!reader.canDrop(mimeData))
        return;
    const auto descriptors = reader.droppedMaterials(mimeData);
    // Without this check an empty list would be accepted, since all_of is true when there is
    // nothing to test.
    if (descriptors->empty())
        return;
    // Each dropped material has to suit the model; a single one that does not refuses the drop.
    accept = std::all_of(descriptors->begin(), descriptors->end(),
        [this](const auto& descriptor) { return m_viewModel->canDropMaterial(descriptor); });
}

// Carries out the drop and checks again, because the scene and the entry may have changed since
// the question was answered. Every test comes before the one call that changes the model, so a
// refused drop leaves nothing half done.
void ObjectsListView::onMaterialDropped(
    const Libraries::Materials::MaterialListViews::MaterialListMimeData* mimeData,
    const Libraries::Scenes::ObjectLists::SceneObjectListEntry* entry)
{
    if (!entry || !mimeData)
        return;
    Libraries::Materials::DropHandling::MaterialDropHandler reader(this);
    reader.allowSlots = m_slotDropsAllowed;
    // A null result ends the drop without a change.
    const auto descriptors = reader.resolveDrop(mimeData);
    if (!descriptors)
        return;
    for (const auto& descriptor : *descriptors)
        if (!m_viewModel->canDropMaterial(descriptor))
            return;
    const auto scene = m_viewModel->getScene();
    // An entry need not have an object in a scene; a material can be assigned only where there is
    // one.
    const auto& target = entry->getDescriptor()->sceneObject;
    if (!scene || !target)
        return;
    const auto& objects = scene->getObjects().getObjects();
    // The entry's object must belong to the scene the model holds now. The search compares object
    // identity, so an object left over from an earlier scene is not found, even if it has the same
    // name.
    if (std::find(objects.begin(), objects.end(), target) == objects.end())
        return;
    m_viewModel->onMaterialDropped(descriptors, std::nullopt, target.get(), false);
}

} // namespace Libraries::ViewerLibrary::View::Settings
