#include "RendererMaterial.h"

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

std::shared_ptr<MIRAVEL::mview::Material> rendererMaterialOf(
    const std::shared_ptr<Libraries::Materials::Descriptor::MaterialDescriptor>& descriptor)
{
    using namespace Libraries::Materials::Descriptor;
    if (const auto* single = dynamic_cast<const SingleMaterialDescriptor*>(descriptor.get()))
        return single->getMaterialData();
    if (const auto* slot = dynamic_cast<const MaterialSlotDescriptor*>(descriptor.get()))
        return slot->getMaterial();
    return nullptr;
}

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
