#pragma once

#include <Libraries/Control/Base/ControlThread.h>
#include <Libraries/Materials/Control/NavigationTypes.h>

#include <memory>

namespace Libraries::Materials::Control {

/// Runs the browser's navigation requests on a control thread of its own
/// ("NavigationControlThread"); a new request cancels all older work. The
/// controllers emit on the control thread; `cancel`'s `Canceled` record
/// comes on the caller's. Listeners re-post to the GUI thread. Its signals
/// live in a holder shared with the controllers, and are cut off from their
/// listeners when the control goes, so a controller its thread gave up on
/// reaches nobody.
class NavigationControl {
public:
    using MaterialsLoadedSignal = decltype(NavigationSignals::materialsLoaded);
    using StatusSignal = decltype(NavigationSignals::navigationStatusChanged);
    using ErrorSignal = decltype(NavigationSignals::errorOccurred);

    explicit NavigationControl(double batchMilliseconds = defaultBatchMilliseconds);
    ~NavigationControl();
    NavigationControl(const NavigationControl&) = delete;
    NavigationControl& operator=(const NavigationControl&) = delete;

    /// Cancels all queued and running navigation work, then queues `request`.
    void navigate(const NavigationRequestPtr& request);
    /// Cancels all navigation work and emits one `Canceled` record.
    void cancel();

    MaterialsLoadedSignal& materialsLoaded() noexcept { return m_signals->materialsLoaded; }
    StatusSignal& navigationStatusChanged() noexcept { return m_signals->navigationStatusChanged; }
    /// Failures of the controllers and exceptions escaping them.
    ErrorSignal& errorOccurred() noexcept { return m_signals->errorOccurred; }

private:
    std::shared_ptr<NavigationSignals> m_signals;
    double m_batchMilliseconds;
    Libraries::Control::Base::ControlThread m_controlThread;
};

} // namespace Libraries::Materials::Control
