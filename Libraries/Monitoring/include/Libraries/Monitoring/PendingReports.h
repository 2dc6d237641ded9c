#pragma once

#include <Libraries/Monitoring/FileSystemMonitoringReport.h>

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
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

    /// The pending reports of one path, oldest first: only these can
    /// absorb. The path itself is the oldest one's, so a slot holds no text.
    struct Slot {
        std::size_t hash = 0;
        Positions positions; // empty: a free slot
    };

    FileSystemMonitoringReport& at(Position position) const
    {
        return *m_reports[static_cast<std::size_t>(position - m_delivered)];
    }
    bool absorb(const Positions& candidates, const FileSystemMonitoringReport& report) const;
    /// The slot holding `path`, or the free slot where it would go.
    std::size_t find(std::string_view path, std::size_t hash) const;
    /// Empties a slot, moving later ones of its probe run back into the gap.
    void release(std::size_t slot);
    /// Makes room for `paths` in one step, when there is not enough.
    void reserve(std::size_t paths);
    /// Asks for the home slot of `hash` to be brought into the cache.
    void fetch(std::size_t hash) const;

    /// A deque, not a list: reports arrive and leave at the ends, and a
    /// burst of thousands then takes one allocation per block, not each.
    std::deque<FileSystemMonitoringReportPtr> m_reports;
    /// The hash of each pending report's path, beside it.
    std::deque<std::size_t> m_hashes;
    /// The hashes of the reports being merged, computed ahead of the lookups.
    std::vector<std::size_t> m_incoming;
    /// How many reports left so far: the position of the oldest pending.
    Position m_delivered = 0;
    /// The paths with pending reports, open-addressed with linear probing
    /// (a power-of-two size, at most half full). A burst keeps thousands of
    /// paths pending, far apart in memory: a lookup here reads one slot or
    /// a few neighbours, and a new path takes no allocation, where a node
    /// table would visit nodes scattered over the heap.
    std::vector<Slot> m_slots;
    std::size_t m_usedSlots = 0;
};

} // namespace Libraries::Monitoring
