#pragma once

#include <Libraries/Monitoring/FileSystemMonitoringReport.h>

#include <boost/container/small_vector.hpp>

#include <functional>
#include <list>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Libraries::Monitoring {

/// Reports held back until they are 200 ms old, oldest first. A new report
/// merges into the newest pending one of the same path and subscribers when
/// it adds nothing (same kind; Modified after Added) or ends it (Removed
/// after Modified turns that one into Removed). Used by one thread only.
class PendingReports {
public:
    using Deliver = std::function<void(const FileSystemMonitoringReportPtr&)>;
    static constexpr long holdMilliseconds = 200;

    void merge(const std::vector<FileSystemMonitoringReportPtr>& reports);
    /// Hands every report at least 200 whole milliseconds older than `now`
    /// to `deliver`, oldest first, stopping at the first younger one.
    void deliver(const boost::posix_time::ptime& now, const Deliver& deliver);

    std::size_t size() const noexcept { return m_reports.size(); }
    const std::list<FileSystemMonitoringReportPtr>& reports() const noexcept { return m_reports; }

private:
    using Position = std::list<FileSystemMonitoringReportPtr>::iterator;
    /// Most paths have one pending report: that one needs no allocation.
    using Positions = boost::container::small_vector<Position, 1>;

    static bool absorb(const Positions& candidates, const FileSystemMonitoringReport& report);

    std::list<FileSystemMonitoringReportPtr> m_reports;
    /// The pending reports of each path, oldest first: only these can absorb.
    /// Keyed by a view of the oldest one's path, which a pending report keeps.
    /// The standard hash of views lets the table keep each key's hash, so a
    /// lookup compares paths only on a match.
    std::unordered_map<std::string_view, Positions> m_byPath;
};

} // namespace Libraries::Monitoring
