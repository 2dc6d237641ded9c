/*
 * Sets up a list toolbar whose first shared column is 2, with no additions.
 */
#include <Viewer/View/Objects/ObjectsListToolBar.h>

namespace Vistrel::Viewer::View::Objects {

ObjectsListToolBar::ObjectsListToolBar()
    : ListToolBar(2)
{
}

ObjectsListToolBar::~ObjectsListToolBar() = default;

} // namespace Vistrel::Viewer::View::Objects
