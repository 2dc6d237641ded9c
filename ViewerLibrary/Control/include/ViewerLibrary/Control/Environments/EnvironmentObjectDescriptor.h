#pragma once

#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

#include <memory>
#include <vector>

namespace Libraries::Materials::Descriptor {
class MaterialDescriptor;
}

namespace Libraries::ViewerLibrary::Control::Environments {

/// An object of the light-booth environment: a scene object record plus the
/// descriptor of the object's material.
struct EnvironmentObjectDescriptor : Libraries::Scenes::Descriptor::SceneObjectDescriptor {
    std::shared_ptr<Libraries::Materials::Descriptor::MaterialDescriptor> materialDescriptor;
};

using EnvironmentObjectDescriptorPtr = std::shared_ptr<EnvironmentObjectDescriptor>;
using EnvironmentObjectDescriptorListPtr
    = std::shared_ptr<std::vector<EnvironmentObjectDescriptorPtr>>;

} // namespace Libraries::ViewerLibrary::Control::Environments
