/*
 * Builds one text from a list of exceptions: ErrorHandler words each entry shown, and a header
 * with the total goes in front when there are two or more.
 */
#include <Libraries/View/Exceptions/ExceptionListHandler.h>

#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/View/Exceptions/ErrorHandler.h>

#include <QStringList>

#include <algorithm>

namespace Libraries::View::Exceptions {

namespace {

constexpr std::size_t shownErrors = 5;

}

QString ExceptionListHandler::getMessage(const Basics::Exceptions::ExceptionList& list)
{
    const std::size_t count = list.getExceptionCount();
    QString header;
    if (count > shownErrors)
        header = tr("%1 errors occurred. Showing the first %2 errors:").arg(count).arg(shownErrors)
            + QStringLiteral("\n\n");
    else if (count >= 2)
        header = tr("%1 errors occurred:").arg(count) + QStringLiteral("\n\n");
    QStringList messages;
    // The smaller bound wins, so 7 errors give a header naming 7 and five texts, one error gives
    // its bare text and an empty list gives an empty string.
    for (std::size_t index = 0; index < std::min(count, shownErrors); ++index)
        messages << ErrorHandler::getErrorMessage(list.getException(index));
    return header + messages.join(QStringLiteral("\n\n"));
}

} // namespace Libraries::View::Exceptions
