#pragma once

#include <Libraries/Control/Base/ControlThread.h>
#include <Libraries/Materials/Control/NavigationTypes.h>

#include <memory>

namespace Libraries::Materials::Control {

/// Runs reload jobs for the monitored material lists, one after the other on
/// a control thread of its own ("MonitoringControlThread"); none cancels
/// another. Signals are emitted on that thread and shared with the
/// controllers as the navigation control's are.
class MonitoringControl {
public:
    using StatusSignal = decltype(ReloadSignals::reloadStatusChanged);
    using ReloadedSignal = decltype(ReloadSignals::materialsReloaded);
    using ErrorSignal = Libraries::Control::Base::ControlThread::ErrorSignal;

    explicit MonitoringControl(double batchMilliseconds = defaultBatchMilliseconds);
    ~MonitoringControl();
    MonitoringControl(const MonitoringControl&) = delete;
    MonitoringControl& operator=(const MonitoringControl&) = delete;

    /// Queues a job re-reading `materials` for `requester`.
    void reload(
        const void* requester, Descriptor::MaterialDescriptorListPtr materials, bool allowCatalog);

    StatusSignal& reloadStatusChanged() noexcept { return m_signals->reloadStatusChanged; }
    ReloadedSignal& materialsReloaded() noexcept { return m_signals->materialsReloaded; }
    /// Exceptions escaping a reload job (the control thread's own reports).
    ErrorSignal& errorOccurred() noexcept { return m_controlThread.errorOccurred(); }

private:
    std::shared_ptr<ReloadSignals> m_signals;
    double m_batchMilliseconds;
    Libraries::Control::Base::ControlThread m_controlThread;
};

} // namespace Libraries::Materials::Control
