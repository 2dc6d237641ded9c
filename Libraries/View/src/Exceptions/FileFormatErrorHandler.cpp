/*
 * Words a file format exception as one sentence, naming the path and the details only when the
 * exception has them.
 */
#include <Libraries/View/Exceptions/FileFormatErrorHandler.h>

#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/PathText.h>

namespace Libraries::View::Exceptions {

QString FileFormatErrorHandler::getMessage(const Basics::Exceptions::FileFormatException& exception)
{
    QString text = exception.path().empty() ? tr("The file has an invalid format")
                                            : tr("The file \"%1\" has an invalid format")
                                                  .arg(Basics::toDisplayQString(exception.path()));
    // The period is added last so that details stay inside the sentence: details of "bad header"
    // make it end in "has an invalid format (bad header)."
    if (!exception.details().empty())
        text += QStringLiteral(" (") + QString::fromStdWString(exception.details())
            + QStringLiteral(")");
    return text + QStringLiteral(".");
}

} // namespace Libraries::View::Exceptions
