#pragma once

#include <Libraries/Control/Messages/ErrorMessage.h>

#include <boost/signals2/signal.hpp>

#include <memory>

namespace Libraries::ViewerLibrary::Control {
class ScenesControl;
}
namespace Vistrel::Viewer::Control::Materials {
class MaterialsControl;
}
namespace Vistrel::Viewer::Control::Objects {
class ObjectsControl;
}
namespace Vistrel::Viewer::Control::Environments {
class EnvironmentsControl;
}

namespace Vistrel::Viewer::Control {

/// Owns the viewer's four background controls (scenes, materials, objects,
/// environments), each with its control thread, and gathers their failures
/// into one error signal, emitted on the thread of the control that failed.
/// Made, stopped and destroyed on the GUI thread; the controls stay alive,
/// stopped, until it goes.
class ViewerControl {
public:
    using ErrorSignal
        = boost::signals2::signal<void(Libraries::Control::Messages::ErrorMessagePtr)>;

    /// Starts the four control threads. Throws InternalException "Could not
    /// set thread priority" when a control thread could not lower its
    /// priority.
    ViewerControl();
    ~ViewerControl();
    ViewerControl(const ViewerControl&) = delete;
    ViewerControl& operator=(const ViewerControl&) = delete;

    /// Cuts every receiver of the error signal off, then stops the scenes,
    /// materials, objects and environments controls, in this order; each
    /// stop joins its thread (at most 5 s). Safe to call again.
    void stop();

    /// Re-emits a control's failure; on that control's thread.
    void onErrorOccurred(const Libraries::Control::Messages::ErrorMessagePtr& errorMessage);

    ErrorSignal& errorOccurred() noexcept { return m_errorOccurred; }
    const std::shared_ptr<Libraries::ViewerLibrary::Control::ScenesControl>&
    getScenesControl() const noexcept
    {
        return m_scenesControl;
    }
    const std::shared_ptr<Materials::MaterialsControl>& getMaterialsControl() const noexcept
    {
        return m_materialsControl;
    }
    const std::shared_ptr<Objects::ObjectsControl>& getObjectsControl() const noexcept
    {
        return m_objectsControl;
    }
    const std::shared_ptr<Environments::EnvironmentsControl>&
    getEnvironmentsControl() const noexcept
    {
        return m_environmentsControl;
    }

private:
    // Declared first: the controls, whose threads emit into it, go before
    // it.
    ErrorSignal m_errorOccurred;
    std::shared_ptr<Libraries::ViewerLibrary::Control::ScenesControl> m_scenesControl;
    std::shared_ptr<Materials::MaterialsControl> m_materialsControl;
    std::shared_ptr<Objects::ObjectsControl> m_objectsControl;
    std::shared_ptr<Environments::EnvironmentsControl> m_environmentsControl;
};

} // namespace Vistrel::Viewer::Control
