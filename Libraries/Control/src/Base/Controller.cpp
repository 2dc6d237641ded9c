/*
 * Runs a job between its two signals and keeps the cancel and detach flags under one mutex, so
 * that other threads can set them while the job polls.
 */
#include <Libraries/Control/Base/Controller.h>

namespace Libraries::Control::Base {

Controller::~Controller() = default;

void Controller::process()
{
    try {
        m_started(*this);
        execute();
    } catch (...) {
        m_finished(*this);
        throw;
    }
    m_finished(*this);
}

void Controller::cancel()
{
    const std::lock_guard lock(m_flagMutex);
    m_canceled = true;
}

void Controller::detach()
{
    m_started.disconnect_all_slots();
    m_finished.disconnect_all_slots();
    // Only the flags need the lock; the listeners are already gone when the job can first see this
    // cancellation.
    const std::lock_guard lock(m_flagMutex);
    m_canceled = true;
    m_detached = true;
}

bool Controller::isCanceled()
{
    const std::lock_guard lock(m_flagMutex);
    return m_canceled;
}

bool Controller::isDetached()
{
    const std::lock_guard lock(m_flagMutex);
    return m_detached;
}

} // namespace Libraries::Control::Base
