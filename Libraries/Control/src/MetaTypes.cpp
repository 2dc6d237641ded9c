/*
 * Registers two pointer types with Qt's meta-type system under their fully qualified names, once
 * per process however often it is called.
 */
#include <Libraries/Control/Messages/MetaTypes.h>

namespace Libraries::Control {

void registerMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<Messages::ErrorMessagePtr>(
            "Libraries::Control::Messages::ErrorMessagePtr");
        qRegisterMetaType<Base::ControllerPtr>("Libraries::Control::Base::ControllerPtr");
        return true;
    }();
    (void)registered;
}

} // namespace Libraries::Control
