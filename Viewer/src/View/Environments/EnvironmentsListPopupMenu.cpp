/*
 * Gives the shared item list menu its translated captions for viewing, refreshing and aborting.
 */
#include <Viewer/View/Environments/EnvironmentsListPopupMenu.h>

namespace Vistrel::Viewer::View::Environments {

EnvironmentsListPopupMenu::EnvironmentsListPopupMenu()
    : ItemListPopupMenu(tr("View"), tr("Refresh"), tr("Abort"))
{
}

EnvironmentsListPopupMenu::~EnvironmentsListPopupMenu() = default;

} // namespace Vistrel::Viewer::View::Environments
