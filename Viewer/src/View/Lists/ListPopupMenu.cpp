/*
 * Builds popup menus as an ordered list of actions that popup() hands to execActionMenu. The order
 * of the addAction and addSeparator calls is the order of that list. ItemListPopupMenu fills such
 * a menu with view, refresh and abort, and passes their triggers on as its own.
 */
#include <Viewer/View/Lists/ListPopupMenu.h>

#include <Libraries/View/Helpers/ActionMenus.h>

#include <QAction>

namespace Vistrel::Viewer::View::Lists {

ListPopupMenu::ListPopupMenu() = default;

ListPopupMenu::~ListPopupMenu() = default;

QAction* ListPopupMenu::addAction(const QString& text, bool enabled)
{
    // The menu object is the action's parent and deletes it, so callers must not.
    auto* action = new QAction(text, this);
    action->setEnabled(enabled);
    m_layout.push_back(action);
    return action;
}

void ListPopupMenu::addSeparator()
{
    // A null entry stands for a separator, so code that walks m_layout has to expect null.
    m_layout.push_back(nullptr);
}

void ListPopupMenu::popup(QWidget* parent, QPoint globalPos, bool contextMenu)
{
    Libraries::View::Helpers::execActionMenu(parent, globalPos, m_layout, contextMenu);
}

ItemListPopupMenu::ItemListPopupMenu(
    const QString& viewText, const QString& refreshText, const QString& abortText)
    : m_viewAction(addAction(viewText))
{
    addSeparator();
    m_refreshAction = addAction(refreshText, true);
    m_abortAction = addAction(abortText);
    connect(m_viewAction, &QAction::triggered, this, &ItemListPopupMenu::viewActionTriggered);
    connect(m_refreshAction, &QAction::triggered, this, &ItemListPopupMenu::refreshActionTriggered);
    connect(m_abortAction, &QAction::triggered, this, &ItemListPopupMenu::abortActionTriggered);
}

ItemListPopupMenu::~ItemListPopupMenu() = default;

// Refresh has no parameter because it stays enabled from construction on.
void ItemListPopupMenu::setActionsEnabled(bool view, bool abort)
{
    m_viewAction->setEnabled(view);
    m_abortAction->setEnabled(abort);
}

} // namespace Vistrel::Viewer::View::Lists
