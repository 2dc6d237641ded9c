// Creates 10,000 empty files in 10 folders below one watched folder, once
// read by a bare inotify loop and once by a monitor, in alternating rounds,
// and prints the CPU time of the reading thread alone on each side, the
// minimum and median of each, their ratio, the monitor's report count and
// the kernel queue overflows (target: ratio <= 2, no overflow).
//
// Both sides are measured alike, on the reading thread itself: the thread's
// CPU clock and its resource use (user and system time, and voluntary
// context switches, which are its wake-ups). The file-creating thread, the
// waiting main thread and the rest of the machine do not count. Each side
// is timed from just before the first file is created to the moment its
// work for the last file is done: for the bare loop the read of the last
// file's close event, for the monitor the delivery of the last file's
// report, taken inside the slot on the monitoring thread.
//
// A wake-up costs far more system time than reading its events, and what a
// wake-up costs depends on the machine's load: compare the medians of many
// rounds, and look at the wake-up counts beside the times. The bare loop
// reads as soon as anything arrives; the monitor lets a burst gather a
// moment before it reads, so it wakes a few dozen times, not thousands.
//
// Usage: monitoring-burst-bench [rounds] (default 7)
#include <Libraries/Monitoring/DataMonitor.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Libraries::Monitoring::DataMonitor;
using Libraries::Monitoring::FileSystemMonitoringReport;
using Libraries::Monitoring::FileSystemMonitoringReportPtr;

constexpr int folderCount = 10;
constexpr int fileCount = 10000;
/// How long a side may stay silent before its round counts as failed.
constexpr auto giveUp = 20s;

/// What the calling thread has used so far.
struct ThreadUse {
    double cpu = 0.0;
    double user = 0.0;
    double system = 0.0;
    long wakeUps = 0;

    static ThreadUse now()
    {
        timespec clock {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &clock);
        rusage use {};
        getrusage(RUSAGE_THREAD, &use);
        const auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
        };
        return { static_cast<double>(clock.tv_sec) + static_cast<double>(clock.tv_nsec) * 1e-9,
            seconds(use.ru_utime), seconds(use.ru_stime), use.ru_nvcsw };
    }
    ThreadUse operator-(const ThreadUse& start) const
    {
        return { cpu - start.cpu, user - start.user, system - start.system,
            wakeUps - start.wakeUps };
    }
};

/// A fresh folder with `folderCount` empty subfolders, removed at the end.
class BurstTree {
public:
    explicit BurstTree(const char* name)
    {
        std::random_device random;
        m_root = std::filesystem::temp_directory_path()
            / (std::string("monitoring-burst-") + name + "-" + std::to_string(random()));
        for (int i = 0; i < folderCount; ++i)
            std::filesystem::create_directories(folder(i));
    }
    ~BurstTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    BurstTree(const BurstTree&) = delete;
    BurstTree& operator=(const BurstTree&) = delete;

    const std::filesystem::path& root() const noexcept { return m_root; }
    std::filesystem::path folder(int i) const { return m_root / std::to_string(i); }

    /// The burst: each file is created and closed, so the kernel queues a
    /// create and a close event per file.
    void createFiles() const
    {
        for (int i = 0; i < fileCount; ++i) {
            // Appended piecewise: GCC 12 at -O3 takes "m" + string for an overlapping copy.
            std::string name = "m";
            name += std::to_string(i);
            name += ".lumf";
            touch(folder(i % folderCount) / name);
        }
    }

    static void touch(const std::filesystem::path& path)
    {
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }

private:
    std::filesystem::path m_root;
};

struct Round {
    ThreadUse use;
    /// Reads for the bare loop, reports for the monitor.
    int count = 0;
    int overflows = 0;
    bool complete = false;
};

