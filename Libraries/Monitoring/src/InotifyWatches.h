#pragma once

#include <Libraries/Monitoring/FileSystemMonitoringReport.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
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
    /// Reports of the events that arrive within `milliseconds` (0 polls), or
    /// nothing on time-out.
    std::optional<std::vector<FileSystemMonitoringReportPtr>> read(int milliseconds);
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
        /// Kept as text: most names only end up in one joined path.
        std::string name;
    };

    bool addFolder(const MonitoringTreeNode& node, const std::filesystem::path& relative,
        std::vector<FileSystemMonitoringReportPtr>* contentsAdded);
    void removeFolder(const MonitoringTreeNode& node, const std::filesystem::path& relative);
    std::vector<Event> readEvents();
    std::vector<FileSystemMonitoringReportPtr> translate(const std::vector<Event>& events);
    void reportOverflow(std::vector<FileSystemMonitoringReportPtr>& reports) const;

    int m_fd = -1;
    std::map<int, Watch> m_watches;
    int m_overflowCount = 0;
    boost::posix_time::ptime m_readAt;
};

} // namespace Libraries::Monitoring
