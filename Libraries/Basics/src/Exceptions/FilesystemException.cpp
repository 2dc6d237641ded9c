/*
 * Turns a failure code, up to two paths and an optional library error into one exception with a
 * finished message. The public constructors convert paths to generic wide text and copy the
 * library error into a SystemError, then delegate to the private constructor, which stores
 * everything and composes the message once. Overloads for standard and boost types meet in the
 * same template, so the rest of the code sees only standard types and wide text.
 */
#include <Libraries/Basics/Exceptions/FilesystemException.h>

#include <Libraries/Basics/TextConversion.h>

#include "MessageFormat.h"

#include <ov/base/PathText.h>

#include <boost/filesystem/exception.hpp>

#include <utility>

namespace Libraries::Basics::Exceptions {

namespace {

std::wstring genericText(const std::filesystem::path& path)
{
    return ov::path_to_wstring(path.generic_string());
}

std::wstring genericText(const boost::filesystem::path& path)
{
    // Goes through the path's bytes, avoiding boost's locale-dependent wide conversion.
    return genericText(std::filesystem::path(path.string()));
}

std::error_code standardCode(const std::error_code& code)
{
    // Exists so that copyOf can call standardCode for either library's error.
    return code;
}

// Boost's generic and system categories carry errno values, as the standard
// ones do; only those two are mapped.
std::error_code standardCode(const boost::system::error_code& code)
{
    if (code.category() == boost::system::generic_category())
        return { code.value(), std::generic_category() };
    if (code.category() == boost::system::system_category())
        return { code.value(), std::system_category() };
    // A code of another category becomes the default code with value 0, which tests as "no error";
    // the message copied beside it still tells what happened.
    return {};
}

// Works for both libraries because their errors share code(), path1() and path2(). The copy
// outlives the caught error, and copies of the exception share it, which is harmless as it is
// const. Null gives an empty pointer, meaning that no system error is attached.
template <typename Error> std::shared_ptr<const SystemError> copyOf(const Error* error)
{
    if (!error)
        return {};
    return std::make_shared<const SystemError>(SystemError { utf8ToWString(error->code().message()),
        genericText(error->path1()), genericText(error->path2()), standardCode(error->code()) });
}

const wchar_t* codeText(FilesystemExceptionCode code)
{
    switch (code) {
    case FileNotFound:
        return L"The file \"%s\" was not found.";
    case FolderNotFound:
        return L"The folder \"%s\" was not found.";
    case FileOrFolderNotFound:
        return L"The file or folder \"%s\" was not found.";
    case FileWriteProtected:
        return L"The file \"%s\" is write protected.";
    case FileNotReadable:
        return L"The file \"%s\" could not be read.";
    case FileNotWritable:
        return L"The file \"%s\" could not be written.";
    case FileNotCopied:
        return L"The file \"%s\" could not be copied to \"%s\".";
    case FileNotDeleted:
        return L"The file \"%s\" could not be deleted.";
    case FileOrFolderNotDeleted:
        return L"The file or folder \"%s\" could not be deleted.";
    case FolderNotCreated:
        return L"The folder \"%s\" could not be created.";
    case FolderNotWritable:
        return L"Cannot write to the folder \"%s\".";
    case NoUniqueFileName:
        return L"No unique filename found for \"%s\".";
    // SystemErrorOnly lands here too, as do values cast from outside the enumeration.
    default:
        return nullptr;
    }
}

} // namespace

// The message is composed in the body because composeMessage reads the code and all three members,
// which must be initialised by then.
FilesystemException::FilesystemException(FilesystemExceptionCode code, std::wstring path,
    std::wstring targetPath, std::shared_ptr<const SystemError> systemError)
    : UserException(code)
    , m_path(std::move(path))
    , m_targetPath(std::move(targetPath))
    , m_systemError(std::move(systemError))
{
    setMessage(composeMessage());
}

FilesystemException::FilesystemException(FilesystemExceptionCode code,
    const std::filesystem::path& path, const std::filesystem::filesystem_error* error)
    : FilesystemException(code, genericText(path), {}, copyOf(error))
{
}

FilesystemException::FilesystemException(FilesystemExceptionCode code,
    const std::filesystem::path& path, const boost::filesystem::filesystem_error* error)
    : FilesystemException(code, genericText(path), {}, copyOf(error))
{
}

// The shared_ptr in fourth place selects the private constructor; the public one with four
// parameters takes a raw pointer there.
FilesystemException::FilesystemException(
    FilesystemExceptionCode code, const std::filesystem::filesystem_error* error)
    : FilesystemException(code, {}, {}, copyOf(error))
{
}

FilesystemException::FilesystemException(
    FilesystemExceptionCode code, const boost::filesystem::filesystem_error* error)
    : FilesystemException(code, {}, {}, copyOf(error))
{
}

FilesystemException::FilesystemException(FilesystemExceptionCode code,
    const std::filesystem::path& path, const std::filesystem::path& targetPath,
    const std::filesystem::filesystem_error* error)
    : FilesystemException(code, genericText(path), genericText(targetPath), copyOf(error))
{
}

std::wstring FilesystemException::composeMessage() const
{
    // Without an attached error, code 0 falls through to the table and gives "File system
    // exception 0."
    if (code() == SystemErrorOnly && m_systemError) {
        std::wstring message = m_systemError->message;
        if (!m_systemError->path1.empty())
            message += L": \"" + m_systemError->path1 + L"\"";
        if (!m_systemError->path2.empty())
            message += L", \"" + m_systemError->path2 + L"\"";
        return message;
    }
    const wchar_t* pattern = codeText(code());
    // Only the text of FileNotCopied has a second placeholder, for the target path.
    const std::wstring text = pattern
        ? formatMessage(pattern, { m_path, m_targetPath })
        : formatMessage(L"File system exception %s.", { std::to_wstring(code()) });
    // FileNotFound for "/a/b" with the system's "No such file or directory" gives: The file "/a/b"
    // was not found. No such file or directory.
    return m_systemError ? text + L" " + m_systemError->message + L"." : text;
}

} // namespace Libraries::Basics::Exceptions
