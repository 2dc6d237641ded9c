/*
 * Runs a background thread that turns subscribers' folder requests into watches and sends the file
 * changes it sees out as signals. Callers only append to a queue; the thread's loop reads changes
 * into the pending reports, emits those that are old enough, then serves the queued requests,
 * which update its tree. Queue, signals and stop flag sit in one state object that the thread
 * co-owns, so the monitor can let go of a slow thread. Shutting down sets the flag, which the
 * loops test on every round.
 */
#include <Libraries/Monitoring/DataMonitor.h>

#include <Libraries/Monitoring/MetaTypes.h>
#include <Libraries/Monitoring/MonitoringTree.h>
#include <Libraries/Monitoring/PendingReports.h>

#include <ov/base/crash/CrashHandling.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/thread/thread.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <shared_mutex>

namespace Libraries::Monitoring {

// Within this file only the constructor reads it, so a later change neither starts nor ends a
// thread.
bool monitoringEnabled = true;

namespace {
constexpr const char* threadName = "FileMonitoringThread";
}

struct DataMonitor::State {
    MaterialRenamedSignal materialRenamed;
    DescriptorChangedSignal descriptorChanged;
    ReportSignal fileOrDirectoryChanged;
    std::atomic<bool> stopRequested { false };
    std::atomic<int> overflowCount { 0 };

    // Guards `requests`. The stop flag is atomic and read without it, but set under it for the
    // sake of `pause`.
    mutable std::shared_mutex requestLock;
    // The `_any` kind, because `pause` waits with a shared lock, which `std::condition_variable`
    // does not accept.
    std::condition_variable_any requestCondition;
    std::deque<FileSystemMonitoringRequestPtr> requests;

    // The monitoring thread's own; made on it, so nothing else touches them.
    std::shared_ptr<MonitoringTree> tree;
    PendingReports pending;
    /// Filled by every wait: its storage stays for the next burst.
    std::vector<FileSystemMonitoringReportPtr> seen;

    void waitAndMerge(int milliseconds)
    {
        if (tree->wait(milliseconds, seen))
            pending.merge(seen);
        seen.clear();
        // The tree belongs to this thread, so its count is copied into an atomic that other
        // threads may read.
        overflowCount = tree->overflowCount();
    }

    void deliverReports()
    {
        // This is the clock that stamps `created`, so the difference is a report's age: one
        // stamped 12:00:00.000 is due from 12:00:00.200. The slots run here without the request
        // lock, so they may queue requests, but a slow slot delays the next read.
        pending.deliver(boost::posix_time::microsec_clock::local_time(),
            [this](
                const FileSystemMonitoringReportPtr& report) { fileOrDirectoryChanged(report); });
    }

    FileSystemMonitoringRequestPtr takeRequest()
    {
        std::unique_lock lock(requestLock);
        if (requests.empty())
            return nullptr;
        FileSystemMonitoringRequestPtr request = requests.front();
        requests.pop_front();
        return request;
    }

    bool hasRequests() const
    {
        std::shared_lock lock(requestLock);
        return !requests.empty();
    }

    // Null entries are skipped and a null list counts as empty, so with `Replace` it takes the
    // subscriber off all its folders.
    void processRequest(const FileSystemMonitoringRequest& request)
    {
        std::vector<std::filesystem::path> paths;
        if (request.paths) {
            for (const auto& path : *request.paths) {
                if (path)
                    paths.push_back(*path);
            }
        }
        // `unique` drops only neighbouring equals, hence the sort: b, a, b becomes a, b.
        std::sort(paths.begin(), paths.end());
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
        std::vector<std::filesystem::path> existing;
        for (const auto& path : paths) {
            std::error_code error;
            // A path that access rights hide is kept, since it may well exist; a missing one is
            // dropped from the request.
            if (std::filesystem::exists(path, error) || error == std::errc::permission_denied)
                existing.push_back(path);
        }
        tree->update(
            existing, request.subscriber, request.mode == FileSystemMonitoringRequest::Add);
    }

    void processRequests()
    {
        while (hasRequests() && !stopRequested) {
            const FileSystemMonitoringRequestPtr request = takeRequest();
            if (!request)
                break;
            processRequest(*request);
            // Polling and delivering after each request keeps reports moving while a long queue is
            // served.
            waitAndMerge(0);
            deliverReports();
        }
    }

