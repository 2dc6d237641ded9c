/*
 * Checks how file system reports for the same path are merged while they wait, and when they are
 * handed on. The short tests build reports at fixed offsets from one start time, merge them, and
 * pass a chosen "now" to deliver, so no test sleeps or reads the clock. The burst test feeds one
 * random stream to PendingReports and to a plain searching model that follows the same rules, and
 * compares what the two deliver and what they keep. Order matters throughout: reports are merged
 * oldest first, and a delivery takes them from the front.
 */
#include <Libraries/Monitoring/PendingReports.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace Libraries::Monitoring {
namespace {

using boost::posix_time::milliseconds;
using Report = FileSystemMonitoringReport;

const boost::posix_time::ptime start(boost::gregorian::date(2026, 1, 1));
// Stand for two subscribers by their addresses alone; the values are not read.
int subscriberA = 0;
int subscriberB = 0;

// Makes a report with exactly one subscriber, created the given number of milliseconds after
// start.
FileSystemMonitoringReportPtr report(
    const char* path, int kind, long atMilliseconds, const void* subscriber = &subscriberA)
{
    auto made = std::make_shared<Report>(path, kind, start + milliseconds(atMilliseconds));
    made->subscribers = { subscriber };
    return made;
}

// Two kinds reported for one path, and the kinds that should still be pending afterwards, oldest
// first.
struct MergeCase {
    const char* name;
    int first;
    int second;
    std::vector<int> pendingKinds;
};

class Merging : public ::testing::TestWithParam<MergeCase> { };

// Merges in two calls, so the second report meets one that is already pending rather than a
// neighbour in its own batch.
TEST_P(Merging, keepsWhatTheSecondReportAdds)
{
    PendingReports pending;
    pending.merge({ report("/t/f", GetParam().first, 0) });
    pending.merge({ report("/t/f", GetParam().second, 10) });

    std::vector<int> kinds;
    for (const auto& kept : pending.reports())
        kinds.push_back(kept->kind);
    EXPECT_EQ(kinds, GetParam().pendingKinds);
    EXPECT_EQ(pending.reports().front()->created, start); // an absorbed report renews nothing
}

// The last argument names each test after its case; GoogleTest needs these names unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(PendingReports, Merging,
    ::testing::Values(
        MergeCase { "modifiedThenRemoved", Report::Modified, Report::Removed, { Report::Removed } },
        MergeCase { "addedThenModified", Report::Added, Report::Modified, { Report::Added } },
        MergeCase { "modifiedTwice", Report::Modified, Report::Modified, { Report::Modified } },
        MergeCase { "removedThenAdded", Report::Removed, Report::Added,
            { Report::Removed, Report::Added } },
        MergeCase { "addedThenRemoved", Report::Added, Report::Removed,
            { Report::Added, Report::Removed } }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PendingReports, otherPathsOrSubscribersAreNotMerged)
{
    PendingReports pending;
    // The second path differs in letter case alone and the third report in its subscriber alone;
    // either difference is enough to keep reports apart.
    pending.merge({ report("/t/f", Report::Modified, 0), report("/t/F", Report::Modified, 1),
        report("/t/f", Report::Modified, 2, &subscriberB) });
    EXPECT_EQ(pending.size(), 3u);
}

TEST(PendingReports, theNewestMatchingReportAbsorbs)
{
    PendingReports pending;
    pending.merge({ report("/t/f", Report::Modified, 0), report("/t/f", Report::Added, 1),
        report("/t/f", Report::Modified, 2) });
    // Added (the newest) swallows Modified; the older Modified stays as it was.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending.reports().front()->kind, Report::Modified);
}

TEST(PendingReports, deliversOldestFirstOnceTwoHundredMillisecondsOld)
{
    PendingReports pending;
    pending.merge({ report("/t/a", Report::Added, 0), report("/t/b", Report::Added, 50),
        report("/t/c", Report::Added, 10) });
    std::vector<std::filesystem::path> delivered;
    const auto collect
        = [&](const FileSystemMonitoringReportPtr& r) { delivered.push_back(r->path); };

    // The oldest report is 199 ms old here, one short of the hold time.
    pending.deliver(start + milliseconds(199), collect);
    EXPECT_TRUE(delivered.empty());
    // "/t/c" is old enough but waits behind the younger "/t/b".
    pending.deliver(start + milliseconds(215), collect);
    EXPECT_EQ(delivered, std::vector<std::filesystem::path> { "/t/a" });
    // At 250 ms "/t/b" is exactly 200 ms old, which is enough, and "/t/c" behind it leaves in the
    // same call.
    pending.deliver(start + milliseconds(250), collect);
    EXPECT_EQ(delivered, (std::vector<std::filesystem::path> { "/t/a", "/t/b", "/t/c" }));
    EXPECT_EQ(pending.size(), 0u);

    // Delivered reports no longer absorb new ones.
    pending.merge({ report("/t/a", Report::Added, 300) });
    EXPECT_EQ(pending.size(), 1u);
}

TEST(PendingReports, aPathStaysFoundAfterItsOldestReportLeaves)
{
    PendingReports pending;
    pending.merge({ report("/t/f", Report::Removed, 0), report("/t/f", Report::Added, 100) });
    std::vector<int> delivered;
    const auto collect = [&](const FileSystemMonitoringReportPtr& r) {
        delivered.push_back(r->kind);
        r->path.clear(); // a receiver's copy: the pending one must not depend on it
    };
    // The Removed is 250 ms old and leaves; the Added is 150 ms old and stays, so the path must
    // remain known although one of its reports is gone.
    pending.deliver(start + milliseconds(250), collect);
    ASSERT_EQ(delivered, std::vector<int> { Report::Removed });

    // The Added still pending for the path absorbs a Modified.
    pending.merge({ report("/t/f", Report::Modified, 260) });
    ASSERT_EQ(pending.size(), 1u);
    pending.deliver(start + milliseconds(500), collect);
    EXPECT_EQ(delivered, (std::vector<int> { Report::Removed, Report::Added }));
    EXPECT_EQ(pending.size(), 0u);
}

TEST(PendingReports, aReportStillFindsItsOwnPathAfterOlderOnesLeft)
{
    PendingReports pending;
    pending.merge({ report("/t/a", Report::Added, 0), report("/t/b", Report::Added, 10),
        report("/t/f", Report::Modified, 50), report("/t/g", Report::Modified, 60) });
    int calls = 0;
    // At 215 ms the first two are 215 and 205 ms old and leave, while those at 50 and 60 stay. The
    // remaining reports thereby move to the front, and a position remembered for "/t/f" must still
    // lead to it.
    pending.deliver(start + milliseconds(215), [&](const auto&) { ++calls; });
    ASSERT_EQ(calls, 2);

    // Removed ends the Modified of "/t/f", not the one beside it.
    pending.merge({ report("/t/f", Report::Removed, 70) });
    std::vector<std::pair<std::filesystem::path, int>> kept;
    for (const auto& left : pending.reports())
        kept.emplace_back(left->path, left->kind);
    EXPECT_EQ(kept,
        (std::vector<std::pair<std::filesystem::path, int>> {
            { "/t/f", Report::Removed }, { "/t/g", Report::Modified } }));
}

/// The merge rules by plain search through every pending report, newest
/// first: what the indexed pending reports must agree with.
class SearchedPending {
public:
    // A pending report of the same path whose kind does not combine with the new one is passed
    // over and the search goes on. With Modified and Added pending, a Removed skips the Added and
    // turns the older Modified into Removed.
    void merge(const FileSystemMonitoringReportPtr& report)
    {
        for (auto it = m_reports.rbegin(); it != m_reports.rend(); ++it) {
            Report& pending = **it;
            // Compares the native strings because path equality goes by elements and would treat
            // "/t//f" and "/t/f" as the same.
            if (pending.path.native() != report->path.native()
                || pending.subscribers != report->subscribers)
                continue;
            // The new report is dropped and the pending one keeps its kind, place and age.
            if (pending.kind == report->kind
                || (pending.kind == Report::Added && report->kind == Report::Modified))
                return;
            // Changes the kind in place, so the Removed takes over the age of the Modified and is
            // delivered no later than that would have been.
            if (pending.kind == Report::Modified && report->kind == Report::Removed) {
                pending.kind = Report::Removed;
                return;
            }
        }
        m_reports.push_back(report);
    }
    // Stops at the first report that is too young, even if older ones lie behind it. Fractions of
    // a millisecond are cut off, so an age of 199.9 ms counts as 199 and waits.
    void deliver(const boost::posix_time::ptime& now, std::vector<std::string>& out)
    {
        while (!m_reports.empty()
            && (now - m_reports.front()->created).total_milliseconds()
                >= PendingReports::holdMilliseconds) {
            // A report without subscribers leaves the queue like the others but is not listed.
            if (!m_reports.front()->subscribers.empty())
                out.push_back(describe(*m_reports.front()));
            m_reports.erase(m_reports.begin());
        }
    }
    // Puts path, kind, number of subscribers and presence of subscriberB into one string, so both
    // sides can be compared and a failure can be read. The creation time is left out; it shows
    // through the moment of delivery.
    static std::string describe(const Report& report)
    {
        return report.path.native() + " " + std::to_string(report.kind) + " "
            + std::to_string(report.subscribers.size()) + " "
            + std::to_string(report.subscribers.count(&subscriberB));
    }
    const std::vector<FileSystemMonitoringReportPtr>& reports() const { return m_reports; }

private:
    std::vector<FileSystemMonitoringReportPtr> m_reports;
};

struct BurstCase {
    const char* name;
    // Paths are drawn from this many names; fewer names mean more repeats and so more merging.
    int paths;
    /// Time between two reports: 200 ms over it is how many are pending.
    long microsecondsApart;
    int reports;
};

class LongBurst : public ::testing::TestWithParam<BurstCase> { };

TEST_P(LongBurst, mergesAndDeliversAsAPlainSearchWould)
{
    // Paths leaving and coming back while others stay: every path must
    // stay found until its last report left, in a crowded small index
    // (whose runs of neighbours wrap around its end) as in a large one.
    const BurstCase& burst = GetParam();
    // The fixed seed repeats the same stream in each run. Taking remainders instead of using a
    // standard distribution keeps it the same across standard libraries too.
    std::mt19937 random(7);
    PendingReports pending;
    SearchedPending searched;
    std::vector<std::string> delivered;
    std::vector<std::string> expected;
    for (int i = 0; i < burst.reports; ++i) {
        // Times grow with i, so reports arrive in the order of their creation.
        const auto at = start + boost::posix_time::microseconds(i * burst.microsecondsApart);
        const std::string path = "/t/" + std::to_string(random() % burst.paths);
        const int kind = static_cast<int>(random() % 4);
        const void* subscriber = random() % 8 == 0 ? &subscriberB : &subscriberA;
        // Each side gets its own copy: merging changes kinds in place.
        for (int side = 0; side < 2; ++side) {
            auto made = std::make_shared<Report>(path, kind, at);
            made->subscribers = { subscriber };
            if (side == 0)
                pending.merge({ made });
            else
                searched.merge(made);
        }
        // Delivering at every seventh report lets several fall due in one call and leaves merges
        // in between.
        if (i % 7 == 0) {
            pending.deliver(at, [&](const FileSystemMonitoringReportPtr& r) {
                delivered.push_back(SearchedPending::describe(*r));
            });
            searched.deliver(at, expected);
            // Stops at the first difference, since later ones could merely follow from it.
            ASSERT_EQ(delivered, expected) << "after report " << i;
            delivered.clear();
            expected.clear();
        }
    }
    // Reports still held at the end are compared as well, place by place; the sizes must agree
    // first because the loop indexes both lists.
    ASSERT_EQ(pending.size(), searched.reports().size());
    for (std::size_t i = 0; i < pending.size(); ++i) {
        EXPECT_EQ(SearchedPending::describe(*pending.reports()[i]),
            SearchedPending::describe(*searched.reports()[i]));
    }
}

// At 6.5 ms apart about 30 reports fall within 200 ms; at 0.33 ms about 600 do, before merging.
INSTANTIATE_TEST_SUITE_P(PendingReports, LongBurst,
    ::testing::Values(BurstCase { "aboutThirtyPathsPending", 64, 6500, 30000 },
        BurstCase { "hundredsOfPathsPending", 1000, 330, 12000 }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PendingReports, aBurstDeliveredToTheLastLeavesThemMergingAsBefore)
{
    PendingReports pending;
    std::vector<FileSystemMonitoringReportPtr> burst;
    for (int i = 0; i < 5000; ++i)
        burst.push_back(report(("/t/" + std::to_string(i)).c_str(), Report::Added, 0));
    pending.merge(burst);
    std::size_t delivered = 0;
    // The reports share one creation time, so a single call at exactly 200 ms empties the whole
    // queue.
    pending.deliver(start + milliseconds(200), [&](const auto&) { ++delivered; });
    ASSERT_EQ(delivered, burst.size());

    // A leftover entry for the delivered "/t/7" could catch the Modified. Instead it is queued
    // anew, the Removed then changes it in place, and with "/t/8" two reports are pending.
    pending.merge({ report("/t/7", Report::Modified, 300), report("/t/7", Report::Removed, 301),
        report("/t/8", Report::Added, 302) });
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending.reports().front()->kind, Report::Removed);
}

TEST(PendingReports, reportsWithoutSubscribersAreDroppedUndelivered)
{
    PendingReports pending;
    auto nobody = report("/t/a", Report::Added, 0);
    nobody->subscribers.clear();
    pending.merge({ nobody });
    int calls = 0;
    // At 300 ms the report is past its hold time, so it leaves the queue, but without a call.
    pending.deliver(start + milliseconds(300), [&](const auto&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pending.size(), 0u);
}

} // namespace
} // namespace Libraries::Monitoring
