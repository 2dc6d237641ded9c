/*
 * Counts the entries in progress so that closing can wait for the last one to leave. An Entry is
 * admitted only while the guard is open, and its destructor takes it out of the count again.
 */
#include <ViewerLibrary/ViewModel/Basics/RelayGuard.h>

#include <condition_variable>
#include <mutex>

namespace Libraries::ViewerLibrary::ViewModel::Basics {

struct RelayGuard::State {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    bool closed = false;
};

RelayGuard::RelayGuard()
    : m_state(std::make_shared<State>())
{
}

RelayGuard::~RelayGuard()
{
    closeAndWait();
}

// A thread that still holds an admitted entry must not call this: the count could not reach zero.
void RelayGuard::closeAndWait()
{
    std::unique_lock lock(m_state->mutex);
    m_state->closed = true;
    m_state->idle.wait(lock, [this] { return m_state->running == 0; });
}

RelayGuard::Entry::Entry(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
    const std::lock_guard lock(m_state->mutex);
    if (m_state->closed)
        return;
    ++m_state->running;
    m_admitted = true;
}

RelayGuard::Entry::~Entry()
{
    if (!m_admitted)
        return;
    const std::lock_guard lock(m_state->mutex);
    if (--m_state->running == 0)
        m_state->idle.notify_all();
}

} // namespace Libraries::ViewerLibrary::ViewModel::Basics
