#include <Libraries/Control/Base/ControlThread.h>

#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Control/Messages/MetaTypes.h>

#include "ThreadPriority.h"

#include <ov/base/crash/CrashHandling.h>

#include <boost/thread/thread.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>

namespace Libraries::Control::Base {

/// Everything the worker touches; the worker keeps its own reference, so it
/// stays valid when the control thread is destroyed before the worker ends.
struct ControlThread::State {
    explicit State(std::string threadName)
        : name(std::move(threadName))
    {
    }

    ErrorSignal errorOccurred;
    std::mutex queueLock;
    std::condition_variable queueCondition;
    std::deque<ControllerPtr> queue;
    std::mutex currentMutex;
    ControllerPtr currentController;
    std::atomic<bool> stopRequested { false };
    const std::string name;
    bool joined = false;

    void append(ControllerPtr controller)
    {
        const std::lock_guard lock(queueLock);
        queue.push_back(std::move(controller));
        queueCondition.notify_all();
    }

    void clearQueue()
    {
        std::deque<ControllerPtr> removed;
        {
            const std::lock_guard lock(queueLock);
            removed.swap(queue);
        }
        // Released outside the lock: a controller's destructor may queue.
    }

    ControllerPtr current()
    {
        const std::lock_guard lock(currentMutex);
        return currentController;
    }

    void setCurrentController(ControllerPtr controller)
    {
        const std::lock_guard lock(currentMutex);
        currentController = std::move(controller);
    }

    /// The next entry, or empty after a wake-up that found the queue empty.
    ControllerPtr takeNext()
    {
        std::unique_lock lock(queueLock);
        if (queue.empty())
            queueCondition.wait(lock);
        if (queue.empty())
            return {};
        ControllerPtr next = std::move(queue.front());
        queue.pop_front();
        return next;
    }

    void report(Messages::ErrorMessagePtr message)
    {
        try {
            errorOccurred(std::move(message));
        } catch (...) {
            // A failing error listener has nowhere to report to; the worker
            // goes on with the next controller rather than ending the process.
        }
    }

    void run(const ControllerPtr& controller)
    {
        try {
            if (controller->isCanceled())
                return;
            struct CurrentScope {
                State& state;
                CurrentScope(State& s, const ControllerPtr& c)
                    : state(s)
                {
                    state.setCurrentController(c);
                }
                ~CurrentScope() { state.setCurrentController({}); }
            } scope(*this, controller);
            controller->process();
        } catch (const std::exception&) {
            report(std::make_shared<Messages::ErrorMessage>(
                std::current_exception(), false, false, controller));
        } catch (...) {
            report(std::make_shared<Messages::ErrorMessage>(
                std::make_exception_ptr(
                    Basics::Exceptions::InternalException(L"Unknown error occurred")),
                false, false, controller));
        }
    }

    void processQueue()
    {
        while (!stopRequested.load()) {
            if (const ControllerPtr controller = takeNext())
                run(controller);
        }
    }

    /// The worker's body: names itself and lowers its own priority before
    /// it reports whether that worked, so that the constructor returns with
    /// the thread under its name; then runs the queue inside the crash
    /// guard until stopped.
    static void threadMain(const std::shared_ptr<State>& state, std::promise<bool>& lowered)
    {
        const ov::CrashHandling::CrashSafeThreadScope scope(state->name.c_str());
        lowered.set_value(lowerCurrentThreadPriority());
        auto loop = [&state] { state->processQueue(); };
        ov::CrashHandling::TemplSafeCallData<decltype(loop)> call(
            state->name.c_str(), ov::CrashHandling::GetDefaultCrashHandler(), loop);
        ov::CrashHandling::SafeCallImpl(&call);
    }
};

ControlThread::ControlThread(const std::string& name)
    : m_state(std::make_shared<State>(name))
{
    registerMetaTypes();
    std::promise<bool> priorityLowered;
    std::future<bool> lowered = priorityLowered.get_future();
    m_thread = std::make_unique<boost::thread>(
        [state = m_state, &priorityLowered] { State::threadMain(state, priorityLowered); });
    if (!lowered.get()) {
        m_state->stopRequested = true;
        m_state->append({});
        m_thread->join();
        throw Basics::Exceptions::InternalException(L"Could not set thread priority");
    }
}

ControlThread::~ControlThread()
{
    stop();
    // A worker still inside its controller after the wait keeps running on
    // its own reference to the state.
    if (m_thread->joinable())
        m_thread->detach();
}

void ControlThread::addController(ControllerPtr controller)
{
    m_state->append(std::move(controller));
}

void ControlThread::cancelAll()
{
    m_state->clearQueue();
    if (const ControllerPtr running = m_state->current())
        running->cancel();
}

void ControlThread::stop()
{
    m_state->errorOccurred.disconnect_all_slots();
    m_state->clearQueue();
    if (const ControllerPtr running = m_state->current())
        running->detach();
    m_state->stopRequested = true;
    m_state->append({});
    if (!m_state->joined && m_thread->joinable())
        m_state->joined = m_thread->try_join_for(boost::chrono::seconds(5));
}

ControlThread::ErrorSignal& ControlThread::errorOccurred() noexcept
{
    return m_state->errorOccurred;
}

} // namespace Libraries::Control::Base
