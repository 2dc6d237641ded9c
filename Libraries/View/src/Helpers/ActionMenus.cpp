#include <Libraries/View/Helpers/ActionMenus.h>

#include <QAction>
#include <QMenu>

namespace Libraries::View::Helpers {

void execActionMenu(
    QWidget* parent, QPoint globalPosition, std::span<QAction* const> layout, bool enabledOnly)
{
    // A menu built for each showing keeps the actions' owner free to
    // change them between showings.
    QMenu menu(parent);
    for (QAction* action : layout) {
        if (!action)
            menu.addSeparator();
        else if (!enabledOnly || action->isEnabled())
            menu.addAction(action);
    }
    menu.exec(globalPosition);
}

} // namespace Libraries::View::Helpers
