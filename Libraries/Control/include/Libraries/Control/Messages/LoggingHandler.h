#pragma once

#include <Libraries/Control/Messages/LogMessage.h>

#include <ov/base/NotNull.h>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Libraries::Control::Messages {

class LogFileWriter;

using LogMessagePtr = ov::not_null<std::shared_ptr<LogMessage>>;

/// Makes user messages from texts and captured exceptions, appends them to
/// an optional log file and emits each on `messageLogged`, in the caller's
/// thread. A failing log file is dropped for good; its failure is emitted
/// as an Error message before the message that met it. Any thread.
class LoggingHandler {
public:
    using MessageSignal = boost::signals2::signal<void(LogMessagePtr)>;

    LoggingHandler() = default;
    LoggingHandler(const LoggingHandler&) = delete;
    LoggingHandler& operator=(const LoggingHandler&) = delete;
    ~LoggingHandler();

    void logInfo(const std::wstring& text, const std::optional<std::wstring>& details = {});
    void logError(const std::wstring& text, const std::optional<std::wstring>& details = {});
    void logException(std::exception_ptr error);
    /// Writes the message to the log file, if any, then emits it.
    void handleLogMessage(const LogMessagePtr& message);

    /// Attaches a log file writer (null: none).
    void setLogFileWriter(std::shared_ptr<LogFileWriter> writer);
    MessageSignal& messageLogged() noexcept { return m_messageLogged; }

private:
    void log(LogMessage::Type type, const std::wstring& text,
        const std::optional<std::wstring>& details);
    std::shared_ptr<LogFileWriter> writer();
    void dropWriter(const std::shared_ptr<LogFileWriter>& failed);

    MessageSignal m_messageLogged;
    std::mutex m_writerMutex;
    std::shared_ptr<LogFileWriter> m_logFileWriter;
};

} // namespace Libraries::Control::Messages
