#pragma once

#include <boost/date_time/posix_time/ptime.hpp>

#include <cstdint>
#include <exception>
#include <string>

namespace Libraries::Control::Messages {

/// A message for the user, made from a text or from a captured exception,
/// stamped with the local time it was made. A plain value.
struct LogMessage {
    enum Type : std::int32_t { Info = 0, Warning = 1, Error = 2, Separator = 3 };

    /// Gives the local time of a new message; replaceable for tests.
    using Clock = boost::posix_time::ptime (*)();
    /// Replaces the clock of new messages (null: the local clock again).
    /// Thread-safe.
    static void setClock(Clock clock) noexcept;

    LogMessage(Type type, const std::wstring& text);
    /// The text comes from the exception: the message of the program's
    /// exceptions, the system's text and paths of a file-system error, the
    /// UTF-8 (else Latin-1) `what()` of other standard exceptions,
    /// "Unhandled Exception" otherwise; empty for a null pointer.
    LogMessage(Type type, std::exception_ptr error);

    boost::posix_time::ptime time;
    Type type;
    std::wstring text;
    std::exception_ptr exception;
    std::wstring details;
};

} // namespace Libraries::Control::Messages
