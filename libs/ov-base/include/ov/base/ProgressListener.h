#pragma once

#include <ov/base/Export.h>

#include <string>

namespace ov {

class LocalizableString;

/// Receives log lines from long-running library code.
class OV_BASE_EXPORT LoggingListener {
public:
    LoggingListener() = default;
    LoggingListener(const LoggingListener&) = default;
    LoggingListener(LoggingListener&&) = default;
    LoggingListener& operator=(const LoggingListener&) = default;
    LoggingListener& operator=(LoggingListener&&) = default;
    virtual ~LoggingListener() = default;

    virtual void log(const std::wstring& text) = 0;
};

/// Receives progress, action texts and log lines from long-running library
/// code, and tells it whether the user cancelled. Implemented by the program;
/// the library talks to it through `ov::Progress` and its derived senders.
class OV_BASE_EXPORT ProgressListener : public LoggingListener {
public:
    ProgressListener() = default;
    ProgressListener(const ProgressListener&) = default;
    ProgressListener(ProgressListener&&) = default;
    ProgressListener& operator=(const ProgressListener&) = default;
    ProgressListener& operator=(ProgressListener&&) = default;
    ~ProgressListener() override = default;

    void log(const std::wstring& text) override = 0;
    virtual bool wasCanceled() = 0;
    /// `fraction` is in [0, 1], or not a number if the sender got one.
    virtual void setProgress(double fraction) = 0;
    /// Passes the untranslated text to the wide-text form; override to
    /// translate it.
    virtual void setActionText(const LocalizableString& text);
    virtual void setActionText(const std::wstring& text) = 0;
};

} // namespace ov
