#pragma once

#include <boost/signals2/signal.hpp>

#include <memory>
#include <mutex>

namespace Libraries::Control::Base {

/// A background job, run once by a ControlThread. `process` emits `started`,
/// runs `execute` and emits `finished`, also when `execute` throws (the
/// exception then passes on). Job bodies poll `isCanceled` and leave early.
/// `detach` cuts every listener off and cancels. Signals are emitted on the
/// control thread; the flags may be set and read from any thread.
class Controller {
public:
    using Signal = boost::signals2::signal<void(Controller&)>;

    Controller() = default;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;
    virtual ~Controller();

    virtual void process();
    virtual void cancel();
    virtual void detach();
    virtual bool isCanceled();
    virtual bool isDetached();

    Signal& started() noexcept { return m_started; }
    Signal& finished() noexcept { return m_finished; }

protected:
    /// The job body.
    virtual void execute() = 0;

private:
    Signal m_started;
    Signal m_finished;
    bool m_canceled = false;
    bool m_detached = false;
    std::mutex m_flagMutex;
};

using ControllerPtr = std::shared_ptr<Controller>;

} // namespace Libraries::Control::Base
