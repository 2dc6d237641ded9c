/*
 * Fills the scene object list from the control's loading results. loadObjects() only sends the
 * request; the objects arrive later in batches through the relay, and load status changes are
 * passed on as a signal.
 */
#include <Viewer/ViewModel/Objects/ObjectsViewModel.h>

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Viewer/Control/Objects/ObjectsControl.h>
#include <Viewer/ViewModel/ListRelay.h>

namespace Vistrel::Viewer::ViewModel::Objects {

using Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr;
using Vistrel::Viewer::Control::Data::LoadStatusPtr;

ObjectsViewModel::ObjectsViewModel(Control::Objects::ObjectsControl* control)
    : m_control(control)
    , m_objectList(std::make_shared<Libraries::Scenes::ObjectLists::SceneObjectList>())
{
    Libraries::Scenes::Descriptor::registerSceneObjectMetaTypes();
    Control::Data::registerLoadStatusMetaType();
    // The slot and the type of its first argument are matched by text, so a renamed slot or type
    // must be changed here too.
    m_relay = Relay::connect(this, "onObjectsLoadedUI",
        "Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr", m_control->objectsLoaded(),
        m_control->loadStatusChanged());
}

ObjectsViewModel::~ObjectsViewModel()
{
    // No batch should reach the slots once the object list is being destroyed, so the relay is
    // closed first.
    m_relay->close();
}

void ObjectsViewModel::initialize()
{
    loadObjects();
}

void ObjectsViewModel::loadObjects()
{
    m_control->loadObjects(Libraries::Basics::getDataPath("Data/Objects"));
}

void ObjectsViewModel::abort()
{
    m_control->abort();
}

void ObjectsViewModel::onObjectsLoadedUI(SceneObjectDescriptorListPtr loadedObjects, bool continued)
{
    // Only a batch that starts a new listing empties the list. With batches of 3 and then 2
    // objects, the second arrives with continued set and is added to the first 3.
    if (!continued)
        m_objectList->clear();
    m_objectList->addObjects(loadedObjects, true);
}

void ObjectsViewModel::onLoadStatusChangedUI(LoadStatusPtr loadStatus)
{
    emit loadStatusChanged(loadStatus);
}

} // namespace Vistrel::Viewer::ViewModel::Objects
