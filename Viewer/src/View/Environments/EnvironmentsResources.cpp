#include "EnvironmentsResources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initEnvironmentsResources()
{
    Q_INIT_RESOURCE(EnvironmentsResources);
}

namespace Vistrel::Viewer::View::Environments {

void registerEnvironmentsResources()
{
    static std::once_flag once;
    std::call_once(once, [] { initEnvironmentsResources(); });
}

} // namespace Vistrel::Viewer::View::Environments
