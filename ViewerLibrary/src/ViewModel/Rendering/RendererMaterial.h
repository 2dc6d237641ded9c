#pragma once

#include <memory>

namespace MIRAVEL::mview {
class Material;
}
namespace Libraries::Materials::Descriptor {
class MaterialDescriptor;
}

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

/// The renderer material a descriptor holds: a file's material once
/// loaded, or a scene slot's material; null for the other kinds.
std::shared_ptr<MIRAVEL::mview::Material> rendererMaterialOf(
    const std::shared_ptr<Libraries::Materials::Descriptor::MaterialDescriptor>& descriptor);

/// Only a single material's loaded material: null for slots, for the other
/// kinds and before loading.
MIRAVEL::mview::Material* loadedMaterialOf(
    const std::shared_ptr<Libraries::Materials::Descriptor::MaterialDescriptor>& descriptor);

/// Only a slot's material: null for the other kinds.
MIRAVEL::mview::Material* slotMaterialOf(
    const std::shared_ptr<Libraries::Materials::Descriptor::MaterialDescriptor>& descriptor);

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
