/*
 * Registers the load-status pointer under the full name that queued calls use.
 */
#include <Viewer/Control/Data/LoadStatus.h>

namespace Vistrel::Viewer::Control::Data {

void registerLoadStatusMetaType()
{
    qRegisterMetaType<LoadStatusPtr>("Vistrel::Viewer::Control::Data::LoadStatusPtr");
}

} // namespace Vistrel::Viewer::Control::Data
