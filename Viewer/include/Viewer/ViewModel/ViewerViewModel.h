#pragma once

#include <Libraries/Control/Messages/MetaTypes.h>

#include <QObject>
#include <QString>

#include <memory>

namespace Libraries::ViewerLibrary::ViewModel::Basics {
class ClosingGate;
}
namespace Vistrel::Viewer::Control {
class ViewerControl;
}
namespace Vistrel::Viewer::ViewModel::Materials {
class MaterialsViewModel;
}
namespace Vistrel::Viewer::ViewModel::Objects {
class ObjectsViewModel;
}
namespace Vistrel::Viewer::ViewModel::Environments {
class EnvironmentsViewModel;
}
namespace Vistrel::Viewer::ViewModel::Rendering {
class RenderingViewModel;
}

namespace Vistrel::Viewer::ViewModel {

/// Owns the viewer control and the four view-models built on its controls,
/// and brings the controls' failures to the GUI thread: the reporting
/// control thread waits until `errorOccurred` has been handled there, the
/// user's answer (written into the shared message) included. Closing
/// releases every waiting thread first, so no join waits for the GUI
/// thread that joins. GUI thread.
class ViewerViewModel : public QObject {
    Q_OBJECT

public:
    /// Starts the control threads. Throws InternalException "Could not set
    /// thread priority" when one could not lower its priority.
    ViewerViewModel();
    /// Closes first when `close` was not called.
    ~ViewerViewModel() override;

    /// Loads the default scene, the materials' metadata definitions and
    /// lists the objects and environments folders. Every step runs; the
    /// first exception of a step passes on once all have run.
    void initialize();
    /// beginClosing, then stops the four controls, joining their threads.
    /// No error reaches `errorOccurred` from the start of it. Safe to call
    /// again.
    void close();
    /// The first step of close: the view-models are marked as closing and
    /// every control thread waiting for the GUI thread or for the scene's
    /// unlock goes on without posting; the threads still run.
    void beginClosing();

    const std::shared_ptr<Control::ViewerControl>& getViewerControl() const noexcept
    {
        return m_viewerControl;
    }
    const std::shared_ptr<Materials::MaterialsViewModel>& getMaterialsViewModel() const noexcept
    {
        return m_materialsViewModel;
    }
    const std::shared_ptr<Objects::ObjectsViewModel>& getObjectsViewModel() const noexcept
    {
        return m_objectsViewModel;
    }
    const std::shared_ptr<Environments::EnvironmentsViewModel>&
    getEnvironmentsViewModel() const noexcept
    {
        return m_environmentsViewModel;
    }
    const std::shared_ptr<Rendering::RenderingViewModel>& getRenderingViewModel() const noexcept
    {
        return m_renderingViewModel;
    }

signals:
    void errorOccurred(Libraries::Control::Messages::ErrorMessagePtr errorMessage);
    void infoLabelChanged(QString text);

private slots:
    void onErrorOccurredUI(Libraries::Control::Messages::ErrorMessagePtr errorMessage);

private:
    /// On the failing control's thread.
    void relayError(const Libraries::Control::Messages::ErrorMessagePtr& errorMessage);

    // Destroyed in reverse: the view-models go before the controls they use.
    std::shared_ptr<Control::ViewerControl> m_viewerControl;
    std::shared_ptr<Materials::MaterialsViewModel> m_materialsViewModel;
    std::shared_ptr<Objects::ObjectsViewModel> m_objectsViewModel;
    std::shared_ptr<Environments::EnvironmentsViewModel> m_environmentsViewModel;
    std::shared_ptr<Rendering::RenderingViewModel> m_renderingViewModel;
    std::shared_ptr<Libraries::ViewerLibrary::ViewModel::Basics::ClosingGate> m_errorGate;
    bool m_closed = false;
};

} // namespace Vistrel::Viewer::ViewModel
