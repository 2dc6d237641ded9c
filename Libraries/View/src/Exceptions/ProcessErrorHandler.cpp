/*
 * Words a process failure by its code, and shows the bare number for a code that has no sentence
 * here.
 */
#include <Libraries/View/Exceptions/ProcessErrorHandler.h>

#include <Libraries/Control/Processes/ProcessException.h>

namespace Libraries::View::Exceptions {

QString ProcessErrorHandler::getMessage(const Control::Processes::ProcessException& exception)
{
    using namespace Control::Processes;
    switch (exception.code()) {
    case ProcessNotStarted:
        return tr("The process could not be started.");
    case ProcessCrashed:
        return tr("The process crashed.");
    // Only this case reads the exit code; 3 gives "The process exited with code 3."
    case ProcessExited:
        return tr("The process exited with code %1.").arg(exception.exitCode());
    default:
        return tr("Process exception %1.").arg(static_cast<int>(exception.code()));
    }
}

} // namespace Libraries::View::Exceptions
