/*
 * Turns a stored exception into the text shown to the user. getErrorMessage() rethrows it and lets
 * the first matching catch clause choose the handler for its type; showError() passes the result
 * on to showErrorMessage(). Types without a handler fall back to the class name with what(), to a
 * text translated through translateLocalizable(), or to what() alone, and anything else gets a
 * fixed sentence.
 */
#include <Libraries/View/Exceptions/ErrorHandler.h>

#include <Libraries/Basics/Exceptions/DeviceException.h>
#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Exceptions/LumfException.h>
#include <Libraries/Control/Processes/ProcessException.h>
#include <Libraries/View/Exceptions/DeviceErrorHandler.h>
#include <Libraries/View/Exceptions/DeviceErrors.h>
#include <Libraries/View/Exceptions/ExceptionListHandler.h>
#include <Libraries/View/Exceptions/FileFormatErrorHandler.h>
#include <Libraries/View/Exceptions/FilesystemErrorHandler.h>
#include <Libraries/View/Exceptions/LumfErrorHandler.h>
#include <Libraries/View/Exceptions/ProcessErrorHandler.h>
#include <Libraries/View/Exceptions/ShowErrorMessage.h>

#include <ov/base/Demangle.h>
#include <ov/base/LocalizableException.h>
#include <ov/base/PathText.h>

#include <boost/filesystem/exception.hpp>

#include <QCoreApplication>

#include <typeinfo>

namespace Libraries::View::Exceptions {

namespace {

using namespace Libraries::Basics::Exceptions;

QString classNameOf(const std::exception& exception)
{
    // typeid on the reference names the class actually thrown, not std::exception. The name is cut
    // after its last "::", so "A::B::ParseError" gives "ParseError", and a name without "::" stays
    // whole.
    const std::string name = ov::demangle(typeid(exception));
    const std::size_t separator = name.rfind("::");
    return QString::fromStdString(
        separator == std::string::npos ? name : name.substr(separator + 2));
}

} // namespace

QString ErrorHandler::getErrorMessage(std::exception_ptr exception)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so null is answered here with a null
    // string.
    if (!exception)
        return {};
    // The order matters: derived types before their bases.
    try {
        std::rethrow_exception(exception);
    } catch (const ExceptionList& list) {
        return ExceptionListHandler::getMessage(list);
    } catch (const InternalException& internal) {
        return DefaultErrorHandler::getInternalMessage(internal.details());
    } catch (const FilesystemException& filesystem) {
        return FilesystemErrorHandler::getMessage(filesystem);
    } catch (const boost::filesystem::filesystem_error& filesystem) {
        return FilesystemErrorHandler::getMessage(filesystem);
    } catch (const ov::NameNotUtf8Error& name) {
        return FilesystemErrorHandler::getMessage(name);
    } catch (const FileFormatException& format) {
        return FileFormatErrorHandler::getMessage(format);
    } catch (const LumfException& lumf) {
        return LumfErrorHandler::getMessage(lumf);
    } catch (const Control::Processes::ProcessException& process) {
        return ProcessErrorHandler::getMessage(process);
    } catch (const DeviceException& device) {
        return DeviceErrorHandler::getMessage(device);
    } catch (const ov::device::DeviceException& device) {
        return DeviceErrorHandler::getMessage(device);
    } catch (const Exception& other) {
        // Takes the Exception types that no clause above has caught; the class name tells the user
        // which one it was.
        return QStringLiteral("%1: %2").arg(classNameOf(other), QString::fromUtf8(other.what()));
    } catch (const ov::LocalizableException& localizable) {
        // The text is translated only now, at display time, with translateLocalizable() as the
        // lookup.
        return QString::fromStdU16String(
            localizable.text().translated(&translateLocalizable).text());
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        // What lands here does not derive from std::exception, so there is no what() to show.
        return DefaultErrorHandler::getUnhandledMessage();
    }
}

void ErrorHandler::showError(QWidget* parent, const Control::Messages::ErrorMessagePtr& message)
{
    // `message` is dereferenced and must not be null; a null error inside it gives an empty text.
    const std::exception_ptr exception = message->error;
    showErrorMessage(parent, message, getErrorMessage(exception));
}

QString DefaultErrorHandler::getInternalMessage(const std::wstring& detail)
{
    return tr("Internal error: %1").arg(QString::fromStdWString(detail));
}

QString DefaultErrorHandler::getUnhandledMessage()
{
    return tr("Unhandled exception.");
}

// Looks the text up in Qt's translations, which take the source as UTF-8. A count of 3 selects the
// matching plural form and replaces "%n" with 3; without a count, -1 tells Qt that there is none.
// If no translation is found, the source text comes back.
std::wstring translateLocalizable(
    const char* context, const std::wstring& sourceText, const std::optional<std::int32_t>& count)
{
    const QByteArray source = QString::fromStdWString(sourceText).toUtf8();
    return QCoreApplication::translate(context, source.constData(), nullptr, count.value_or(-1))
        .toStdWString();
}

} // namespace Libraries::View::Exceptions
