/*
 * Shows object files as thumbnails and loads one into the scene on request. The menu's View action
 * takes the selected entry and a double click takes the entry it hit; both end in loadObject,
 * which calls the scene actions. Refresh and abort go to the view model, whose load status and
 * list signals come back to update the menu and the count.
 */
#include <Viewer/View/Objects/ObjectsListView.h>

#include <Libraries/Basics/PathText.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListView.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Viewer/View/Lists/SceneActions.h>
#include <Viewer/View/Objects/ObjectsListPopupMenu.h>
#include <Viewer/View/Objects/ObjectsListToolBar.h>
#include <Viewer/ViewModel/Objects/ObjectsViewModel.h>

#include <QGridLayout>

namespace Vistrel::Viewer::View::Objects {

using Libraries::Scenes::ObjectLists::SceneObjectList;
using Libraries::Scenes::ObjectLists::SceneObjectListEntry;
using Libraries::Scenes::ObjectListViews::SceneObjectListView;

ObjectsListView::ObjectsListView(
    ViewModel::Objects::ObjectsViewModel* objectsViewModel, Lists::SceneActions* sceneActions)
    : ThumbnailListView(new ObjectsListToolBar(), QStringLiteral("Objects/ThumbnailSize"))
    , m_objectsViewModel(objectsViewModel)
    , m_sceneActions(sceneActions)
    , m_popupMenu(std::make_shared<ObjectsListPopupMenu>())
    , m_listWidget(new SceneObjectListView(objectsViewModel->getObjectList().get()))
{
    // Drags offer copying alone, so a drop target cannot ask for the entry to be moved out of the
    // list.
    m_listWidget->setDragActions(Qt::CopyAction);
    // Every object file is drawn alike: none of them is in a scene.
    m_listWidget->setDimHiddenObjects(false);
    gridLayout()->addWidget(m_listWidget, 1, 0);

    connect(m_popupMenu.get(), &ObjectsListPopupMenu::viewActionTriggered, this,
        &ObjectsListView::viewSelectedObject);
    connect(m_popupMenu.get(), &ObjectsListPopupMenu::refreshActionTriggered, this,
        &ObjectsListView::refresh);
    connect(m_popupMenu.get(), &ObjectsListPopupMenu::abortActionTriggered, m_objectsViewModel,
        &ViewModel::Objects::ObjectsViewModel::abort);

    // Covers entries already in the list, since objectCountChanged tells just of later changes.
    updateCount();

    const auto* list = m_objectsViewModel->getObjectList().get();
    connect(m_objectsViewModel, &ViewModel::Objects::ObjectsViewModel::loadStatusChanged, this,
        &ObjectsListView::onLoadStatusChanged);
    connect(
        list, &SceneObjectList::selectedObjectsChanged, this, &ObjectsListView::updateMenuActions);
    connect(list, &SceneObjectList::objectCountChanged, this, &ObjectsListView::updateCount);
    connect(m_listWidget, &SceneObjectListView::objectDoubleClicked, this,
        &ObjectsListView::loadObject);
    // Thumbnails are square: the one size serves as both width and height.
    connect(toolBar(), &Lists::ListToolBar::thumbnailSizeChanged, m_listWidget,
        [this](int size, bool final) { m_listWidget->setThumbnailSize(size, size, final); });

    // Has to follow the connection above, or a size change made by the restore would miss the list
    // widget.
    restoreThumbnailSize();
}

ObjectsListView::~ObjectsListView() = default;

void ObjectsListView::showMenu(QPoint globalPos, bool contextMenu)
{
    m_popupMenu->popup(this, globalPos, contextMenu);
}

void ObjectsListView::updateMenuActions()
{
    // View needs exactly one selected entry, while Abort depends on loading alone. With two
    // entries selected during a load, View is off and Abort is on.
    m_popupMenu->setActionsEnabled(
        m_objectsViewModel->getObjectList()->getSelectedEntries().size() == 1, isLoading());
}

void ObjectsListView::viewSelectedObject()
{
    const auto& selected = m_objectsViewModel->getObjectList()->getSelectedEntries();
    // Checked again because the selection can differ from the one for which the menu was last
    // updated.
    if (selected.size() == 1)
        loadObject(selected.front().get());
}

// Also the slot for double clicks, so the entry comes from outside; a null entry or one without a
// descriptor is ignored.
void ObjectsListView::loadObject(const SceneObjectListEntry* entry)
{
    if (!entry || !entry->getDescriptor())
        return;
    m_sceneActions->loadObjectFiles(
        { Libraries::Basics::toPath(entry->getDescriptor()->filePath) }, 0, true);
}

void ObjectsListView::refresh()
{
    // Clearing first removes the old entries from view before the new load is requested.
    m_objectsViewModel->getObjectList()->clear();
    m_objectsViewModel->loadObjects();
}

void ObjectsListView::updateCount()
{
    // The texts are just marked here and are translated in setCount under this class's name, so 1
    // gives "1 object" when untranslated.
    setCount(m_objectsViewModel->getObjectList()->getObjectCount(), QT_TR_NOOP("No objects"),
        QT_TR_NOOP("%1 object"), QT_TR_NOOP("%1 objects"));
}

} // namespace Vistrel::Viewer::View::Objects
