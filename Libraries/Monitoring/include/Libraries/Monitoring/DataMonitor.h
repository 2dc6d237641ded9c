#pragma once

#include <Libraries/Monitoring/Descriptor/MonitorableDescriptor.h>
#include <Libraries/Monitoring/FileSystemMonitoringReport.h>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <vector>

namespace boost {
class thread;
}

namespace Libraries::Monitoring {

/// While true when the monitor is created, it runs its thread; read again by
/// `stop`. The application turns it off before it creates its objects.
extern bool monitoringEnabled;

/// The process-wide watcher of the folders its subscribers ask for. A thread
/// named "FileMonitoringThread" serves the requests, watches the folders
/// with inotify, holds each report 200 ms, merging repeats, and emits it on
/// `fileOrDirectoryChanged` (on that thread) naming its subscribers.
/// Requests may come from any thread. The signals, the request queue and the
/// stop flag are co-owned by the thread, so a thread that outlives `stop` or
/// the monitor itself touches nothing freed.
class DataMonitor {
public:
    using MaterialRenamedSignal = boost::signals2::signal<void(
        Descriptor::MonitorableDescriptorPtr, std::wstring, std::string)>;
    using DescriptorChangedSignal
        = boost::signals2::signal<void(Descriptor::MonitorableDescriptorPtr)>;
    using ReportSignal = boost::signals2::signal<void(FileSystemMonitoringReportPtr)>;

    /// The one monitor, created by the first call.
    static std::shared_ptr<DataMonitor> getInstance();

    DataMonitor();
    ~DataMonitor();
    DataMonitor(const DataMonitor&) = delete;
    DataMonitor& operator=(const DataMonitor&) = delete;

    /// Queues the request and wakes the thread; does not wait.
    void requestMonitoring(
        PathListPtr paths, Subscriber subscriber, int mode = FileSystemMonitoringRequest::Replace);
    /// Emits `descriptorChanged` with a copy of `descriptor`.
    void notifyDescriptorChanged(const Descriptor::MonitorableDescriptor& descriptor);
    /// Disconnects every slot; with monitoring on, ends the thread, waiting
    /// for it at most 5 s (one that takes longer is left running).
    void stop();

    /// The requests not yet served (all of them while monitoring is off).
    std::vector<FileSystemMonitoringRequestPtr> queuedRequests() const;
    /// Kernel queue overflows seen by the thread so far.
    int overflowCount() const;

    MaterialRenamedSignal& materialRenamed() noexcept;
    DescriptorChangedSignal& descriptorChanged() noexcept;
    ReportSignal& fileOrDirectoryChanged() noexcept;

private:
    struct State;

    std::shared_ptr<State> m_state;
    std::unique_ptr<boost::thread> m_thread;
};

} // namespace Libraries::Monitoring
