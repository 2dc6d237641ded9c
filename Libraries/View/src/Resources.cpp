#include <Libraries/View/Resources.h>

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initViewResources()
{
    Q_INIT_RESOURCE(Resources);
}

namespace Libraries::View {

void registerResources()
{
    initViewResources();
}

} // namespace Libraries::View
