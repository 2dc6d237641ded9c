/*
 * Turns filesystem failures into translated sentences, from three sources: the program's own
 * FilesystemException, Boost's filesystem_error and the error for a name that is not UTF-8. System
 * error codes from the first two go through systemText, which picks a wording by errno value or
 * else keeps the error's own message. The code of a FilesystemException is worded by
 * getCodeMessage, and getMessage decides whether one or both parts are shown.
 */
#include <Libraries/View/Exceptions/FilesystemErrorHandler.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/View/Helpers/TextConversions.h>

#include <ov/base/PathText.h>

#include <boost/filesystem/exception.hpp>

#include <cerrno>
#include <system_error>

namespace Libraries::View::Exceptions {

namespace {

using Basics::Exceptions::FilesystemException;

// The system texts are chosen by what an error means: the raw values are
// those of another system (there, 5 is "Access is denied" and 39 "The disk
// is full", here EIO and ENOTEMPTY).
QString systemText(const std::error_code& code, const QString& ownMessage)
{
    // Only these two categories hold errno values. A number from another category could equal one
    // by chance, so it is replaced by 0, which matches no case and leads to ownMessage.
    const bool errnoValue
        = code.category() == std::generic_category() || code.category() == std::system_category();
    switch (errnoValue ? code.value() : 0) {
    case ENOENT:
        return FilesystemErrorHandler::tr("The system cannot find the file specified");
    case ENOTDIR:
        return FilesystemErrorHandler::tr("The system cannot find the path specified");
    case EMFILE:
    case ENFILE:
        return FilesystemErrorHandler::tr("The system cannot open the file");
    case EACCES:
    case EPERM:
        return FilesystemErrorHandler::tr("Access is denied");
    case ENODEV:
        return FilesystemErrorHandler::tr("The system cannot find the drive specified");
    case ENOTEMPTY:
    case EBUSY:
        return FilesystemErrorHandler::tr("The directory cannot be removed");
    case EROFS:
        return FilesystemErrorHandler::tr("The media is write protected");
    case ENOSPC:
    case EDQUOT:
        return FilesystemErrorHandler::tr("The disk is full");
    case ENETUNREACH:
    case EHOSTUNREACH:
        return FilesystemErrorHandler::tr("The network path was not found");
    case EEXIST:
        return FilesystemErrorHandler::tr("The file exists.");
    default:
        return ownMessage;
    }
}

// Boost's categories are not the std ones, and systemText compares against the std ones, so the
// code is rebuilt with its std counterpart. Any other category gives an empty code with value 0,
// for which systemText returns the error's own message.
std::error_code standardCode(const boost::system::error_code& code)
{
    if (code.category() == boost::system::generic_category())
        return { code.value(), std::generic_category() };
    if (code.category() == boost::system::system_category())
        return { code.value(), std::system_category() };
    return {};
}

// Adds the paths that are present and closes the sentence: "Access is denied" with the paths a and
// b becomes: Access is denied: "a", "b".
QString quotedPaths(QString text, const QString& path1, const QString& path2)
{
    if (!path1.isEmpty())
        text += QStringLiteral(": \"") + path1 + QStringLiteral("\"");
    if (!path2.isEmpty())
        text += QStringLiteral(", \"") + path2 + QStringLiteral("\"");
    return text + QStringLiteral(".");
}

QString pathText(const std::wstring& path)
{
    return Basics::toDisplayQString(path);
}

} // namespace

QString FilesystemErrorHandler::getMessage(const FilesystemException& exception)
{
    const auto& error = exception.systemError();
    // Without a system error there is only the exception's own code to word, and nothing that may
    // be dereferenced below.
    if (!error)
        return getCodeMessage(exception);
    const QString errorText = systemText(error->code, QString::fromStdWString(error->message));
    // This code has no sentence of its own, so the system text stands alone and the paths come
    // from the system error, not from the exception.
    if (exception.code() == Basics::Exceptions::SystemErrorOnly)
        return quotedPaths(errorText, pathText(error->path1), pathText(error->path2));
    // Both sentences follow each other, as in: The file "a" could not be read. Access is denied.
    // Filling both places in one arg call keeps a "%2" inside a path from being taken for a
    // placeholder.
    return QStringLiteral("%1 %2.").arg(getCodeMessage(exception), errorText);
}

QString FilesystemErrorHandler::getMessage(const boost::filesystem::filesystem_error& error)
{
    return quotedPaths(getSystemErrorMessage(error), Basics::toDisplayQString(error.path1()),
        Basics::toDisplayQString(error.path2()));
}

QString FilesystemErrorHandler::getMessage(const ov::NameNotUtf8Error& error)
{
    return tr("The file name \"%1\" is not valid UTF-8.")
        .arg(Basics::toDisplayQString(error.path()));
}

QString FilesystemErrorHandler::getCodeMessage(const FilesystemException& exception)
{
    const QString path = pathText(exception.path());
    switch (exception.code()) {
    case Basics::Exceptions::FileNotFound:
        return tr("The file \"%1\" was not found.").arg(path);
    case Basics::Exceptions::FolderNotFound:
        return tr("The folder \"%1\" was not found.").arg(path);
    case Basics::Exceptions::FileOrFolderNotFound:
        return tr("The file or folder \"%1\" was not found.").arg(path);
    case Basics::Exceptions::FileWriteProtected:
        return tr("The file \"%1\" is write protected.").arg(path);
    case Basics::Exceptions::FileNotReadable:
        return tr("The file \"%1\" could not be read.").arg(path);
    case Basics::Exceptions::FileNotWritable:
        return tr("The file \"%1\" could not be written.").arg(path);
    case Basics::Exceptions::FileNotCopied:
        // One call with two arguments, so that a "%2" in the source path is left as it is.
        return tr("The file \"%1\" could not be copied to \"%2\".")
            .arg(path, pathText(exception.targetPath()));
    case Basics::Exceptions::FileNotDeleted:
        return tr("The file \"%1\" could not be deleted.").arg(path);
    case Basics::Exceptions::FileOrFolderNotDeleted:
        return tr("The file or folder \"%1\" could not be deleted.").arg(path);
    case Basics::Exceptions::FolderNotCreated:
        return tr("The folder \"%1\" could not be created.").arg(path);
    case Basics::Exceptions::FolderNotWritable:
        return tr("Cannot write to the folder \"%1\".").arg(path);
    case Basics::Exceptions::NoUniqueFileName:
        return tr("No unique filename found for \"%1\".").arg(path);
    // A code without a wording is shown by its number. SystemErrorOnly also ends here if the
    // exception carries no system error.
    default:
        return tr("File system exception %1.").arg(static_cast<int>(exception.code()));
    }
}

// The converted code only selects the wording; the fallback is the message of Boost's code,
// without the paths, which getMessage adds itself.
QString FilesystemErrorHandler::getSystemErrorMessage(
    const boost::filesystem::filesystem_error& error)
{
    return systemText(standardCode(error.code()), Helpers::toQString(error.code().message()));
}

} // namespace Libraries::View::Exceptions
