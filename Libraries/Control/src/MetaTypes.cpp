#include <Libraries/Control/Messages/MetaTypes.h>

namespace Libraries::Control {

void registerMetaTypes()
{
    static const int registered = qRegisterMetaType<Messages::ErrorMessagePtr>(
        "Libraries::Control::Messages::ErrorMessagePtr");
    (void)registered;
}

} // namespace Libraries::Control
