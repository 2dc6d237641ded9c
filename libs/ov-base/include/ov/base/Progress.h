#pragma once

#include <ov/base/Export.h>

#include <string>

namespace ov {

class LocalizableString;
class LoggingListener;
class ProgressListener;

/// Sends log lines to a listener it does not own; without a listener it does
/// nothing. Made on the stack and passed down by reference: the listener must
/// outlive it.
class OV_BASE_EXPORT Logger {
public:
    /// A null logger.
    Logger() = default;
    explicit Logger(LoggingListener* listener)
        : m_loggingListener(listener)
    {
    }
    // Loggers are passed down by reference to their base class.
    virtual ~Logger() = default;

    virtual bool isNull() const;
    virtual void log(const std::wstring& text) const;

protected:
    Logger(const Logger&) = default;
    Logger& operator=(const Logger&) = default;

private:
    LoggingListener* m_loggingListener = nullptr;
};

/// Sends progress, action texts and log lines to a listener it does not own,
/// and asks it whether the user cancelled. Without a listener every operation
/// does nothing and `wasCanceled` is false.
class OV_BASE_EXPORT Progress : public Logger {
public:
    /// A null progress.
    Progress() = default;
    explicit Progress(ProgressListener* listener);

    bool isNull() const override;
    virtual bool wasCanceled() const;
    /// Clamps `fraction` to [0, 1] (not-a-number passes unchanged).
    virtual void setProgress(double fraction) const;
    virtual void setActionText(const LocalizableString& text) const;
    virtual void setActionText(const std::wstring& text) const;

protected:
    Progress(const Progress&) = default;
    Progress& operator=(const Progress&) = default;

private:
    ProgressListener* m_progressListener = nullptr;
};

} // namespace ov
