#pragma once

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

namespace Libraries::Materials::Control {

/// Hands calls from worker threads to a QObject's thread as queued calls,
/// until its owner closes it. Slots on worker threads hold it by a shared
/// pointer; closing under the lock means no call is posted to an object
/// that is being destroyed (Qt drops calls already posted to it).
class QueuedPoster {
public:
    explicit QueuedPoster(QObject* target)
        : m_target(target)
    {
    }

    template <class Call> void post(Call&& call)
    {
        std::lock_guard lock(m_mutex);
        if (m_target)
            QMetaObject::invokeMethod(m_target, std::forward<Call>(call), Qt::QueuedConnection);
    }
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_target = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject* m_target;
};

} // namespace Libraries::Materials::Control
