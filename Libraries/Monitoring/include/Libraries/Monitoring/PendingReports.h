#pragma once

#include <Libraries/Monitoring/FileSystemMonitoringReport.h>

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <deque>
#include <functional>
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
    const std::deque<FileSystemMonitoringReportPtr>& reports() const noexcept { return m_reports; }

private:
    /// The number of a report in the order of arrival: its place in
    /// `m_reports` once the delivered ones are subtracted.
    using Position = std::uint64_t;
    /// Most paths have one pending report: that one needs no allocation.
    using Positions = boost::container::small_vector<Position, 1>;

    FileSystemMonitoringReport& at(Position position) const
    {
        return *m_reports[static_cast<std::size_t>(position - m_delivered)];
    }
    bool absorb(const Positions& candidates, const FileSystemMonitoringReport& report) const;

    /// A deque, not a list: reports arrive and leave at the ends, and a
    /// burst of thousands then takes one allocation per block, not each.
    std::deque<FileSystemMonitoringReportPtr> m_reports;
    /// How many reports left so far: the position of the oldest pending.
    Position m_delivered = 0;
    /// The pending reports of each path, oldest first: only these can
    /// absorb. A key views the path of the oldest of them, so it holds no
    /// text of its own.
    std::unordered_map<std::string_view, Positions> m_byPath;
};

} // namespace Libraries::Monitoring
