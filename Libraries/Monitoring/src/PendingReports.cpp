#include <Libraries/Monitoring/PendingReports.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>

namespace Libraries::Monitoring {

using Report = FileSystemMonitoringReport;

namespace {

constexpr std::size_t initialSlots = 64;
/// A table grown beyond this for a burst is let go once nothing is pending.
constexpr std::size_t keptSlots = 4096;
/// How many reports ahead a slot is fetched: a burst's slots are spread
/// over a table larger than the caches, and each would otherwise stall.
constexpr std::size_t fetchAhead = 8;

std::size_t hashOf(std::string_view path)
{
    return std::hash<std::string_view> {}(path);
}

} // namespace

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
            pending.kind = Report::Removed;
            return true;
        }
    }
    return false;
}

std::size_t PendingReports::find(std::string_view path, std::size_t hash) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.positions.empty())
            return i;
        if (slot.hash == hash && at(slot.positions.front()).path.native() == path)
            return i;
    }
}

void PendingReports::release(std::size_t slot)
{
    const std::size_t mask = m_slots.size() - 1;
    m_slots[slot].positions.clear();
    --m_usedSlots;
    // A later slot of the run may fill the gap unless its home lies
    // cyclically within (gap, later]: moving it there would hide it.
    for (std::size_t gap = slot, i = (slot + 1) & mask; !m_slots[i].positions.empty();
         i = (i + 1) & mask) {
        const std::size_t home = m_slots[i].hash & mask;
        const bool homeAfterGap = gap <= i ? (gap < home && home <= i) : (gap < home || home <= i);
        if (homeAfterGap)
            continue;
        m_slots[gap] = std::move(m_slots[i]);
        m_slots[i].positions.clear();
        gap = i;
    }
}

void PendingReports::reserve(std::size_t paths)
{
    // At most half full, so that runs of neighbours stay short.
    std::size_t size = std::max(initialSlots, m_slots.size());
    while (size < 2 * paths)
        size *= 2;
    if (size == m_slots.size())
        return;
    std::vector<Slot> old(size);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (Slot& slot : old) {
        if (slot.positions.empty())
            continue;
        std::size_t i = slot.hash & mask;
        while (!m_slots[i].positions.empty())
            i = (i + 1) & mask;
        m_slots[i] = std::move(slot);
    }
}

void PendingReports::fetch(std::size_t hash) const
{
    __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
}

void PendingReports::merge(const std::vector<FileSystemMonitoringReportPtr>& reports)
{
    // Room for all of them first: no slot moves while later ones are fetched.
    reserve(m_usedSlots + reports.size());
    m_incoming.clear();
    for (const auto& report : reports)
        m_incoming.push_back(hashOf(report->path.native()));
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (i + fetchAhead < reports.size())
            fetch(m_incoming[i + fetchAhead]);
        const FileSystemMonitoringReportPtr& report = reports[i];
        const std::size_t hash = m_incoming[i];
        Slot& slot = m_slots[find(report->path.native(), hash)];
        if (!slot.positions.empty() && absorb(slot.positions, *report))
            continue;
        if (slot.positions.empty()) {
            slot.hash = hash;
            ++m_usedSlots;
        }
        slot.positions.push_back(m_delivered + m_reports.size());
        m_reports.push_back(report);
        m_hashes.push_back(hash);
    }
}

void PendingReports::deliver(const boost::posix_time::ptime& now, const Deliver& deliver)
{
    while (!m_reports.empty()) {
        const FileSystemMonitoringReport& front = *m_reports.front();
        if ((now - front.created).total_microseconds() / 1000 < holdMilliseconds)
            return;
        if (fetchAhead < m_hashes.size())
            fetch(m_hashes[fetchAhead]);
        const std::size_t found = find(front.path.native(), m_hashes.front());
        auto& samePath = m_slots[found].positions;
        // The oldest of its path, too; a path left with none frees its slot.
        if (samePath.size() == 1)
            release(found);
        else
            samePath.erase(samePath.begin());
        const FileSystemMonitoringReportPtr oldest = std::move(m_reports.front());
        m_reports.pop_front();
        m_hashes.pop_front();
        ++m_delivered;
        if (!oldest->subscribers.empty())
            deliver(oldest);
    }
    if (m_slots.size() > keptSlots)
        std::vector<Slot>().swap(m_slots);
}

} // namespace Libraries::Monitoring
