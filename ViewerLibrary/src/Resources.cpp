/*
 * Registers the Qt resources of the base view library and then the viewer's own, once per process;
 * call_once makes concurrent callers wait for completion.
 */
#include <ViewerLibrary/View/Resources.h>

#include <Libraries/View/Resources.h>

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initViewerResources()
{
    Q_INIT_RESOURCE(ViewerResources);
}

namespace Libraries::ViewerLibrary::View {

void registerResources()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Libraries::View::registerResources();
        initViewerResources();
    });
}

} // namespace Libraries::ViewerLibrary::View
