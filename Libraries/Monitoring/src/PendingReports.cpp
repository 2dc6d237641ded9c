#include <Libraries/Monitoring/PendingReports.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace Libraries::Monitoring {

using Report = FileSystemMonitoringReport;

bool PendingReports::absorb(const FileSystemMonitoringReport& report)
{
    const auto found = m_byPath.find(report.path.native());
    if (found == m_byPath.end())
        return false;
    const auto& candidates = found->second;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        FileSystemMonitoringReport& pending = ***it;
        if (pending.subscribers != report.subscribers)
            continue;
        if (pending.kind == report.kind)
            return true;
        if (pending.kind == Report::Added && report.kind == Report::Modified)
            return true;
        if (pending.kind == Report::Modified && report.kind == Report::Removed) {
            pending.kind = Report::Removed;
            return true;
        }
    }
    return false;
}

void PendingReports::merge(const std::vector<FileSystemMonitoringReportPtr>& reports)
{
    for (const auto& report : reports) {
        if (absorb(*report))
            continue;
        m_reports.push_back(report);
        m_byPath[report->path.native()].push_back(std::prev(m_reports.end()));
    }
}

void PendingReports::deliver(const boost::posix_time::ptime& now, const Deliver& deliver)
{
    while (!m_reports.empty()) {
        const FileSystemMonitoringReportPtr oldest = m_reports.front();
        if ((now - oldest->created).total_microseconds() / 1000 < holdMilliseconds)
            return;
        auto& samePath = m_byPath[oldest->path.native()];
        samePath.erase(samePath.begin()); // the oldest of its path, too
        if (samePath.empty())
            m_byPath.erase(oldest->path.native());
        m_reports.pop_front();
        if (!oldest->subscribers.empty())
            deliver(oldest);
    }
}

} // namespace Libraries::Monitoring
