/*
 * Joins the viewer's parts: one ViewerControl supplies the controls, and a view model is built on
 * each of four of them. Errors raised on control threads pass through relayError(), which holds
 * the thread at m_errorGate until the GUI has dealt with them. initialize() runs the start steps
 * of the view models, and close() shuts the gate before it stops the control.
 */
#include <Viewer/ViewModel/ViewerViewModel.h>

#include <Viewer/Control/Environments/EnvironmentsControl.h>
#include <Viewer/Control/Materials/MaterialsControl.h>
#include <Viewer/Control/Objects/ObjectsControl.h>
#include <Viewer/Control/ViewerControl.h>
#include <Viewer/ViewModel/Environments/EnvironmentsViewModel.h>
#include <Viewer/ViewModel/Materials/MaterialsViewModel.h>
#include <Viewer/ViewModel/Objects/ObjectsViewModel.h>
#include <Viewer/ViewModel/Rendering/RenderingViewModel.h>
#include <ViewerLibrary/Control/ScenesControl.h>
#include <ViewerLibrary/ViewModel/Basics/ClosingGate.h>

#include <exception>
#include <functional>

namespace Vistrel::Viewer::ViewModel {

using Libraries::Control::Messages::ErrorMessagePtr;

// The view models get raw pointers taken from m_viewerControl, so that member must be declared,
// and thereby initialized, before them.
ViewerViewModel::ViewerViewModel()
    : m_viewerControl(std::make_shared<Control::ViewerControl>())
    , m_materialsViewModel(std::make_shared<Materials::MaterialsViewModel>(
          m_viewerControl->getMaterialsControl().get()))
    , m_objectsViewModel(
          std::make_shared<Objects::ObjectsViewModel>(m_viewerControl->getObjectsControl().get()))
    , m_environmentsViewModel(std::make_shared<Environments::EnvironmentsViewModel>(
          m_viewerControl->getEnvironmentsControl().get()))
    , m_renderingViewModel(std::make_shared<Rendering::RenderingViewModel>(
          m_viewerControl->getScenesControl().get()))
    , m_errorGate(std::make_shared<Libraries::ViewerLibrary::ViewModel::Basics::ClosingGate>())
{
    // Qt can carry arguments across threads in queued signals only when their types are
    // registered, so this precedes the connections.
    Libraries::Control::registerMetaTypes();
    m_viewerControl->errorOccurred().connect(
        [this](const ErrorMessagePtr& errorMessage) { relayError(errorMessage); });
    connect(m_renderingViewModel.get(), &Rendering::RenderingViewModel::infoLabelChanged, this,
        &ViewerViewModel::infoLabelChanged);
}

ViewerViewModel::~ViewerViewModel()
{
    // Closes while the members still exist; the error handler captured this object.
    close();
}

void ViewerViewModel::initialize()
{
    // The definitions step throws for definition files with errors; the
    // lists are filled all the same and the error is shown afterwards.
    std::exception_ptr firstError;
    // A step that throws does not keep the later ones from running. Only the first exception is
    // kept: if the second and fourth steps throw, the caller sees the second's.
    const auto run = [&firstError](const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    };
    run([this] { m_renderingViewModel->initialize(); });
    run([this] { m_materialsViewModel->initialize(); });
    run([this] { m_objectsViewModel->initialize(); });
    run([this] { m_environmentsViewModel->initialize(); });
    if (firstError)
        std::rethrow_exception(firstError);
}

void ViewerViewModel::beginClosing()
{
    m_errorGate->close();
    m_renderingViewModel->beginClosing();
}

void ViewerViewModel::close()
{
    // The destructor calls close() again after an explicit close, so a repeated call must do
    // nothing.
    if (m_closed)
        return;
    m_closed = true;
    // The gate closes before stop(), so that no control thread is still held in relayError() for a
    // user's answer while the control is stopping.
    beginClosing();
    m_viewerControl->stop();
}

void ViewerViewModel::relayError(const ErrorMessagePtr& errorMessage)
{
    // Blocks this control thread until the GUI thread has shown the error
    // and the user answered, unless closing begins first.
    m_errorGate->callAndWait(this, [this, errorMessage] { onErrorOccurredUI(errorMessage); });
}

void ViewerViewModel::onErrorOccurredUI(ErrorMessagePtr errorMessage)
{
    emit errorOccurred(std::move(errorMessage));
}

} // namespace Vistrel::Viewer::ViewModel
