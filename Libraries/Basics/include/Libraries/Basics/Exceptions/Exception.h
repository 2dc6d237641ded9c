#pragma once

#include <ov/base/Error.h>

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace Libraries::Basics::Exceptions {

/// Root of the program's exceptions: an English wide message naming what
/// failed, optional details, and the message in Latin-1 ("?" for characters
/// above U+00FF) as `what()`. Also an ov::Error, so bad input reported by
/// the program is told apart from bugs like that of the libraries.
/// Copyable; every field is copied.
class Exception : public std::exception, public ov::Error {
public:
    Exception() = default;
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    const char* what() const noexcept override { return m_narrowMessage.c_str(); }
    const std::wstring& message() const noexcept { return m_message; }
    const std::wstring& details() const noexcept { return m_details; }
    /// Sets the message and its Latin-1 form; the composing constructors
    /// call it last. A byte of a name that is not UTF-8, carried in a path's
    /// wide text, shows as U+FFFD in both.
    void setMessage(const std::wstring& message);

protected:
    void setDetails(const std::wstring& details) { m_details = details; }

private:
    std::wstring m_message;
    std::wstring m_details;
    std::string m_narrowMessage;
};

/// An exception with a code from which the user interface picks a
/// translated text; `Code` is a 32-bit enumeration.
template <typename Code> class UserException : public Exception {
public:
    Code code() const noexcept { return m_code; }

protected:
    explicit UserException(Code code)
        : m_code(code)
    {
    }

private:
    Code m_code;
};

/// A file (or text without a file) that does not have the expected form:
/// "The file "<path>" has an invalid format (<reason>)." without the path
/// part for an empty path and without the parenthesis for an empty reason.
class FileFormatException : public Exception {
public:
    FileFormatException(const std::wstring& path, const std::wstring& reason);
    const std::wstring& path() const noexcept { return m_path; }

private:
    std::wstring m_path;
};

/// A failure the user cannot act on: "Internal error: <detail>".
class InternalException : public Exception {
public:
    explicit InternalException(const std::wstring& detail);
};

/// Several captured exceptions thrown together; its own message is empty.
class ExceptionList : public Exception {
public:
    explicit ExceptionList(std::vector<std::exception_ptr> exceptions);
    std::size_t getExceptionCount() const noexcept { return m_exceptions.size(); }
    /// A null pointer for an index at or past the count.
    std::exception_ptr getException(std::size_t index) const;

private:
    std::vector<std::exception_ptr> m_exceptions;
};

} // namespace Libraries::Basics::Exceptions
