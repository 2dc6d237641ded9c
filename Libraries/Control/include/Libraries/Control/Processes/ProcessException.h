#pragma once

#include <Libraries/Basics/Exceptions/Exception.h>

#include <cstdint>

namespace Libraries::Control::Processes {

/// Codes of failed external processes.
enum ProcessExceptionCode : std::int32_t {
    ProcessNotStarted = 0,
    ProcessCrashed = 1,
    ProcessExited = 2, ///< with the exit code the exception carries
};

/// An external process could not be started, crashed or ended with an exit
/// code. Nothing in the program runs one yet; the error texts recognise it
/// when a component does. Its own message is empty: the user interface
/// picks the text from the code.
class ProcessException : public Basics::Exceptions::UserException<ProcessExceptionCode> {
public:
    explicit ProcessException(ProcessExceptionCode code, std::int32_t exitCode = 0)
        : UserException(code)
        , m_exitCode(exitCode)
    {
    }
    std::int32_t exitCode() const noexcept { return m_exitCode; }

private:
    std::int32_t m_exitCode;
};

} // namespace Libraries::Control::Processes
