#pragma once

#include <Libraries/Control/Messages/ErrorMessage.h>

class QString;
class QWidget;

namespace Libraries::View::Exceptions {

/// Presents a failure and writes the user's answer into the message. It
/// alerts the main window, then:
/// - "Do not show again" allowed: the ErrorDialog (Abort shown when abort is
///   allowed); OK sets doNotShowAgain from the box, anything else requests
///   the abort when abort is allowed;
/// - abort allowed only: a critical box with OK and Abort; abortRequested is
///   set exactly when Abort was chosen;
/// - neither: a critical box with OK alone; no field changes.
/// GUI thread only; a reporter on another thread waits on a blocking call.
void showErrorMessage(
    QWidget* parent, const Control::Messages::ErrorMessagePtr& message, const QString& text);

} // namespace Libraries::View::Exceptions
