/*
 * Builds the context menu for a list of scene objects and keeps its actions in step with the
 * selection. The constructor creates the actions once and relays their triggers to members of the
 * menu object. updateActions turns the list, the selection and two flags into enabled states and
 * the Show or Hide text, and showMenu lays the same actions out at a global position. showMenu
 * refreshes nothing itself, so updateActions has to run first whenever the list or the selection
 * has changed.
 */
#include <ViewerLibrary/View/Settings/ObjectsPopupMenu.h>

#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectListEntry.h>
#include <Libraries/View/Helpers/ActionMenus.h>
#include <miravel/mview/SceneObject.h>

#include <QAction>

namespace Libraries::ViewerLibrary::View::Settings {

// The actions have this object as their Qt parent, which deletes them with it.
ObjectsPopupMenu::ObjectsPopupMenu()
    : m_loadAction(new QAction(tr("Load..."), this))
    , m_removeAction(new QAction(tr("Remove"), this))
    , m_removeAllAction(new QAction(tr("Remove All"), this))
    , m_openInExplorerAction(new QAction(tr("Open in File Explorer"), this))
    , m_selectAllAction(new QAction(tr("Select All"), this))
    , m_clearSelectionAction(new QAction(tr("Clear Selection"), this))
    , m_visibilityAction(new QAction(tr("Hide"), this))
{
    connect(m_loadAction, &QAction::triggered, this, &ObjectsPopupMenu::loadActionTriggered);
    connect(m_removeAction, &QAction::triggered, this, &ObjectsPopupMenu::removeActionTriggered);
    connect(
        m_removeAllAction, &QAction::triggered, this, &ObjectsPopupMenu::removeAllActionTriggered);
    connect(m_openInExplorerAction, &QAction::triggered, this,
        &ObjectsPopupMenu::openInExplorerActionTriggered);
    connect(
        m_selectAllAction, &QAction::triggered, this, &ObjectsPopupMenu::selectAllActionTriggered);
    connect(m_clearSelectionAction, &QAction::triggered, this,
        &ObjectsPopupMenu::clearSelectionActionTriggered);
    connect(m_visibilityAction, &QAction::triggered, this,
        &ObjectsPopupMenu::visibilityActionTriggered);
}

ObjectsPopupMenu::~ObjectsPopupMenu() = default;

void ObjectsPopupMenu::updateActions(
    const EntryList& entries, const EntryList& selectedEntries, bool enabled, bool editable)
{
    const bool anySelected = !selectedEntries.empty();
    const bool filled = !entries.empty();
    // Null unless exactly one entry is selected. Testing the size first keeps front() off an empty
    // list.
    const auto* single = selectedEntries.size() == 1 ? selectedEntries.front().get() : nullptr;
    const auto* descriptor = single ? single->getDescriptor().get() : nullptr;

    m_loadAction->setEnabled(enabled);
    m_removeAction->setEnabled(enabled && anySelected);
    m_removeAllAction->setEnabled(enabled && filled);
    // A file's folder can be shown whatever the scene's state.
    m_openInExplorerAction->setEnabled(descriptor && !descriptor->filePath.empty());
    m_selectAllAction->setEnabled(enabled && filled);
    m_clearSelectionAction->setEnabled(enabled && anySelected);
    m_visibilityAction->setEnabled(editable && enabled && single);
    m_visibilityAction->setVisible(editable);
    // An entry without a descriptor or scene object counts as not hidden, so the text falls back
    // to Hide.
    const bool hidden = descriptor && descriptor->sceneObject && !descriptor->sceneObject->visible;
    m_visibilityAction->setText(hidden ? tr("Show") : tr("Hide"));
}

// The array size is seven actions plus three separators. A larger size would be filled up with
// nulls, which would read as extra separators at the end.
void ObjectsPopupMenu::showMenu(QWidget* parent, QPoint globalPosition, bool contextOnly)
{
    // Null stands for a separator.
    const std::array<QAction*, 10> layout { m_loadAction, nullptr, m_removeAction,
        m_removeAllAction, nullptr, m_visibilityAction, m_openInExplorerAction, nullptr,
        m_selectAllAction, m_clearSelectionAction };
    Libraries::View::Helpers::execActionMenu(parent, globalPosition, layout, contextOnly);
}

} // namespace Libraries::ViewerLibrary::View::Settings
