#include "RenderingResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function of the global namespace.
static void initRenderingResources()
{
    Q_INIT_RESOURCE(RenderingResources);
}

namespace Vistrel::Viewer::View::Rendering {

void registerRenderingResources()
{
    static const bool registered = (initRenderingResources(), true);
    (void)registered;
}

} // namespace Vistrel::Viewer::View::Rendering
