// Creates 10,000 empty files in 10 folders below one watched folder, once
// read by a bare inotify loop and once by the monitor, and prints the CPU
// time of the reading thread in each case, their ratio, the monitor's report
// count and the kernel queue overflows (target: ratio <= 2, no overflow).
#include <Libraries/Monitoring/DataMonitor.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Libraries::Monitoring::DataMonitor;
using Libraries::Monitoring::FileSystemMonitoringReport;
using Libraries::Monitoring::FileSystemMonitoringReportPtr;

constexpr int folderCount = 10;
constexpr int fileCount = 10000;

double cpuSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::filesystem::path makeTree(const char* name)
{
    std::random_device random;
    const auto root = std::filesystem::temp_directory_path()
        / (std::string("monitoring-burst-") + name + "-" + std::to_string(random()));
    for (int i = 0; i < folderCount; ++i)
        std::filesystem::create_directories(root / std::to_string(i));
    return root;
}

void createFiles(const std::filesystem::path& root)
{
    for (int i = 0; i < fileCount; ++i) {
        // Appended piecewise: GCC 12 at -O3 takes "m" + string for an overlapping copy.
        std::string name = "m";
        name += std::to_string(i);
        name += ".lumf";
        const auto path = root / std::to_string(i % folderCount) / name;
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
}

/// CPU seconds a plain poll-and-read loop spends on the burst's events.
double bareLoop(int& overflows)
{
    const auto root = makeTree("bare");
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const std::uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY
        | IN_CLOSE_WRITE | IN_ATTRIB | IN_ONLYDIR;
    inotify_add_watch(fd, root.c_str(), mask);
    for (int i = 0; i < folderCount; ++i)
        inotify_add_watch(fd, (root / std::to_string(i)).c_str(), mask);
    std::atomic<int> created { 0 };
    double seconds = 0.0;
    std::thread reader([&] {
        const double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        alignas(inotify_event) char buffer[16384];
        while (created < fileCount) {
            pollfd descriptor { fd, POLLIN, 0 };
            if (::poll(&descriptor, 1, 1000) <= 0)
                break;
            ssize_t length;
            while ((length = ::read(fd, buffer, sizeof buffer)) > 0) {
                for (ssize_t offset = 0; offset < length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                    if (event->mask & IN_Q_OVERFLOW)
                        ++overflows;
                    if (event->mask & IN_CREATE)
                        ++created;
                    offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        }
        seconds = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    });
    createFiles(root);
    reader.join();
    ::close(fd);
    std::filesystem::remove_all(root);
    return seconds;
}

/// CPU seconds the monitoring thread spends until every file's report is out.
double monitor(int& reports, int& overflows)
{
    const auto root = makeTree("monitor");
    const auto instance = DataMonitor::getInstance();
    std::atomic<int> added { 0 };
    std::atomic<int> delivered { 0 };
    std::atomic<bool> haveClock { false };
    clockid_t threadClock {};
    instance->fileOrDirectoryChanged().connect([&](const FileSystemMonitoringReportPtr& report) {
        if (!haveClock) {
            pthread_getcpuclockid(pthread_self(), &threadClock);
            haveClock = true;
        }
        ++delivered;
        if (report->kind == FileSystemMonitoringReport::Added
            && report->path.extension() == ".lumf")
            ++added;
    });
    auto folders = std::make_shared<std::vector<Libraries::Monitoring::PathPtr>>();
    folders->push_back(std::make_shared<std::filesystem::path>(root));
    int subscriber = 0;
    instance->requestMonitoring(folders, &subscriber);
    // A probe file tells the thread's CPU clock once the watches are in place.
    while (!haveClock) {
        ::close(::open((root / "probe").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        std::this_thread::sleep_for(300ms);
    }
    std::this_thread::sleep_for(500ms);
    delivered = 0;
    const double start = cpuSeconds(threadClock);
    createFiles(root);
    for (int waited = 0; added < fileCount && waited < 600; ++waited)
        std::this_thread::sleep_for(100ms);
    const double seconds = cpuSeconds(threadClock) - start;
    reports = delivered;
    overflows = instance->overflowCount();
    instance->stop();
    std::filesystem::remove_all(root);
    return seconds;
}

} // namespace

int main()
{
    int bareOverflows = 0;
    const double bare = bareLoop(bareOverflows);
    int reports = 0;
    int overflows = 0;
    const double monitored = monitor(reports, overflows);
    std::printf("files %d in %d folders\n", fileCount, folderCount);
    std::printf("bare inotify loop: %.4f s CPU (overflows %d)\n", bare, bareOverflows);
    std::printf("monitor thread:    %.4f s CPU\n", monitored);
    std::printf("ratio %.2f (target <= 2), reports %d, overflows %d (target 0)\n",
        bare > 0 ? monitored / bare : 0.0, reports, overflows);
    return 0;
}
