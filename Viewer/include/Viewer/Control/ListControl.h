#pragma once

#include <Libraries/Control/Base/ControlThread.h>
#include <Viewer/Control/BatchClock.h>

#include <boost/signals2/connection.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Vistrel::Viewer::Control {

/// What the three list controls share: a control thread of their own that
/// runs one listing controller (`Controller`, made from a path, the shared
/// signals and a batch clock) per request, a new request cancelling
/// whatever is queued or running; the signals the controllers emit on that
/// thread; and exceptions escaping a controller re-emitted on
/// `errorOccurred`. Called on the GUI thread; not copied.
template <class Controller> class ListControl {
public:
    using Signals = typename Controller::Signals;
    /// Makes each request's batch clock, started at the request.
    using ClockFactory = std::function<std::shared_ptr<BatchClock>()>;

    ListControl(const ListControl&) = delete;
    ListControl& operator=(const ListControl&) = delete;
    ~ListControl() { stop(); }

    /// Cancels the running and queued requests, then queues a listing of
    /// `path`.
    void load(const std::filesystem::path& path)
    {
        m_controlThread->cancelAll();
        m_controlThread->addController(std::make_shared<Controller>(path, m_signals, m_clock()));
    }
    /// Cancels the running and queued requests.
    void abort() { m_controlThread->cancelAll(); }
    /// Cuts every listener off, then ends the thread (waiting at most 5 s).
    /// Not on the control thread itself.
    void stop()
    {
        m_signals->disconnectAll();
        m_controlThread->stop();
    }

    auto& loadStatusChanged() noexcept { return m_signals->loadStatusChanged; }
    auto& errorOccurred() noexcept { return m_signals->errorOccurred; }

protected:
    ListControl(const std::string& threadName, ClockFactory clockFactory)
        : m_signals(std::make_shared<Signals>())
        , m_clock(clockFactory ? std::move(clockFactory) : ClockFactory(&startWallClock))
        , m_controlThread(std::make_shared<Libraries::Control::Base::ControlThread>(threadName))
    {
        m_errorForwarding = m_controlThread->errorOccurred().connect(
            [forwardTo = m_signals](const auto& message) { forwardTo->errorOccurred(message); });
    }

    auto& listLoaded() noexcept { return m_signals->listLoaded; }

private:
    std::shared_ptr<Signals> m_signals;
    ClockFactory m_clock;
    std::shared_ptr<Libraries::Control::Base::ControlThread> m_controlThread;
    boost::signals2::scoped_connection m_errorForwarding;
};

} // namespace Vistrel::Viewer::Control
