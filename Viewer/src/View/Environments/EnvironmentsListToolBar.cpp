/*
 * Sets up the shared list tool bar with the environment list's own numbers.
 */
#include <Viewer/View/Environments/EnvironmentsListToolBar.h>

namespace Vistrel::Viewer::View::Environments {

EnvironmentsListToolBar::EnvironmentsListToolBar()
    : Lists::ListToolBar(2, { 160, 400, 280 })
{
}

} // namespace Vistrel::Viewer::View::Environments
