/*
 * Matches descriptors by the scene object they hold, so two descriptors without one never match,
 * and registers the list pointer's metatype name.
 */
#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

namespace Libraries::Scenes::Descriptor {

bool SceneObjectDescriptor::isSameObject(const SceneObjectDescriptor& other) const noexcept
{
    return sceneObject && sceneObject == other.sceneObject;
}

void registerSceneObjectMetaTypes()
{
    qRegisterMetaType<SceneObjectDescriptorListPtr>(
        "Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr");
}

} // namespace Libraries::Scenes::Descriptor
