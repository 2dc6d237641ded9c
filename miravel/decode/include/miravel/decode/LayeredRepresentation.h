#pragma once

#include <lumf/resource/LumfRepresentationItem.h>

#include <miravel/brdf/CoatingLayer.h>

#include <ov/color/SpectrumArray.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace ov {
class ProgressListener;
}

namespace MIRAVEL::decode {

/// A transmissive layered material in memory: at most one coating layer
/// over a base representation item, the height and alpha of its filters and
/// the spectra of the enclosing material.
///
/// Ownership: layers, base and resources are shared. Thread safety: none;
/// built by one thread, then only read. `getLayer` needs an index below
/// `getLayerCount`. `loadFromItem` throws std::runtime_error with the
/// texts given there and leaves what it read so far.
class LayeredRepresentation final {
public:
    /// Reads the item. Throws "Not a valid representation!", "Representation
    /// version not supported", "Representation type not supported", "More
    /// than one transmissive layer not supported yet!", "Creation of Coating
    /// Layer failed.", "Multiple transparency filter nodes not supported!"
    /// or "Multiple displacement filter nodes not supported!".
    void loadFromItem(
        const lumf::resource::LumfRepresentationItem* item, ov::ProgressListener* progress);

    void addLayer(const std::shared_ptr<brdf::BSDFLayer>& layer);
    /// The item tree of the layered material: the base, wrapped by the coat
    /// (a clear-coat filter or a layering operator, as the coat stores
    /// itself over the base's class), then by displacement and transparency
    /// filters; a summation on top of a bare layering operator. Throws
    /// std::runtime_error "Unsupported number of BSDF layers!", "Base layer
    /// is missing!", "Unsupported BSDF layer!", "Creating clear coat filter
    /// failed!", "Creating coating layer failed!", "Coating cannot be
    /// stored!", "Differing IORs in coating layer not supported!" or
    /// "Spatially varying IOR not supported!".
    std::unique_ptr<lumf::resource::LumfRepresentationItem> createRepresentationItem() const;

    std::size_t getLayerCount() const { return layers.size(); }
    std::shared_ptr<brdf::BSDFLayer> getLayer(std::size_t index) const { return layers[index]; }

    void setBase(const std::shared_ptr<lumf::resource::LumfRepresentationItem>& baseItem);
    std::shared_ptr<lumf::resource::LumfRepresentationItem> getBase() const { return base; }

    /// The first layer when it is a coating layer, else null.
    std::shared_ptr<brdf::CoatingLayer> coatingLayer() const;
    /// The base when it is a volumetric item, else null.
    std::shared_ptr<lumf::resource::LumfRepresentationItem> volumetricItem() const;

    /// The displacement filter's height and the transparency filter's alpha;
    /// empty without the filter.
    lumf::resource::ResourcePtr height;
    lumf::resource::ResourcePtr alpha;
    /// The example spectra of the material holding the item.
    ov::SpectrumArray spectra;

private:
    std::vector<std::shared_ptr<brdf::BSDFLayer>> layers;
    std::shared_ptr<lumf::resource::LumfRepresentationItem> base;
};

} // namespace MIRAVEL::decode
