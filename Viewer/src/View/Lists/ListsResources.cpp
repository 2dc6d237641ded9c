#include "ListsResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function of the global namespace.
static void initListsResources()
{
    Q_INIT_RESOURCE(ListsResources);
}

namespace Vistrel::Viewer::View::Lists {

void registerListsResources()
{
    static const bool registered = (initListsResources(), true);
    (void)registered;
}

} // namespace Vistrel::Viewer::View::Lists
