#include <Viewer/View/Environments/EnvironmentsListPopupMenu.h>

#include <QAction>
#include <QMenu>

namespace Vistrel::Viewer::View::Environments {

EnvironmentsListPopupMenu::EnvironmentsListPopupMenu()
    : QObject(nullptr)
    , m_viewAction(new QAction(tr("View"), this))
    , m_refreshAction(new QAction(tr("Refresh"), this))
    , m_abortAction(new QAction(tr("Abort"), this))
{
    m_viewAction->setEnabled(false);
    m_abortAction->setEnabled(false);
    connect(
        m_viewAction, &QAction::triggered, this, &EnvironmentsListPopupMenu::viewActionTriggered);
    connect(m_refreshAction, &QAction::triggered, this,
        &EnvironmentsListPopupMenu::refreshActionTriggered);
    connect(
        m_abortAction, &QAction::triggered, this, &EnvironmentsListPopupMenu::abortActionTriggered);
}

EnvironmentsListPopupMenu::~EnvironmentsListPopupMenu() = default;

void EnvironmentsListPopupMenu::setActionsEnabled(bool view, bool abort)
{
    m_viewAction->setEnabled(view);
    m_abortAction->setEnabled(abort);
}

void EnvironmentsListPopupMenu::popup(QWidget* parent, QPoint globalPos, bool contextMenu)
{
    QMenu menu(parent);
    const auto add = [&](QAction* action) {
        if (!contextMenu || action->isEnabled())
            menu.addAction(action);
    };
    // Qt hides the separators left leading or trailing by omitted actions.
    add(m_viewAction);
    menu.addSeparator();
    add(m_refreshAction);
    add(m_abortAction);
    menu.exec(globalPos);
}

} // namespace Vistrel::Viewer::View::Environments
