/*
 * Collects the layers and the base item of a layered representation and answers which of them is a
 * coating or a volumetric item.
 */
#include <miravel/decode/LayeredRepresentation.h>

namespace MIRAVEL::decode {

namespace {
// The item type of a volumetric representation.
constexpr int volumetricItemType = 16;
} // namespace

void LayeredRepresentation::addLayer(const std::shared_ptr<brdf::BSDFLayer>& layer)
{
    layers.push_back(layer);
}

void LayeredRepresentation::setBase(
    const std::shared_ptr<lumf::resource::LumfRepresentationItem>& baseItem)
{
    base = baseItem;
}

std::shared_ptr<brdf::CoatingLayer> LayeredRepresentation::coatingLayer() const
{
    // Only the layer added first is examined: a coating behind another layer gives null, as does a
    // first layer of another type.
    return layers.empty() ? nullptr : std::dynamic_pointer_cast<brdf::CoatingLayer>(layers.front());
}

std::shared_ptr<lumf::resource::LumfRepresentationItem>
LayeredRepresentation::volumetricItem() const
{
    if (base && base->getItemType() == volumetricItemType)
        return base;
    return nullptr;
}

} // namespace MIRAVEL::decode
