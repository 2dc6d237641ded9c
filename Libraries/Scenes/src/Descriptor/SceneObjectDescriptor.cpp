#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

namespace Libraries::Scenes::Descriptor {

void registerSceneObjectMetaTypes()
{
    qRegisterMetaType<SceneObjectDescriptorListPtr>(
        "Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr");
}

} // namespace Libraries::Scenes::Descriptor
