/*
 * Exercises the monitor end to end: real changes in scratch folders pass through inotify, the tree
 * and the hold to a signal slot on the monitoring thread. The fixture subscribes a client by its
 * address, and the client keeps only reports that name this address. Tests wait for an expected
 * number of reports, then for a quiet period that would reveal surplus ones. The last test ends a
 * whole process while a slot is still running.
 */
#include <Libraries/Monitoring/DataMonitor.h>

#include <TestTools.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace Libraries::Monitoring {
namespace {

using namespace std::chrono_literals;
using Report = FileSystemMonitoringReport;

/// Collects the reports naming it, with their delivery times, from the
/// monitoring thread.
class SubscribingClient {
public:
    explicit SubscribingClient(const std::shared_ptr<DataMonitor>& monitor)
        : m_connection(monitor->fileOrDirectoryChanged().connect(
            [this](const FileSystemMonitoringReportPtr& report) { receive(report); }))
    {
    }

    struct Received {
        FileSystemMonitoringReportPtr report;
        boost::posix_time::ptime at;
    };

    /// Waits until `count` reports arrived or `limit` passed.
    std::vector<Received> waitFor(std::size_t count, std::chrono::milliseconds limit = 5s)
    {
        std::unique_lock lock(m_mutex);
        // Returns on time-out as well, so the result may hold fewer than `count` reports; callers
        // check the size before they index.
        m_arrived.wait_for(lock, limit, [&] { return m_received.size() >= count; });
        return m_received;
    }
    /// Everything that arrives within `quiet` more.
    std::vector<Received> settle(std::chrono::milliseconds quiet = 700ms)
    {
        // Sleeps without the lock so that the monitoring thread can go on adding. The default of
        // 700 ms is well above the 200 ms hold, so a report still being held has time to show up.
        std::this_thread::sleep_for(quiet);
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    void forget()
    {
        std::lock_guard lock(m_mutex);
        m_received.clear();
    }

private:
    void receive(const FileSystemMonitoringReportPtr& report)
    {
        // The signal passes each report to every slot, so the client picks its own by address, the
        // same one that the fixture hands to requestMonitoring.
        if (!report->subscribers.count(this))
            return;
        std::lock_guard lock(m_mutex);
        m_received.push_back({ report, boost::posix_time::microsec_clock::local_time() });
        m_arrived.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Received> m_received;
    // Declared last: it connects once the mutex and the list exist, and disconnects before they
    // are destroyed.
    boost::signals2::scoped_connection m_connection;
};

PathListPtr folders(std::initializer_list<std::filesystem::path> paths)
{
    auto list = std::make_shared<std::vector<PathPtr>>();
    for (const auto& path : paths)
        list->push_back(std::make_shared<std::filesystem::path>(path));
    return list;
}

void touch(const std::filesystem::path& path)
{
    std::ofstream(path) << "x";
}

/// The request is served between waits of at most 100 ms: wait until the
/// queue is empty, then give the thread time to install the watches.
void awaitServed(const DataMonitor& monitor)
{
    for (int i = 0; i < 100 && !monitor.queuedRequests().empty(); ++i)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(300ms);
}

class LiveMonitor : public ::testing::Test {
protected:
    void watch(std::initializer_list<std::filesystem::path> paths)
    {
        // Gives no mode and relies on the default being a replace, as the tear-down does with its
        // empty list.
        monitor->requestMonitoring(folders(paths), &subscriber);
        awaitServed(*monitor);
    }
    void TearDown() override
    {
        // The monitor knows the subscriber only by address, so the subscription has to end before
        // the member is destroyed.
        monitor->requestMonitoring(folders({}), &subscriber);
        awaitServed(*monitor);
    }

    MIRAVEL::utils::test::ScratchFolder scratch;
    std::shared_ptr<DataMonitor> monitor = DataMonitor::getInstance();
    // Needs `monitor` in its initializer, so it must stay declared after it.
    SubscribingClient subscriber { monitor };
};

TEST_F(LiveMonitor, aNewFileGivesAddedAndModifiedForItsFolderAfterTheHold)
{
    watch({ scratch.path() });
    touch(scratch / "m.lumf");

    const auto received = subscriber.waitFor(2);
    ASSERT_GE(received.size(), 2u);
    // Order matters: the file's Added is queued before the Modified of its folder, and reports
    // leave in queue order.
    EXPECT_EQ(received[0].report->kind, Report::Added);
    EXPECT_EQ(received[0].report->path, scratch / "m.lumf");
    EXPECT_EQ(received[1].report->kind, Report::Modified);
    EXPECT_EQ(received[1].report->path, scratch.path());
    for (const auto& [report, at] : received) {
        const auto age = (at - report->created).total_milliseconds();
        EXPECT_GE(age, 200);
        EXPECT_LT(age, 2000) << "held far beyond 200 ms (generous for a loaded machine)";
    }
    // The write after the creation merged into Added: nothing else comes.
    EXPECT_EQ(subscriber.settle().size(), 2u);
}

TEST_F(LiveMonitor, aRenameGivesOneRenamedWithTheNewPath)
{
    // Made before the watch starts, so its creation gives no reports and the rename is the first
    // change seen.
    touch(scratch / "old.lumf");
    watch({ scratch.path() });
    std::filesystem::rename(scratch / "old.lumf", scratch / "new.lumf");

    subscriber.waitFor(1);
    int renamed = 0;
    for (const auto& received : subscriber.settle()) {
        // The rename may bring reports of other kinds as well; only the number of Renamed ones is
        // fixed.
        if (received.report->kind != Report::Renamed)
            continue;
        ++renamed;
        EXPECT_EQ(received.report->path, scratch / "old.lumf");
        EXPECT_EQ(received.report->newPath, scratch / "new.lumf");
    }
    EXPECT_EQ(renamed, 1);
}

TEST_F(LiveMonitor, writesToFilesOfOneNameInTwoFoldersGiveAModifiedEach)
{
    std::filesystem::create_directories(scratch / "x");
    std::filesystem::create_directories(scratch / "y");
    touch(scratch / "x" / "m.lumf");
    touch(scratch / "y" / "m.lumf");
    // Both files exist by now, and the writes below append, so only Modified can come. Merging
    // goes by the full path, so the equal file names must not fold into one report.
    watch({ scratch.path() });
    // One right after the other, so that one read takes both.
    std::ofstream(scratch / "x" / "m.lumf", std::ios::app) << "x";
    std::ofstream(scratch / "y" / "m.lumf", std::ios::app) << "y";

    subscriber.waitFor(2);
    std::set<std::filesystem::path> modified;
    for (const auto& [report, at] : subscriber.settle()) {
        EXPECT_EQ(report->kind, Report::Modified) << report->path;
        modified.insert(report->path);
    }
    EXPECT_EQ(modified,
        (std::set<std::filesystem::path> { scratch / "x" / "m.lumf", scratch / "y" / "m.lumf" }));
}

TEST_F(LiveMonitor, filesInSubfoldersMadeAfterwardsAreSeenWithoutAFolderReport)
{
    watch({ scratch.path() });
    std::filesystem::create_directories(scratch / "sub");
    // Lets the reports about the new folder itself arrive and drops them, so that what follows
    // comes from the file alone. It also gives the monitor time to watch `sub`.
    subscriber.waitFor(2);
    subscriber.settle(400ms);
    subscriber.forget();

    touch(scratch / "sub" / "m.lumf");
    subscriber.waitFor(1);
    const auto received = subscriber.settle();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0].report->kind, Report::Added);
    EXPECT_EQ(received[0].report->path, scratch / "sub" / "m.lumf");
    for (const auto& [report, at] : received)
        EXPECT_NE(report->path, scratch.path());
}

TEST_F(LiveMonitor, aFolderMovedOutIsRemovedAndEndsItsReports)
{
    MIRAVEL::utils::test::ScratchFolder outside;
    std::filesystem::create_directories(scratch / "sub");
    watch({ scratch.path() });
    std::filesystem::rename(scratch / "sub", outside / "sub");
    subscriber.waitFor(1);
    const auto received = subscriber.settle();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0].report->kind, Report::Removed);
    EXPECT_EQ(received[0].report->path, scratch / "sub");

    subscriber.forget();
    // An inotify watch follows the folder itself, not its path. Unless the watches of `sub` were
    // dropped on the move, this write would still be reported, under the old path.
    touch(outside / "sub" / "m.lumf");
    EXPECT_TRUE(subscriber.settle().empty());
}

