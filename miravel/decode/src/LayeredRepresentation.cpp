#include <miravel/decode/LayeredRepresentation.h>

#include <lumf/resource/RepresentationItemType.h>

namespace MIRAVEL::decode {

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
    return layers.empty() ? nullptr : std::dynamic_pointer_cast<brdf::CoatingLayer>(layers.front());
}

std::shared_ptr<lumf::resource::LumfRepresentationItem>
LayeredRepresentation::volumetricItem() const
{
    if (base && base->getItemType() == lumf::resource::RepresentationItemType::Volumetric)
        return base;
    return nullptr;
}

} // namespace MIRAVEL::decode
