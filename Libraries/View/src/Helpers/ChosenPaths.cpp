/*
 * Converts a path text to a filesystem path and reports a failed conversion to the user itself.
 */
#include <Libraries/View/Helpers/ChosenPaths.h>

#include <Libraries/Basics/PathText.h>
#include <Libraries/Control/Messages/ErrorMessage.h>
#include <Libraries/View/Exceptions/ErrorHandler.h>

#include <ov/base/PathText.h>

#include <QString>

#include <memory>

namespace Libraries::View::Helpers {

std::optional<std::filesystem::path> chosenPath(QWidget* parent, const QString& text)
{
    try {
        return Basics::toPath(text);
    } catch (const ov::NameNotUtf8Error&) {
        // The current exception has to be captured inside the handler. A caller that gets no value
        // should just stop, as the error has already been shown.
        Exceptions::ErrorHandler::showError(parent,
            std::make_shared<Control::Messages::ErrorMessage>(
                std::current_exception(), false, false));
        return std::nullopt;
    }
}

} // namespace Libraries::View::Helpers
