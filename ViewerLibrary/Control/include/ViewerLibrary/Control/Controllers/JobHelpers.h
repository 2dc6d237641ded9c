#pragma once

#include <ViewerLibrary/Control/ScenesControlSignals.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace Libraries::ViewerLibrary::Control::Controllers {

/// What the batch timer reads; tests replace it.
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

/// The wall-clock spacing of delivered batches: due 500 ms after it was
/// started (at the controller's construction, when the request is queued)
/// or last restarted.
class BatchTimer {
public:
    static constexpr double batchMilliseconds = 500.0;

    explicit BatchTimer(SteadyClock clock);
    bool isDue() const;
    void restart();

private:
    SteadyClock m_clock;
    std::chrono::steady_clock::time_point m_start;
};

/// Reports the failures of single items of a job as abortable, suppressible
/// messages that the receiver answers before it returns; after "Do not
/// show again" it stays silent.
class AnswerableErrors {
public:
    using ErrorSignal = decltype(ScenesControlSignals::errorOccurred);

    explicit AnswerableErrors(std::shared_ptr<ErrorSignal> signal);
    /// True when the user asked to abort the job.
    bool report(const std::exception_ptr& error);

private:
    std::shared_ptr<ErrorSignal> m_signal;
    bool m_suppressed = false;
};

} // namespace Libraries::ViewerLibrary::Control::Controllers
