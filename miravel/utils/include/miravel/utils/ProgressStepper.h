#pragma once

#include <miravel/utils/Progress.h>

#include <memory>

namespace MIRAVEL::utils {

/// Reports a task of `total` weighted steps to a listener (which may be
/// null): each advance moves the current step, at most to the total, and
/// reports current / total.
class ProgressStepper {
public:
    ProgressStepper(ProgressListener* listener, int total)
        : m_listener(listener)
        , m_total(total)
    {
    }

    void advanceBy(int steps);
    int current() const noexcept { return m_current; }
    int total() const noexcept { return m_total; }
    /// A listener for the next `steps` steps; null without a listener.
    std::unique_ptr<SubProgressListenerProxy> subProgress(int steps) const;

private:
    ProgressListener* m_listener;
    int m_total;
    int m_current = 0;
};

} // namespace MIRAVEL::utils
