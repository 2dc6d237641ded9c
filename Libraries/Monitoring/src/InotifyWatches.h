#pragma once

#include <Libraries/Monitoring/FileSystemMonitoringReport.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace Libraries::Monitoring {

struct MonitoringTreeNode;

/// One inotify descriptor with the watches of the watched tree nodes: a
/// node's folder and every folder below it, added as folders appear and
/// dropped as they go. Turns the kernel's events into reports without
/// subscribers. Used by the monitoring thread only.
class InotifyWatches {
public:
    InotifyWatches();
    ~InotifyWatches();
    InotifyWatches(const InotifyWatches&) = delete;
    InotifyWatches& operator=(const InotifyWatches&) = delete;

    /// Watches `node`'s folder and its subfolders; false when the folder
    /// itself cannot be watched.
    bool watch(MonitoringTreeNode& node);
    void unwatch(const MonitoringTreeNode& node);
    /// Appends to `reports` those of the events that arrive within
    /// `milliseconds` (0 polls); nothing on time-out.
    void read(int milliseconds, std::vector<FileSystemMonitoringReportPtr>& reports);
    int overflowCount() const noexcept { return m_overflowCount; }

private:
    struct Watch {
        const MonitoringTreeNode* node = nullptr;
        /// The folder below the node's folder ("" for the folder itself).
        std::filesystem::path relative;
    };
    struct Event {
        int wd = -1;
        std::uint32_t mask = 0;
        std::uint32_t cookie = 0;
        /// A view into the read buffer: most names only end up in one joined path.
        std::string_view name;
    };
    /// A move out still waiting for its move in, within one read.
    struct MoveOut {
        std::uint32_t cookie;
        std::filesystem::path path;
        const MonitoringTreeNode* node;
        bool direct;
    };

    bool addFolder(const MonitoringTreeNode& node, const std::filesystem::path& relative,
        std::vector<FileSystemMonitoringReportPtr>* contentsAdded);
    void removeFolder(const MonitoringTreeNode& node, const std::filesystem::path& relative);
    void translate(const Event& event, std::vector<FileSystemMonitoringReportPtr>& reports,
        std::vector<MoveOut>& movedOut);
    void reportOverflow(std::vector<FileSystemMonitoringReportPtr>& reports) const;

    /// Room for a few thousand events: a gathered burst takes few reads.
    static constexpr std::size_t bufferSize = 65536;

    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    std::map<int, Watch> m_watches;
    int m_overflowCount = 0;
    boost::posix_time::ptime m_readAt;
};

} // namespace Libraries::Monitoring
