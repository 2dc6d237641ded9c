/*
 * Converts between a representation item tree and its separate parts: a coat, a base, and optional
 * height and alpha resources. loadFromItem takes a tree apart into the fields, and
 * createRepresentationItem builds one from the inside out: base, coat, displacement filter,
 * transparency filter. Both directions share the keys 26 for height and 25 for alpha, so a key
 * changed on one side must change on the other. Content that the fields or the tree cannot express
 * ends in a std::runtime_error.
 */
#include <miravel/decode/LayeredRepresentation.h>

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/RepresentationProfile.h>
#include <miravel/utils/Logger.h>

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
    // A missing filter and a filter without `key` both give null, so the caller cannot tell them
    // apart.
    const auto filters = item.findItemsOfType(type);
    if (filters.size() > 1)
        throw std::runtime_error(multipleMessage);
    if (filters.empty())
        return nullptr;
    const auto* resource = filters.front()->findResource(key, false);
    return resource ? resource->computeResource() : nullptr;
}

/// Puts `root` under `wrapper`, which becomes the root. A wrapper other than
/// a layering operator takes over the root's class, the root keeping it
/// only without `takeClass`.
void wrapRootItem(std::unique_ptr<LumfRepresentationItem>& root,
    std::unique_ptr<LumfRepresentationItem> wrapper, bool takeClass)
{
    if (wrapper->getItemType() != ItemType::LayeringOperator) {
        // Read the class before the root's own is cleared, or the wrapper would take over an empty
        // one.
        wrapper->setRepresentationClass(root->getRepresentationClass(false));
        if (takeClass)
            root->setRepresentationClass(lumf::RepresentationClass());
    }
    // The old root must be inside the wrapper before `root` is reassigned, since the assignment
    // would otherwise destroy the tree built so far.
    wrapper->addSubItem(std::move(root));
    root = std::move(wrapper);
}

std::unique_ptr<LumfRepresentationItem> makeRepresentationItem(int type, unsigned feature)
{
    return std::make_unique<LumfRepresentationItem>(
        type, lumf::getMinimumVersionForFeature(feature));
}

/// The IOR resources of keys 9 and 19 in the coat's tree, for a volume below
/// it: at most one distinct, uniform IOR may reach the volume's key 30.
void moveCoatIorToVolume(const LumfRepresentationItem& coat, LumfRepresentationItem& volume)
{
    constexpr int volumeIor = 30;
    const auto* specular = coat.findResource(lumf::SpecularIOR, true);
    const auto* transmission = coat.findResource(lumf::TransmissionIOR, true);
    if (specular && transmission && !specular->isEquivalent(transmission, true))
        throw std::runtime_error("Differing IORs in coating layer not supported!");
    // Either one will do when both exist, because they were just found equivalent.
    const auto* ior = specular ? specular : transmission;
    // A coat without an IOR also strips the volume of its own, so the volume keeps no value the
    // coat does not confirm.
    if (!ior) {
        volume.removeResource(volumeIor);
        return;
    }
    if (ior->isSpatiallyVarying())
        throw std::runtime_error("Spatially varying IOR not supported!");
    const auto* current = volume.findResource(volumeIor, false);
    // An equivalent entry stays as it is; otherwise the volume gets a clone, as the coat's tree
    // keeps its own item.
    if (!current || !current->isEquivalent(ior, true))
        volume.setResourceItem(volumeIor, ior->clone(false));
}

} // namespace

