#include "Main/MainResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initMainResources()
{
    Q_INIT_RESOURCE(Main);
}

namespace Vistrel::View {

void registerMainResources()
{
    initMainResources();
}

} // namespace Vistrel::View
