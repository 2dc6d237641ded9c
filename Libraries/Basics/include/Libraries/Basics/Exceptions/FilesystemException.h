#pragma once

#include <Libraries/Basics/Exceptions/Exception.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace boost::filesystem {
class filesystem_error;
}

namespace Libraries::Basics::Exceptions {

/// Codes of file-system failures, each with its English text.
enum FilesystemExceptionCode : std::int32_t {
    SystemErrorOnly = 0, ///< the attached system error says it all
    FileNotFound = 1,
    FolderNotFound = 2,
    FileOrFolderNotFound = 3,
    FileWriteProtected = 4,
    FileNotReadable = 5,
    FileNotWritable = 6,
    FileNotCopied = 7, ///< names the path and the target path
    FileNotDeleted = 8,
    FileOrFolderNotDeleted = 9,
    FolderNotCreated = 10,
    FolderNotWritable = 11,
    NoUniqueFileName = 12,
};

/// What a file-system error of the system said, kept independently of the
/// library that reported it (std::filesystem or boost::filesystem).
struct SystemError {
    std::wstring message; ///< the error code's message
    std::wstring path1; ///< generic form; empty when the error named none
    std::wstring path2;
    /// The error's code, so a reader can pick a text by its meaning.
    std::error_code code {};
};

/// A file-system operation failed: the code's text filled with the path
/// (generic form), followed by the system's message when one is attached
/// ("<text> <system message>."). Code 0 with an attached error is the
/// system's message, then ": "<path1>"" and ", "<path2>"" for the paths it
/// names. Codes outside the table give "File system exception <code>.".
class FilesystemException : public UserException<FilesystemExceptionCode> {
public:
    explicit FilesystemException(FilesystemExceptionCode code,
        const std::filesystem::path& path = {},
        const std::filesystem::filesystem_error* error = nullptr);
    FilesystemException(FilesystemExceptionCode code, const std::filesystem::path& path,
        const boost::filesystem::filesystem_error* error);
    FilesystemException(
        FilesystemExceptionCode code, const std::filesystem::filesystem_error* error);
    FilesystemException(
        FilesystemExceptionCode code, const boost::filesystem::filesystem_error* error);
    /// Code 7 needs the target of the copy as well.
    FilesystemException(FilesystemExceptionCode code, const std::filesystem::path& path,
        const std::filesystem::path& targetPath,
        const std::filesystem::filesystem_error* error = nullptr);

    const std::wstring& path() const noexcept { return m_path; }
    const std::wstring& targetPath() const noexcept { return m_targetPath; }
    /// Empty when no system error was attached.
    const std::shared_ptr<const SystemError>& systemError() const noexcept { return m_systemError; }

private:
    FilesystemException(FilesystemExceptionCode code, std::wstring path, std::wstring targetPath,
        std::shared_ptr<const SystemError> systemError);
    std::wstring composeMessage() const;

    std::wstring m_path;
    std::wstring m_targetPath;
    std::shared_ptr<const SystemError> m_systemError;
};

} // namespace Libraries::Basics::Exceptions