// Needs a base and at most one layer, which must be a CoatingLayer. The fields are left unchanged
// and the caller owns the returned tree.
std::unique_ptr<LumfRepresentationItem> LayeredRepresentation::createRepresentationItem() const
{
    if (layers.size() > 1)
        throw std::runtime_error("Unsupported number of BSDF layers!");
    if (!base)
        throw std::runtime_error("Base layer is missing!");
    // Wrapping takes ownership of the root while `base` is shared, so the tree starts from a new
    // item made from `base`.
    auto root = std::make_unique<LumfRepresentationItem>(*base, 0);
    const lumf::RepresentationClass baseClass = base->getRepresentationClass(true);
    const bool volumetric = base->getItemType() == ItemType::Volumetric;
    if (!layers.empty()) {
        const auto coat = std::dynamic_pointer_cast<brdf::CoatingLayer>(layers.front());
        if (!coat)
            throw std::runtime_error("Unsupported BSDF layer!");
        // The coat picks its form from the base class: 1 is a filter around the base, 0 a layering
        // operator with coat and base as operands, and other values throw.
        switch (coat->getStorageForm(baseClass)) {
        case 1: {
            auto filter = makeRepresentationItem(ItemType::ClearCoatFilter, 1);
            if (!coat->writeAsClearCoatFilter(*filter, baseClass))
                throw std::runtime_error("Creating clear coat filter failed!");
            if (volumetric)
                root->removeResource(30);
            wrapRootItem(root, std::move(filter), true);
            break;
        }
        case 0: {
            auto layering = makeRepresentationItem(ItemType::LayeringOperator, 19);
            layering->setRepresentationClass(
                lumf::RepresentationClass(lumf::RepresentationClass::TransmissiveLayered));
            if (!coat->writeAsLayeringOperator(*layering, baseClass, false))
                throw std::runtime_error("Creating coating layer failed!");
            // Has to run between writing the coat, whose IORs it looks up, and wrapping, after
            // which `root` is the operator and no longer the volume.
            if (volumetric)
                moveCoatIorToVolume(*layering, *root);
            // The base joins after the coat is written, because loadFromItem takes the last
            // operand of an operator for the base side and those before it for layers.
            wrapRootItem(root, std::move(layering), false);
            break;
        }
        default:
            throw std::runtime_error("Coating cannot be stored!");
        }
    }
    // Height is wrapped before alpha, so with both present the transparency filter is outermost.
    // Each filter takes the class from the item it wraps, which leaves the class on the outermost
    // filter.
    if (height) {
        auto filter = makeRepresentationItem(ItemType::DisplacementFilter, 5);
        filter->setResourceItem(26, lumf::resource::LumfResourceItem::create(height));
        wrapRootItem(root, std::move(filter), true);
    }
    if (alpha) {
        auto filter = makeRepresentationItem(ItemType::TransparencyFilter, 6);
        filter->setResourceItem(25, lumf::resource::LumfResourceItem::create(alpha));
        wrapRootItem(root, std::move(filter), true);
    }
    // Reached with a coat stored as layers and neither height nor alpha, since either filter would
    // have become the root.
    if (root->getItemType() == ItemType::LayeringOperator) {
        auto summation = std::make_unique<LumfRepresentationItem>(
            ItemType::SummationOperator, root->getVersion());
        summation->addSubItem(std::move(root));
        root = std::move(summation);
    }
    root->getRequiredVersion();
    const std::wstring description
        = lumf::resource::determineRepresentationProfile(*root).getDisplayName();
    // An empty profile name is no error: the item is still returned, with an empty description.
    if (description.empty()) {
        MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::warning)
            << L"LayeredRepresentation: non-profile-compliant representation item created";
    }
    root->setDescription(description);
    return root;
}

void LayeredRepresentation::loadFromItem(
    const LumfRepresentationItem* item, ov::ProgressListener* progress)
{
    const auto report = [progress](double fraction) {
        if (progress)
            progress->setProgress(fraction);
    };
    // Cleared ahead of the checks, so after a throw nothing of an earlier representation remains,
    // though parts read before the throw may be set.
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
    // No operator counts as one operand, so it shares the branch below with an operator that has a
    // single operand.
    const std::size_t operands = layering ? layering->getNumSubItems() : 1;

    std::vector<LumfRepresentationItem*> layerItems;
    if (operands < 2) {
        if (!candidate || candidate->getItemType() < ItemType::LambertDiffuseModel)
            throw std::runtime_error("Representation type not supported");
        // Here the coat is the filter itself and the base its first sub item; a filter without sub
        // items leaves the base empty.
        if (auto* filter
            = LumfRepresentationItem::findDescendant(candidate, ItemType::ClearCoatFilter)) {
            layerItems.push_back(filter);
            candidate = filter->getNumSubItems() > 0 ? filter->getSubItem(0) : nullptr;
        }
    } else {
        // The last operand is left out: two operands give one layer, while three give two and are
        // rejected below. The base stays what selectLayer(0) returned.
        for (std::size_t i = 0; i + 1 < operands; ++i)
            layerItems.push_back(layering->getSubItem(i));
    }
    report(0.2);

    if (layerItems.size() > 1)
        throw std::runtime_error("More than one transmissive layer not supported yet!");
    if (!layerItems.empty()) {
        auto layer = brdf::makeCoatingLayer();
        // The layer gets a shared copy and so does not depend on how long the caller's item lives.
        const auto copy = std::make_shared<LumfRepresentationItem>(*layerItems.front(), 0);
        if (!layer->initFromRepresentationItem(copy, lumf::resource::ColorSpec::sRGB_E()))
            throw std::runtime_error("Creation of Coating Layer failed.");
        layers.push_back(layer);
    }
    report(0.4);

    if (candidate) {
        base = std::make_shared<LumfRepresentationItem>(*candidate, 0);
        // The copy stands apart from the tree, so a class that `true` finds outside the candidate
        // itself has to be written onto it.
        base->setRepresentationClass(candidate->getRepresentationClass(true));
    }
    report(0.6);

    // Searched from the root, because these filters wrap the base from outside and are not part of
    // `candidate`.
    alpha = filterResource(root, ItemType::TransparencyFilter, 25,
        "Multiple transparency filter nodes not supported!");
    report(0.8);
    height = filterResource(root, ItemType::DisplacementFilter, 26,
        "Multiple displacement filter nodes not supported!");
    report(1.0);

    if (const auto* material = lumf::resource::LumfItem::findMaterialItem(item))
        spectra = material->getExampleSpectra();
}

// Accepts further layers and other kinds of layer; createRepresentationItem is what rejects them.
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

// Hands out the shared base itself, not a copy, so changes made through it reach this object.
std::shared_ptr<lumf::resource::LumfRepresentationItem>
LayeredRepresentation::volumetricItem() const
{
    if (base && base->getItemType() == lumf::resource::RepresentationItemType::Volumetric)
        return base;
    return nullptr;
}

} // namespace MIRAVEL::decode
