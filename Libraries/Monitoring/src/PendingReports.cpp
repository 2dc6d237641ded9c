/*
 * Holds reports back for a while so that repeats for one path and one set of subscribers merge
 * before delivery. A new report is looked up by path and either folded into a queued one or
 * appended; delivery takes reports from the front once they are old enough. Queue and path index
 * must change together. The index stores positions that include the number already delivered, so
 * they stay valid when the front leaves.
 */
#include <Libraries/Monitoring/PendingReports.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace Libraries::Monitoring {

using Report = FileSystemMonitoringReport;

bool PendingReports::absorb(
    const Positions& candidates, const FileSystemMonitoringReport& report) const
{
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        FileSystemMonitoringReport& pending = at(*it);
        if (pending.subscribers != report.subscribers)
            continue;
        if (pending.kind == report.kind)
            return true;
        if (pending.kind == Report::Added && report.kind == Report::Modified)
            return true;
        if (pending.kind == Report::Modified && report.kind == Report::Removed) {
            // The pending report keeps its place and creation time, so a Modified followed by a
            // Removed goes out once, as Removed, when the Modified was due.
            pending.kind = Report::Removed;
            return true;
        }
    }
    return false;
}

void PendingReports::merge(const std::vector<FileSystemMonitoringReportPtr>& reports)
{
    for (const auto& report : reports) {
        // One lookup per report: a new key views the report queued below,
        // an existing one keeps viewing the oldest of its path.
        const auto [found, isNew] = m_byPath.try_emplace(report->path.native());
        if (!isNew && absorb(found->second, *report))
            continue;
        found->second.push_back(m_delivered + m_reports.size());
        m_reports.push_back(report);
    }
}

void PendingReports::deliver(const boost::posix_time::ptime& now, const Deliver& deliver)
{
    while (!m_reports.empty()) {
        const FileSystemMonitoringReport& front = *m_reports.front();
        if ((now - front.created).total_microseconds() / 1000 < holdMilliseconds)
            return;
        const auto found = m_byPath.find(std::string_view(front.path.native()));
        auto& samePath = found->second;
        samePath.erase(samePath.begin()); // the oldest of its path, too
        if (samePath.empty()) {
            m_byPath.erase(found);
        } else {
            // The key viewed the report that leaves: it moves to the next.
            auto node = m_byPath.extract(found);
            node.key() = at(node.mapped().front()).path.native();
            m_byPath.insert(std::move(node));
        }
        const FileSystemMonitoringReportPtr oldest = std::move(m_reports.front());
        m_reports.pop_front();
        // Goes with the pop to keep positions stable: with 3 delivered and 2 queued the next
        // report gets 3 + 2 = 5, and after this step still 4 + 1 = 5.
        ++m_delivered;
        if (!oldest->subscribers.empty())
            deliver(oldest);
    }
}

} // namespace Libraries::Monitoring
