/*
 * Wraps texts and exceptions in messages and sends them all through handleLogMessage, which tries
 * the log file first and then emits the signal. The writer is shared between threads, so it is
 * fetched, replaced and dropped under a mutex.
 */
#include <Libraries/Control/Messages/LoggingHandler.h>

#include <Libraries/Control/Messages/LogFileWriter.h>

#include <ov/base/PathText.h>

namespace Libraries::Control::Messages {

LoggingHandler::~LoggingHandler() = default;

void LoggingHandler::logInfo(const std::wstring& text, const std::optional<std::wstring>& details)
{
    log(LogMessage::Info, text, details);
}

void LoggingHandler::logError(const std::wstring& text, const std::optional<std::wstring>& details)
{
    log(LogMessage::Error, text, details);
}

void LoggingHandler::log(
    LogMessage::Type type, const std::wstring& text, const std::optional<std::wstring>& details)
{
    const auto message = ov::make_not_null_shared<LogMessage>(type, text);
    if (details)
        message->details = *details;
    handleLogMessage(message);
}

void LoggingHandler::logException(std::exception_ptr error)
{
    handleLogMessage(ov::make_not_null_shared<LogMessage>(LogMessage::Error, std::move(error)));
}

void LoggingHandler::handleLogMessage(const LogMessagePtr& message)
{
    // The local reference keeps the writer alive during the write even if another thread replaces
    // it, and the handler's lock is not held meanwhile.
    if (const std::shared_ptr<LogFileWriter> fileWriter = writer()) {
        try {
            fileWriter->writeMessage(*message);
        } catch (const std::exception&) {
            // Must come before logging the failure: logException enters this method again, and
            // with the failed writer still attached it would meet the same error and recurse.
            dropWriter(fileWriter);
            logException(std::current_exception());
        } catch (...) {
            dropWriter(fileWriter);
            logError(
                L"Writing to log file failed: " + ov::path_to_display_wstring(fileWriter->path()));
        }
    }
    // No writer lock is held here, so a listener may itself log or attach another writer.
    m_messageLogged(message);
}

void LoggingHandler::setLogFileWriter(std::shared_ptr<LogFileWriter> fileWriter)
{
    const std::lock_guard lock(m_writerMutex);
    m_logFileWriter = std::move(fileWriter);
}

std::shared_ptr<LogFileWriter> LoggingHandler::writer()
{
    const std::lock_guard lock(m_writerMutex);
    return m_logFileWriter;
}

void LoggingHandler::dropWriter(const std::shared_ptr<LogFileWriter>& failed)
{
    // Another thread may already have dropped it, or attached a new one.
    const std::lock_guard lock(m_writerMutex);
    if (m_logFileWriter == failed)
        m_logFileWriter.reset();
}

} // namespace Libraries::Control::Messages
