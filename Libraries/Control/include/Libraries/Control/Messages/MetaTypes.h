#pragma once

#include <Libraries/Control/Base/Controller.h>
#include <Libraries/Control/Messages/ErrorMessage.h>

#include <QMetaType>

Q_DECLARE_METATYPE(Libraries::Control::Messages::ErrorMessagePtr)
Q_DECLARE_METATYPE(Libraries::Control::Base::ControllerPtr)

namespace Libraries::Control {

/// Registers the types that cross threads in queued calls or travel in
/// signals of lists under their names
/// ("Libraries::Control::Messages::ErrorMessagePtr",
/// "Libraries::Control::Base::ControllerPtr"). Called by every control
/// thread; safe to call again and from any thread.
void registerMetaTypes();

} // namespace Libraries::Control
