#pragma once

#include <Libraries/Control/Messages/ErrorMessage.h>

#include <QMetaType>

Q_DECLARE_METATYPE(Libraries::Control::Messages::ErrorMessagePtr)

namespace Libraries::Control {

/// Registers the types that cross threads in queued calls under their
/// names ("Libraries::Control::Messages::ErrorMessagePtr"). Called by every
/// control thread; safe to call again and from any thread.
void registerMetaTypes();

} // namespace Libraries::Control