    /// A pause after a failure that ends early when the monitor stops.
    void pause()
    {
        std::shared_lock lock(requestLock);
        requestCondition.wait_for(
            lock, std::chrono::seconds(1), [this] { return stopRequested.load(); });
    }

    void loop()
    {
        tree = std::make_shared<MonitoringTree>();
        while (!stopRequested) {
            try {
                waitAndMerge(100);
                deliverReports();
                processRequests();
            } catch (...) {
                // An exception ends only the current pass; the pause keeps a lasting failure from
                // spinning the loop.
                pause();
            }
        }
        tree->clear();
    }

    static void threadMain(const std::shared_ptr<State>& state)
    {
        const ov::CrashHandling::CrashSafeThreadScope scope(threadName);
        auto body = [&state] {
            try {
                state->loop();
            } catch (...) {
                // Only the tree's creation can throw here (no inotify
                // descriptor left): the monitor then stays silent.
            }
        };
        ov::CrashHandling::TemplSafeCallData<decltype(body)> call(
            threadName, ov::CrashHandling::GetDefaultCrashHandler(), body);
        ov::CrashHandling::SafeCallImpl(&call);
    }
};

std::shared_ptr<DataMonitor> DataMonitor::getInstance()
{
    // A local static is initialised once even when first calls race, so they share one monitor and
    // one thread.
    static const std::shared_ptr<DataMonitor> instance = std::make_shared<DataMonitor>();
    return instance;
}

DataMonitor::DataMonitor()
    : m_state(std::make_shared<State>())
{
    registerMetaTypes();
    // The lambda copies the shared state and leaves `this` out, which is what lets the thread
    // outlive the monitor.
    if (monitoringEnabled)
        m_thread = std::make_unique<boost::thread>([state = m_state] { State::threadMain(state); });
}

DataMonitor::~DataMonitor()
{
    stop();
}

void DataMonitor::requestMonitoring(PathListPtr paths, Subscriber subscriber, int mode)
{
    auto request = std::make_shared<FileSystemMonitoringRequest>();
    request->paths = std::move(paths);
    request->subscriber = subscriber;
    request->mode = mode;
    {
        std::unique_lock lock(m_state->requestLock);
        m_state->requests.push_back(std::move(request));
    }
    m_state->requestCondition.notify_all();
}

void DataMonitor::notifyDescriptorChanged(const Descriptor::MonitorableDescriptor& descriptor)
{
    // The slots run on the caller's thread before this returns, and all of them share the one
    // copy.
    m_state->descriptorChanged(descriptor.cloneMonitorable());
}

void DataMonitor::stop()
{
    // Slots go first, so reports emitted while the thread winds down reach nobody.
    m_state->materialRenamed.disconnect_all_slots();
    m_state->descriptorChanged.disconnect_all_slots();
    m_state->fileOrDirectoryChanged.disconnect_all_slots();
    // Also the way out of a second call, such as the destructor's after an explicit `stop`.
    if (!m_thread)
        return;
    {
        // Without the lock, the flag could change between the test in `pause` and its sleep, and
        // the notification would be missed.
        std::unique_lock lock(m_state->requestLock);
        m_state->stopRequested = true;
    }
    m_state->requestCondition.notify_all();
    if (!m_thread->try_join_for(boost::chrono::seconds(5)))
        m_thread->detach(); // it keeps its share of the state alive
    m_thread.reset();
}

std::vector<FileSystemMonitoringRequestPtr> DataMonitor::queuedRequests() const
{
    std::shared_lock lock(m_state->requestLock);
    return { m_state->requests.begin(), m_state->requests.end() };
}

int DataMonitor::overflowCount() const
{
    return m_state->overflowCount;
}

DataMonitor::MaterialRenamedSignal& DataMonitor::materialRenamed() noexcept
{
    return m_state->materialRenamed;
}

DataMonitor::DescriptorChangedSignal& DataMonitor::descriptorChanged() noexcept
{
    return m_state->descriptorChanged;
}

DataMonitor::ReportSignal& DataMonitor::fileOrDirectoryChanged() noexcept
{
    return m_state->fileOrDirectoryChanged;
}

} // namespace Libraries::Monitoring
