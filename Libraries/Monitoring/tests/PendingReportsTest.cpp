#include <Libraries/Monitoring/PendingReports.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

namespace Libraries::Monitoring {
namespace {

using boost::posix_time::milliseconds;
using Report = FileSystemMonitoringReport;

const boost::posix_time::ptime start(boost::gregorian::date(2026, 1, 1));
int subscriberA = 0;
int subscriberB = 0;

FileSystemMonitoringReportPtr report(
    const char* path, int kind, long atMilliseconds, const void* subscriber = &subscriberA)
{
    auto made = std::make_shared<Report>(path, kind, start + milliseconds(atMilliseconds));
    made->subscribers = { subscriber };
    return made;
}

struct MergeCase {
    const char* name;
    int first;
    int second;
    std::vector<int> pendingKinds;
};

class Merging : public ::testing::TestWithParam<MergeCase> { };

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

    pending.deliver(start + milliseconds(199), collect);
    EXPECT_TRUE(delivered.empty());
    // "/t/c" is old enough but waits behind the younger "/t/b".
    pending.deliver(start + milliseconds(215), collect);
    EXPECT_EQ(delivered, std::vector<std::filesystem::path> { "/t/a" });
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

TEST(PendingReports, reportsWithoutSubscribersAreDroppedUndelivered)
{
    PendingReports pending;
    auto nobody = report("/t/a", Report::Added, 0);
    nobody->subscribers.clear();
    pending.merge({ nobody });
    int calls = 0;
    pending.deliver(start + milliseconds(300), [&](const auto&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pending.size(), 0u);
}

} // namespace
} // namespace Libraries::Monitoring
