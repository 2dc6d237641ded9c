/*
 * Supplies the translated View, Refresh and Abort labels for the objects list's popup menu.
 */
#include <Viewer/View/Objects/ObjectsListPopupMenu.h>

namespace Vistrel::Viewer::View::Objects {

ObjectsListPopupMenu::ObjectsListPopupMenu()
    : ItemListPopupMenu(tr("View"), tr("Refresh"), tr("Abort"))
{
}

ObjectsListPopupMenu::~ObjectsListPopupMenu() = default;

} // namespace Vistrel::Viewer::View::Objects