TEST_F(LiveMonitor, aReplaceWithNothingEndsTheReports)
{
    watch({ scratch.path() });
    monitor->requestMonitoring(folders({}), &subscriber);
    awaitServed(*monitor);
    touch(scratch / "m.lumf");
    // An empty result means something only because the quiet period is longer than the hold.
    EXPECT_TRUE(subscriber.settle().empty());
}

/// Destroyed after the monitor's holder (made before it): keeps the exiting
/// process alive while the abandoned thread leaves its slot and goes on.
struct LingerAtExit {
    // Counted from the slot's start, stopping gives up after about 5 s, this sleep lasts until
    // about 8 s, and the slot returns at 6 s. The thread thus runs on for some 2 s in a process
    // whose later statics are already destroyed.
    ~LingerAtExit() { std::this_thread::sleep_for(3s); }
};

TEST(DataMonitorExit, aProcessExitingWhileTheThreadIsBusyEndsCleanly)
{
    // Runs the child as a fresh start of the test program instead of a plain fork, which would
    // copy a process with threads but keep only the calling one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto busyAtExit = [] {
        // Statics are destroyed in reverse order of construction, so this one has to be made
        // before the first getInstance call below.
        static LingerAtExit linger;
        static MIRAVEL::utils::test::ScratchFolder scratch;
        static std::mutex mutex;
        static std::condition_variable entered;
        static bool inSlot = false;
        {
            // The block releases this pointer before the exit. std::exit does not unwind local
            // variables, so a pointer still held there would keep the monitor from being
            // destroyed.
            const auto monitor = DataMonitor::getInstance();
            // Busy beyond the 5 s that stopping at exit waits for.
            monitor->fileOrDirectoryChanged().connect([](const FileSystemMonitoringReportPtr&) {
                {
                    std::lock_guard lock(mutex);
                    inSlot = true;
                }
                entered.notify_all();
                std::this_thread::sleep_for(6s);
            });
            static int self = 0;
            monitor->requestMonitoring(folders({ scratch.path() }), &self);
            awaitServed(*monitor);
            touch(scratch / "m.lumf");
        }
        std::unique_lock lock(mutex);
        // If the slot never starts there is nothing to test: the process leaves with code 3,
        // without running static destructors, and the expected code 0 is missed.
        if (!entered.wait_for(lock, 10s, [] { return inSlot; }))
            std::_Exit(3);
        std::exit(0);
    };
    EXPECT_EXIT(busyAtExit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Libraries::Monitoring
