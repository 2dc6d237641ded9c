/*
 * Creates and owns the four controls of the viewer and passes their errors on through a single
 * signal. Listeners connect to that one signal instead of to each control.
 */
#include <Viewer/Control/ViewerControl.h>

#include <Viewer/Control/Environments/EnvironmentsControl.h>
#include <Viewer/Control/Materials/MaterialsControl.h>
#include <Viewer/Control/Objects/ObjectsControl.h>
#include <ViewerLibrary/Control/ScenesControl.h>

namespace Vistrel::Viewer::Control {

using Libraries::Control::Messages::ErrorMessagePtr;

ViewerControl::ViewerControl()
    : m_scenesControl(std::make_shared<Libraries::ViewerLibrary::Control::ScenesControl>())
    , m_materialsControl(std::make_shared<Materials::MaterialsControl>())
    , m_objectsControl(std::make_shared<Objects::ObjectsControl>())
    , m_environmentsControl(std::make_shared<Environments::EnvironmentsControl>())
{
    const auto forward = [this](const ErrorMessagePtr& message) { onErrorOccurred(message); };
    m_scenesControl->errorOccurred().connect(forward);
    m_materialsControl->errorOccurred().connect(forward);
    m_objectsControl->errorOccurred().connect(forward);
    m_environmentsControl->errorOccurred().connect(forward);
}

ViewerControl::~ViewerControl()
{
    // If stop() was already called, the controls are stopped a second time here.
    stop();
}

void ViewerControl::stop()
{
    // Listeners are cut off first, so errors raised while the controls are stopping no longer
    // reach them. Whoever wants errors after stop() has to connect again.
    m_errorOccurred.disconnect_all_slots();
    m_scenesControl->stop();
    m_materialsControl->stop();
    m_objectsControl->stop();
    m_environmentsControl->stop();
}

void ViewerControl::onErrorOccurred(const ErrorMessagePtr& errorMessage)
{
    m_errorOccurred(errorMessage);
}

} // namespace Vistrel::Viewer::Control
