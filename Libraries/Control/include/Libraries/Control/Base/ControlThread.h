#pragma once

#include <Libraries/Control/Base/Controller.h>
#include <Libraries/Control/Messages/ErrorMessage.h>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace boost {
class thread;
}

namespace Libraries::Control::Base {

/// A named worker thread that runs queued controllers one after the other,
/// at a lower priority than its creator (nice value one higher), inside the
/// crash guard, and reports an exception escaping a controller on
/// `errorOccurred` (on the worker). `addController` and `cancelAll` may be
/// called from any thread, the worker included; `stop` and the destructor
/// from other threads only. The queue, locks, running controller and stop
/// flag are shared with the worker, so a worker that outlives a `stop`
/// which gave up touches nothing freed.
class ControlThread {
public:
    using ErrorSignal = boost::signals2::signal<void(Messages::ErrorMessagePtr)>;

    /// Starts the worker. Throws InternalException "Could not set thread
    /// priority" (after ending the worker again) when the worker could not
    /// lower its priority.
    explicit ControlThread(const std::string& name);
    /// Stops the thread (see stop).
    virtual ~ControlThread();
    ControlThread(const ControlThread&) = delete;
    ControlThread& operator=(const ControlThread&) = delete;

    /// Appends to the queue and wakes the worker.
    void addController(ControllerPtr controller);
    /// Empties the queue (those controllers never run and emit nothing) and
    /// cancels the running controller, whose `finished` still comes.
    void cancelAll();
    /// Cuts the error listeners off, empties the queue, detaches the running
    /// controller and ends the worker, waiting for it at most 5 s. Safe to
    /// call more than once.
    void stop();

    ErrorSignal& errorOccurred() noexcept;

private:
    struct State;

    std::shared_ptr<State> m_state;
    std::unique_ptr<boost::thread> m_thread;
};

} // namespace Libraries::Control::Base
