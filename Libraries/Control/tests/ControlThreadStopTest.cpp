#include <Libraries/Control/Base/ControlThread.h>

#include "ControlTestTools.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Libraries::Control;
using test::Gate;

namespace {

/// Ignores its cancel for longer than stop waits, polling its own flags
/// (members the worker co-owns through the controller), and tells when it
/// is destroyed, which happens on the worker once it lets go of it.
class StubbornController final : public Base::Controller {
public:
    StubbornController(Gate& started, Gate& destroyed, std::atomic<bool>& done)
        : m_started(started)
        , m_destroyed(destroyed)
        , m_done(done)
    {
    }
    ~StubbornController() override { m_destroyed.open(); }

protected:
    void execute() override
    {
        m_started.open();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(6500);
        while (std::chrono::steady_clock::now() < end) {
            (void)isCanceled();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_done = true;
    }

private:
    Gate& m_started;
    Gate& m_destroyed;
    std::atomic<bool>& m_done;
};

} // namespace

// The control thread is destroyed while its worker still runs a controller;
// the worker must then touch nothing that went with it (the address
// sanitizer reports it if it does).
TEST(ControlThreadStop, AWorkerOutlivingItsDestroyedThreadTouchesNothingFreed)
{
    Gate started;
    Gate destroyed;
    std::atomic<bool> done { false };
    {
        auto thread = std::make_unique<Base::ControlThread>("TestControlThread");
        thread->addController(std::make_shared<StubbornController>(started, destroyed, done));
        started.wait();
        thread.reset(); // stop gives up after 5 s
        EXPECT_FALSE(done) << "the worker was expected to outlive the control thread";
    }
    destroyed.wait();
    EXPECT_TRUE(done);
    // Let the worker leave its loop and drop the state it shares.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}
