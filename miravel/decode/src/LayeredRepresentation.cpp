#include <miravel/decode/LayeredRepresentation.h>

#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>

#include <ov/base/ProgressListener.h>

#include <stdexcept>

namespace MIRAVEL::decode {

namespace {

using lumf::resource::LumfRepresentationItem;
using ItemType = lumf::resource::RepresentationItemType;

/// The computed resource of `key` of the only filter of `type`, or empty.
lumf::resource::ResourcePtr filterResource(
    LumfRepresentationItem& item, int type, int key, const char* multipleMessage)
{
    const auto filters = item.findItemsOfType(type);
    if (filters.size() > 1)
        throw std::runtime_error(multipleMessage);
    if (filters.empty())
        return nullptr;
    const auto* resource = filters.front()->findResource(key, false);
    return resource ? resource->computeResource() : nullptr;
}

} // namespace

void LayeredRepresentation::loadFromItem(
    const LumfRepresentationItem* item, ov::ProgressListener* progress)
{
    const auto report = [progress](double fraction) {
        if (progress)
            progress->setProgress(fraction);
    };
    layers.clear();
    base.reset();
    height.reset();
    alpha.reset();
    spectra = ov::SpectrumArray();
    if (!item)
        throw std::runtime_error("Not a valid representation!");
    if (!item->isValidRepresentation())
        throw std::runtime_error("Representation version not supported");

    auto& root = const_cast<LumfRepresentationItem&>(*item);
    LumfRepresentationItem* candidate = root.selectLayer(0);
    const auto layerings = root.findItemsOfType(ItemType::LayeringOperator);
    const LumfRepresentationItem* layering = layerings.empty() ? nullptr : layerings.front();
    const std::size_t operands = layering ? layering->getNumSubItems() : 1;

    std::vector<LumfRepresentationItem*> layerItems;
    if (operands < 2) {
        if (!candidate || candidate->getItemType() < ItemType::LambertDiffuseModel)
            throw std::runtime_error("Representation type not supported");
        if (auto* filter
            = LumfRepresentationItem::findDescendant(candidate, ItemType::ClearCoatFilter)) {
            layerItems.push_back(filter);
            candidate = filter->getNumSubItems() > 0 ? filter->getSubItem(0) : nullptr;
        }
    } else {
        for (std::size_t i = 0; i + 1 < operands; ++i)
            layerItems.push_back(layering->getSubItem(i));
    }
    report(0.2);

    if (layerItems.size() > 1)
        throw std::runtime_error("More than one transmissive layer not supported yet!");
    if (!layerItems.empty()) {
        auto layer = brdf::makeCoatingLayer();
        const auto copy = std::make_shared<LumfRepresentationItem>(*layerItems.front(), 0);
        if (!layer->initFromRepresentationItem(copy, lumf::resource::ColorSpec::sRGB_E()))
            throw std::runtime_error("Creation of Coating Layer failed.");
        layers.push_back(layer);
    }
    report(0.4);

    if (candidate) {
        base = std::make_shared<LumfRepresentationItem>(*candidate, 0);
        base->setRepresentationClass(candidate->getRepresentationClass(true));
    }
    report(0.6);

    alpha = filterResource(root, ItemType::TransparencyFilter, 25,
        "Multiple transparency filter nodes not supported!");
    report(0.8);
    height = filterResource(root, ItemType::DisplacementFilter, 26,
        "Multiple displacement filter nodes not supported!");
    report(1.0);

    if (const auto* material = lumf::resource::LumfItem::findMaterialItem(item))
        spectra = material->getExampleSpectra();
}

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
