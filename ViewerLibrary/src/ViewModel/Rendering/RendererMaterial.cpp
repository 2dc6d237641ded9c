/*
 * Finds the renderer material behind a descriptor by testing its concrete type. One function
 * covers both single materials and slots and shares ownership; the other two each accept one kind
 * and return a raw pointer, which suits comparing identities.
 */
#include "RendererMaterial.h"

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

using Libraries::Materials::Descriptor::MaterialDescriptor;
using Libraries::Materials::Descriptor::MaterialSlotDescriptor;
using Libraries::Materials::Descriptor::SingleMaterialDescriptor;

std::shared_ptr<MIRAVEL::mview::Material> rendererMaterialOf(
    const std::shared_ptr<MaterialDescriptor>& descriptor)
{
    // A dynamic_cast of a null pointer gives null, so an empty descriptor falls through both tests
    // to the null result.
    if (const auto* single = dynamic_cast<const SingleMaterialDescriptor*>(descriptor.get()))
        return single->getMaterialData();
    if (const auto* slot = dynamic_cast<const MaterialSlotDescriptor*>(descriptor.get()))
        return slot->getMaterial();
    return nullptr;
}

MIRAVEL::mview::Material* loadedMaterialOf(const std::shared_ptr<MaterialDescriptor>& descriptor)
{
    const auto* single = dynamic_cast<const SingleMaterialDescriptor*>(descriptor.get());
    return single ? single->getMaterialData().get() : nullptr;
}

MIRAVEL::mview::Material* slotMaterialOf(const std::shared_ptr<MaterialDescriptor>& descriptor)
{
    const auto* slot = dynamic_cast<const MaterialSlotDescriptor*>(descriptor.get());
    return slot ? slot->getMaterial().get() : nullptr;
}

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
