#pragma once

#include <Libraries/Control/Messages/LoggingHandler.h>

#include <miravel/utils/Progress.h>

#include <boost/signals2/signal.hpp>

#include <functional>
#include <mutex>
#include <string>

namespace Libraries::Control::Progress {

/// A fraction of work done, always within [0, 1].
struct ProcessingProgress {
    double fraction = 0.0;
};

/// What long operations report to: a progress listener that turns progress
/// and action texts into signals and, as a logging handler, log lines into
/// Info messages. The stored fraction is not clamped, so an increment past
/// 1 carries into later ones; the emitted one is. Signals are emitted in the
/// reporting thread, after the fraction lock is released. Progress may come
/// from several threads at once; action texts from one at a time.
class ProgressHandler : public MIRAVEL::utils::IncrementableProgressListener,
                        public Messages::LoggingHandler {
public:
    using ProgressSignal = boost::signals2::signal<void(ProcessingProgress)>;
    using TextSignal = boost::signals2::signal<void(std::wstring)>;

    ProgressHandler();
    ~ProgressHandler() override;

    /// An Info message without details.
    void log(const std::wstring& text) override;
    /// True only when a cancel callback is set and answers true.
    bool wasCanceled() override;
    void setProgress(double fraction) override;
    using IncrementableProgressListener::setActionText;
    /// A text that is not empty and differs from the last is logged first;
    /// every text is stored and emitted.
    void setActionText(const std::wstring& text) override;
    /// The record computed at construction.
    MIRAVEL::utils::ThreadCount getThreadCount() override;
    void incrementProgress(double increment) override;

    void setCancelCallback(std::function<bool()> callback);
    ProgressSignal& progressChanged() noexcept { return m_progressChanged; }
    TextSignal& actionTextChanged() noexcept { return m_actionTextChanged; }

private:
    void emitProgress(double fraction);

    ProgressSignal m_progressChanged;
    TextSignal m_actionTextChanged;
    std::function<bool()> m_cancelCallback;
    MIRAVEL::utils::ThreadCount m_threadSettings;
    std::mutex m_fractionMutex;
    double m_fraction = 0.0;
    std::wstring m_actionText;
};

} // namespace Libraries::Control::Progress
