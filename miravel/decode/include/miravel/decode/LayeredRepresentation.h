#pragma once

#include <lumf/resource/LumfRepresentationItem.h>

#include <miravel/brdf/CoatingLayer.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace MIRAVEL::decode {

/// A transmissive layered material in memory: the layers over its base and
/// the base representation item. So far the part that the volumetric
/// reader asks for; reading it from a material's item comes with the
/// decoders.
///
/// Ownership: layers and base are shared. Thread safety: none; built by
/// one thread, then only read. `getLayer` needs an index below
/// `getLayerCount`. Nothing here throws but for allocation.
class LayeredRepresentation final {
public:
    void addLayer(const std::shared_ptr<brdf::BSDFLayer>& layer);
    std::size_t getLayerCount() const { return layers.size(); }
    std::shared_ptr<brdf::BSDFLayer> getLayer(std::size_t index) const { return layers[index]; }

    void setBase(const std::shared_ptr<lumf::resource::LumfRepresentationItem>& baseItem);
    std::shared_ptr<lumf::resource::LumfRepresentationItem> getBase() const { return base; }

    /// The first layer when it is a coating layer, else null.
    std::shared_ptr<brdf::CoatingLayer> coatingLayer() const;
    /// The base when it is a volumetric item, else null.
    std::shared_ptr<lumf::resource::LumfRepresentationItem> volumetricItem() const;

private:
    std::vector<std::shared_ptr<brdf::BSDFLayer>> layers;
    std::shared_ptr<lumf::resource::LumfRepresentationItem> base;
};

} // namespace MIRAVEL::decode
