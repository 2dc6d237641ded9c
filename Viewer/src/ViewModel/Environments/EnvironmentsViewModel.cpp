/*
 * Fills the environment list from the control's loading results. A load request goes to the
 * control, and its results come back in batches through the relay to onEnvironmentsLoadedUI(),
 * while load status changes are passed on as a signal.
 */
#include <Viewer/ViewModel/Environments/EnvironmentsViewModel.h>

#include <Libraries/Basics/DataPaths.h>
#include <Viewer/Control/Environments/EnvironmentsControl.h>
#include <Viewer/ViewModel/Environments/EnvironmentList.h>
#include <Viewer/ViewModel/ListRelay.h>

namespace Vistrel::Viewer::ViewModel::Environments {

using Vistrel::Viewer::Control::Data::LoadStatusPtr;
using Vistrel::Viewer::Control::Environments::EnvironmentDescriptor;
using Vistrel::Viewer::Control::Environments::EnvironmentDescriptorListPtr;

EnvironmentsViewModel::EnvironmentsViewModel(Control::Environments::EnvironmentsControl* control)
    : m_control(control)
    , m_environmentList(std::make_shared<EnvironmentList>())
{
    Control::Environments::registerEnvironmentMetaTypes();
    Control::Data::registerLoadStatusMetaType();
    // The slot and its argument type are given as text, which the compiler cannot check. Renaming
    // either one means changing these strings too.
    m_relay = Relay::connect(this, "onEnvironmentsLoadedUI",
        "Vistrel::Viewer::Control::Environments::EnvironmentDescriptorListPtr",
        m_control->environmentsLoaded(), m_control->loadStatusChanged());
}

EnvironmentsViewModel::~EnvironmentsViewModel()
{
    // Closed while the list and the other members still exist, since the slots use them.
    m_relay->close();
}

void EnvironmentsViewModel::initialize()
{
    loadEnvironments();
}

void EnvironmentsViewModel::loadEnvironments()
{
    m_control->loadEnvironments(Libraries::Basics::getDataPath("Data/Environments"));
}

void EnvironmentsViewModel::abort()
{
    m_control->abort();
}

void EnvironmentsViewModel::onEnvironmentsLoadedUI(
    EnvironmentDescriptorListPtr loadedEnvironments, bool continued)
{
    // The first batch of a listing starts over with a single point light. Later batches only add
    // to it.
    if (!continued) {
        m_environmentList->clear();
        auto pointLight = std::make_shared<EnvironmentDescriptor>();
        pointLight->isPointLight = true;
        m_environmentList->addEnvironment(pointLight);
    }
    // Sorted insertion puts the maps ahead of the point light, although it was added first. A null
    // batch adds nothing, so a first batch without data leaves the light alone in the list.
    if (loadedEnvironments)
        m_environmentList->addEnvironments(loadedEnvironments, true);
}

void EnvironmentsViewModel::onLoadStatusChangedUI(LoadStatusPtr loadStatus)
{
    emit loadStatusChanged(loadStatus);
}

} // namespace Vistrel::Viewer::ViewModel::Environments
