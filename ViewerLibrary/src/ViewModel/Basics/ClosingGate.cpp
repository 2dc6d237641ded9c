/*
 * Runs a call on the thread a QObject lives in and blocks the calling thread until the call has
 * run or the gate closes. The waiter and the posted call meet in a shared state under one mutex:
 * the call reports there that it is done, and closing wakes whoever waits. Shared ownership keeps
 * that state alive for a posted call that runs after the gate is gone.
 */
#include <ViewerLibrary/ViewModel/Basics/ClosingGate.h>

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace Libraries::ViewerLibrary::ViewModel::Basics {

struct ClosingGate::State {
    mutable std::mutex mutex;
    std::condition_variable answered;
    bool closed = false;
};

namespace {

/// One call's progress, shared by the waiting thread and the posted call.
struct PendingCall {
    bool done = false;
    bool ran = false;
};

} // namespace

ClosingGate::ClosingGate()
    : m_state(std::make_shared<State>())
{
}

ClosingGate::~ClosingGate()
{
    close();
}

bool ClosingGate::callAndWait(QObject* receiver, std::function<void()> call)
{
    if (!receiver || isClosed())
        return false;
    // Posting to the current thread and then waiting would block the very event loop that has to
    // run the call.
    if (receiver->thread() == QThread::currentThread()) {
        call();
        return true;
    }
    auto pending = std::make_shared<PendingCall>();
    // A receiver destroyed first drops the call with the event; only a
    // close then lets the caller go.
    QMetaObject::invokeMethod(
        receiver,
        [state = m_state, pending, call = std::move(call)] {
            bool open = false;
            {
                const std::lock_guard lock(state->mutex);
                open = !state->closed;
            }
            // Runs outside the lock, so the call may itself use the gate and close() need not wait
            // for it.
            if (open)
                call();
            const std::lock_guard lock(state->mutex);
            pending->done = true;
            pending->ran = open;
            state->answered.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(m_state->mutex);
    m_state->answered.wait(lock, [&] { return pending->done || m_state->closed; });
    return pending->done && pending->ran;
}

void ClosingGate::close()
{
    const std::lock_guard lock(m_state->mutex);
    m_state->closed = true;
    m_state->answered.notify_all();
}

bool ClosingGate::isClosed() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->closed;
}

} // namespace Libraries::ViewerLibrary::ViewModel::Basics
