/*
 * Checks the monitor with its switch off: requests stay queued, no thread starts, descriptor
 * notifications still reach their slots, and stopping returns at once and disconnects them. The
 * steps form one sequence on one monitor, so their order matters.
 */
#include <Libraries/Monitoring/DataMonitor.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace Libraries::Monitoring {
namespace {

std::size_t threadCount()
{
    std::size_t count = 0;
    // The kernel lists one entry per thread of this process here, so the entries only need
    // counting.
    for ([[maybe_unused]] const auto& entry :
        std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

struct Descriptor final : Monitoring::Descriptor::MonitorableDescriptor {
    explicit Descriptor(int initial)
        : value(initial)
    {
    }
    Monitoring::Descriptor::MonitorableDescriptorPtr cloneMonitorable() const override
    {
        return std::make_shared<Descriptor>(*this);
    }
    int value;
};

TEST(MonitoringOff, requestsQueueWithoutAThreadAndStopReturnsAtOnce)
{
    // Must come before the monitor is fetched, since the thread count is compared across that
    // call.
    monitoringEnabled = false;
    const std::size_t threadsBefore = threadCount();
    const auto monitor = DataMonitor::getInstance();
    EXPECT_EQ(threadCount(), threadsBefore);

    int subscriber = 0;
    auto paths = std::make_shared<std::vector<PathPtr>>();
    paths->push_back(std::make_shared<std::filesystem::path>("/tmp"));
    monitor->requestMonitoring(paths, &subscriber, FileSystemMonitoringRequest::Add);
    // With no thread to take requests, the queue can be inspected without a race and must hold
    // exactly this one.
    const auto queued = monitor->queuedRequests();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->subscriber, &subscriber);
    EXPECT_EQ(queued[0]->mode, FileSystemMonitoringRequest::Add);

    // The descriptor notification works with the switch off, on a copy.
    const Descriptor original(7);
    Monitoring::Descriptor::MonitorableDescriptorPtr received;
    monitor->descriptorChanged().connect([&](const auto& copy) { received = copy; });
    monitor->notifyDescriptorChanged(original);
    ASSERT_TRUE(received);
    EXPECT_NE(received.get(), &original);
    // The cast to a reference throws if the clone lost its derived type.
    EXPECT_EQ(dynamic_cast<const Descriptor&>(*received).value, 7);

    const auto before = std::chrono::steady_clock::now();
    monitor->stop();
    // Nothing to join: far below the 10 ms asked for, with room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
    EXPECT_EQ(monitor->descriptorChanged().num_slots(), 0u);
    EXPECT_EQ(threadCount(), threadsBefore);
}

} // namespace
} // namespace Libraries::Monitoring
