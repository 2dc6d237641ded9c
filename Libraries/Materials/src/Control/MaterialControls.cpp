#include <Libraries/Materials/Control/MonitoringControl.h>
#include <Libraries/Materials/Control/NavigationControl.h>

#include <Libraries/Materials/Control/NavigationController.h>
#include <Libraries/Materials/Control/ReloadController.h>

namespace Libraries::Materials::Control {

namespace {

/// Frames a controller's reports with `Started` and `Finished` on the
/// control thread. The slots hold the signals, not the control, so they
/// stay valid however long the controller runs.
template <class Status, class Signal>
void frame(Libraries::Control::Base::Controller& controller, const std::shared_ptr<void>& owner,
    Signal& signal)
{
    const auto emitState = [owner, &signal](int state) { signal(std::make_shared<Status>(state)); };
    controller.started().connect([emitState](auto&) { emitState(ControlStatus::Started); });
    controller.finished().connect([emitState](auto&) { emitState(ControlStatus::Finished); });
}

} // namespace

NavigationControl::NavigationControl(double batchMilliseconds)
    : m_signals(std::make_shared<NavigationSignals>())
    , m_batchMilliseconds(batchMilliseconds)
    , m_controlThread("NavigationControlThread")
{
    registerControlMetaTypes();
    Descriptor::registerDescriptorMetaTypes();
    m_controlThread.errorOccurred().connect(
        [shared = m_signals](const auto& message) { shared->errorOccurred(message); });
}

NavigationControl::~NavigationControl()
{
    // Before the thread stops: a controller it gives up on must not call
    // into listeners that are about to go.
    m_signals->disconnectAll();
}

void NavigationControl::navigate(const NavigationRequestPtr& request)
{
    m_controlThread.cancelAll();
    auto controller
        = std::make_shared<NavigationController>(request, m_signals, m_batchMilliseconds);
    frame<NavigationStatus>(*controller, m_signals, m_signals->navigationStatusChanged);
    m_controlThread.addController(controller);
}

void NavigationControl::cancel()
{
    m_controlThread.cancelAll();
    m_signals->navigationStatusChanged(std::make_shared<NavigationStatus>(ControlStatus::Canceled));
}

MonitoringControl::MonitoringControl(double batchMilliseconds)
    : m_signals(std::make_shared<ReloadSignals>())
    , m_batchMilliseconds(batchMilliseconds)
    , m_controlThread("MonitoringControlThread")
{
    registerControlMetaTypes();
    Descriptor::registerDescriptorMetaTypes();
}

MonitoringControl::~MonitoringControl()
{
    m_signals->disconnectAll();
}

void MonitoringControl::reload(
    const void* requester, Descriptor::MaterialDescriptorListPtr materials, bool allowCatalog)
{
    auto controller = std::make_shared<ReloadController>(
        requester, std::move(materials), allowCatalog, m_signals, m_batchMilliseconds);
    frame<ReloadStatus>(*controller, m_signals, m_signals->reloadStatusChanged);
    m_controlThread.addController(controller);
}

} // namespace Libraries::Materials::Control
