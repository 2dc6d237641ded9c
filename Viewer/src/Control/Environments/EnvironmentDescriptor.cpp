/*
 * Registers the descriptor pointer and the descriptor list pointer under their full names, because
 * a queued slot call finds its argument type by that text.
 */
#include <Viewer/Control/Environments/EnvironmentDescriptor.h>

namespace Vistrel::Viewer::Control::Environments {

void registerEnvironmentMetaTypes()
{
    qRegisterMetaType<EnvironmentDescriptorListPtr>(
        "Vistrel::Viewer::Control::Environments::EnvironmentDescriptorListPtr");
    qRegisterMetaType<EnvironmentDescriptorPtr>(
        "Vistrel::Viewer::Control::Environments::EnvironmentDescriptorPtr");
}

} // namespace Vistrel::Viewer::Control::Environments