/// A plain poll-and-read loop over the burst's events.
Round bareLoop()
{
    const BurstTree tree("bare");
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const std::uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY
        | IN_CLOSE_WRITE | IN_ATTRIB | IN_ONLYDIR;
    inotify_add_watch(fd, tree.root().c_str(), mask);
    for (int i = 0; i < folderCount; ++i)
        inotify_add_watch(fd, tree.folder(i).c_str(), mask);
    Round round;
    std::atomic<bool> ready { false };
    std::thread reader([&] {
        const ThreadUse start = ThreadUse::now();
        ready = true;
        alignas(inotify_event) char buffer[16384];
        int closed = 0;
        const int timeout = static_cast<int>(std::chrono::milliseconds(giveUp).count());
        while (closed < fileCount) {
            pollfd descriptor { fd, POLLIN, 0 };
            if (::poll(&descriptor, 1, timeout) <= 0)
                break;
            ssize_t length;
            while ((length = ::read(fd, buffer, sizeof buffer)) > 0) {
                ++round.count;
                for (ssize_t offset = 0; offset < length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                    if (event->mask & IN_Q_OVERFLOW)
                        ++round.overflows;
                    if (event->mask & IN_CLOSE_WRITE)
                        ++closed;
                    offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        }
        round.use = ThreadUse::now() - start;
        round.complete = closed == fileCount;
    });
    while (!ready)
        std::this_thread::yield();
    tree.createFiles();
    reader.join();
    ::close(fd);
    return round;
}

/// The slot on the monitoring thread: it takes the thread's use when the
/// start file is reported and again at the last file's report.
struct MonitorProbe {
    std::atomic<bool> alive { false };
    std::atomic<bool> measuring { false };
    std::atomic<bool> done { false };
    std::atomic<int> reports { 0 };
    std::atomic<int> added { 0 };
    ThreadUse start;
    ThreadUse used;

    /// Kept as light as a slot can be: its cost counts as the monitor's.
    void receive(const FileSystemMonitoringReport& report)
    {
        alive = true;
        if (!measuring) {
            if (report.kind == FileSystemMonitoringReport::Added
                && report.path.filename() == startName) {
                start = ThreadUse::now();
                measuring = true;
            }
            return;
        }
        ++reports;
        if (report.kind == FileSystemMonitoringReport::Added && ++added == fileCount) {
            used = ThreadUse::now() - start;
            done = true;
        }
    }

    static constexpr const char* startName = "start";
};

template <typename Condition> bool waitUntil(Condition&& condition)
{
    for (auto waited = 0ms; !condition(); waited += 5ms) {
        if (waited > giveUp)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

/// A monitor of its own (a thread of its own) over the same burst.
Round monitorLoop()
{
    const BurstTree tree("monitor");
    Round round;
    MonitorProbe probe;
    const auto monitor = std::make_shared<DataMonitor>();
    monitor->fileOrDirectoryChanged().connect(
        [&probe](const FileSystemMonitoringReportPtr& report) { probe.receive(*report); });
    auto folders = std::make_shared<std::vector<Libraries::Monitoring::PathPtr>>();
    folders->push_back(std::make_shared<std::filesystem::path>(tree.root()));
    const int subscriber = 0;
    monitor->requestMonitoring(folders, &subscriber);
    // A probe file tells when the watches are in place; its reports are out
    // before the start file is made. The start file sits in a subfolder, so
    // no folder report follows it.
    for (int attempt = 0; !probe.alive && attempt < 60; ++attempt) {
        BurstTree::touch(tree.root() / "probe");
        std::this_thread::sleep_for(300ms);
    }
    std::this_thread::sleep_for(500ms);
    BurstTree::touch(tree.folder(0) / MonitorProbe::startName);
    if (waitUntil([&probe] { return probe.measuring.load(); })) {
        tree.createFiles();
        round.complete = waitUntil([&probe] { return probe.done.load(); });
        round.use = probe.used;
        // Anything after the last Added would be a report too many.
        std::this_thread::sleep_for(500ms);
    }
    round.count = probe.reports;
    round.overflows = monitor->overflowCount();
    monitor->stop();
    return round;
}

double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : 0.5 * (values[half - 1] + values[half]);
}

double ratio(double numerator, double denominator)
{
    return denominator > 0 ? numerator / denominator : 0.0;
}

void printRound(const char* side, const Round& round, const char* counted)
{
    std::printf("  %-8s %.4f s (user %.4f, system %.4f, wake-ups %ld, %s %d, overflows %d%s)\n",
        side, round.use.cpu, round.use.user, round.use.system, round.use.wakeUps, counted,
        round.count, round.overflows, round.complete ? "" : ", INCOMPLETE");
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::printf("files %d in %d folders, %d rounds; CPU time of the reading thread only\n",
        fileCount, folderCount, rounds);
    std::vector<double> bare;
    std::vector<double> monitored;
    std::vector<double> ratios;
    int minReports = fileCount * 2;
    int maxReports = 0;
    int overflows = 0;
    bool complete = true;
    for (int i = 0; i < rounds; ++i) {
        // Taken in turns, in both orders: each side meets the same load.
        Round b;
        Round m;
        if (i % 2 == 0) {
            b = bareLoop();
            m = monitorLoop();
        } else {
            m = monitorLoop();
            b = bareLoop();
        }
        complete = complete && b.complete && m.complete;
        overflows += b.overflows + m.overflows;
        minReports = std::min(minReports, m.count);
        maxReports = std::max(maxReports, m.count);
        bare.push_back(b.use.cpu);
        monitored.push_back(m.use.cpu);
        ratios.push_back(ratio(m.use.cpu, b.use.cpu));
        std::printf("round %d: ratio %.2f\n", i + 1, ratios.back());
        printRound("bare", b, "reads");
        printRound("monitor", m, "reports");
        std::fflush(stdout);
    }
    std::printf("bare inotify loop: min %.4f s, median %.4f s\n", minimum(bare), median(bare));
    std::printf(
        "monitor thread:    min %.4f s, median %.4f s\n", minimum(monitored), median(monitored));
    std::printf("ratio of medians %.2f, of minima %.2f; per round min %.2f, median %.2f "
                "(target <= 2)\n",
        ratio(median(monitored), median(bare)), ratio(minimum(monitored), minimum(bare)),
        minimum(ratios), median(ratios));
    std::printf("reports per round %d..%d (expected %d), overflows %d (target 0)%s\n", minReports,
        maxReports, fileCount, overflows, complete ? "" : ", SOME ROUNDS INCOMPLETE");
    return complete ? 0 : 1;
}
