/*
 * Builds the popup menu of the materials list and passes the triggers of its actions on as its
 * own. The owner keeps the actions up to date: View, Open and Abort are switched together, and Up
 * is switched by a separate call. Refresh is enabled at construction and left so.
 */
#include <Viewer/View/Materials/MaterialsListPopupMenu.h>

#include <QAction>

namespace Vistrel::Viewer::View::Materials {

MaterialsListPopupMenu::MaterialsListPopupMenu()
    : m_viewAction(addAction(tr("View")))
{
    addSeparator();
    m_openAction = addAction(tr("Open"));
    m_upAction = addAction(tr("Up"));
    addSeparator();
    m_refreshAction = addAction(tr("Refresh"), true);
    m_abortAction = addAction(tr("Abort"));
    connect(m_viewAction, &QAction::triggered, this, &MaterialsListPopupMenu::viewActionTriggered);
    connect(m_openAction, &QAction::triggered, this, &MaterialsListPopupMenu::openActionTriggered);
    connect(m_upAction, &QAction::triggered, this, &MaterialsListPopupMenu::upActionTriggered);
    connect(m_refreshAction, &QAction::triggered, this,
        &MaterialsListPopupMenu::refreshActionTriggered);
    connect(
        m_abortAction, &QAction::triggered, this, &MaterialsListPopupMenu::abortActionTriggered);
}

MaterialsListPopupMenu::~MaterialsListPopupMenu() = default;

void MaterialsListPopupMenu::setActionsEnabled(bool view, bool open, bool abort)
{
    m_viewAction->setEnabled(view);
    m_openAction->setEnabled(open);
    m_abortAction->setEnabled(abort);
}

// Kept apart from setActionsEnabled because Up follows the navigation state and not the selection.
void MaterialsListPopupMenu::setUpEnabled(bool enabled)
{
    m_upAction->setEnabled(enabled);
}

} // namespace Vistrel::Viewer::View::Materials
