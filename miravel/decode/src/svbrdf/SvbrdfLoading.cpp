/*
 * Loads an svbrdf from a node, an item or a layered representation. The three loaders share one
 * path: reset(), readRepresentationItem() for resources and model info, setTargetColorSpec(), and
 * then replacing a non-spectral colour spec that is not canonical by its canonical form. They
 * differ in where the example spectra for that last step come from: the material owning the node,
 * the material item, or the layered representation itself. Input they cannot use ends in a
 * std::runtime_error, after the model has already been reset.
 */
#include <miravel/decode/SvbrdfModel.h>

#include <lumf/RepresentationClass.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <miravel/brdf/CoatingLayer.h>
#include <miravel/decode/LayeredRepresentation.h>
#include <miravel/utils/Logger.h>

#include "../RangeProgress.h"

#include <algorithm>
#include <stdexcept>

namespace MIRAVEL::brdf {

namespace {

using lumf::resource::LumfRepresentationItem;
using lumf::resource::LumfResourceItem;

/// A "mul" of one image-based and one other operand, both carrying data:
/// the two are kept apart, the image in the slot and the other as factor.
bool splitProduct(
    const LumfResourceItem& item, svbrdf::ResourcePtr& image, svbrdf::ResourcePtr& factor)
{
    if (item.getKind() != ResourceOperatorTypeBase::Mul || item.getNumChildren() != 2)
        return false;
    const auto operands = item.getOperands(false);
    if (operands.size() != 2 || !operands[0]->hasResource() || !operands[1]->hasResource())
        return false;
    // Exactly one operand must be a texture; with two textures or none the product is not split.
    const bool firstImage = operands[0]->isTexture();
    if (firstImage == operands[1]->isTexture())
        return false;
    // If either operand gives no resource the result is false, and the caller computes the product
    // as a whole, ignoring what was stored here.
    image = operands[firstImage ? 0 : 1]->computeResource();
    factor = operands[firstImage ? 1 : 0]->computeResource();
    return image && factor;
}

// Leaves a null spec, a spec of another class and one that is already canonical untouched.
void replaceByCanonical(lumf::resource::ColorSpecPtr& spec, const ov::SpectrumArray* examples)
{
    const auto* nonSpectral = dynamic_cast<const lumf::resource::NonSpectralColorSpec*>(spec.get());
    if (nonSpectral && !nonSpectral->isCanonical(false))
        spec = nonSpectral->canonicalize(examples, false);
}

} // namespace

// A problem sets the result to false but does not stop the reading, so later problems are still
// logged, and parameters and model info are written even on failure. The loaders turn false into
// an exception.
bool svbrdf::readRepresentationItem(
    const lumf::resource::LumfRepresentationItem& item, ov::ProgressListener* progress)
{
    bool result = true;
    const lumf::RepresentationClass representationClass = item.getRepresentationClass(false);
    if (!(representationClass == lumf::RepresentationClass::SVBRDF
            || representationClass == lumf::RepresentationClass::EnergyPreservingSVBRDF)) {
        MIRAVEL_LOG(utils::getGlobalLogger(), base::logging::Severity::error)
            << L"Unsupported representation class " << representationClass.wstring();
        result = false;
    }
    if (!item.isValidRepresentation() || item.getVersion() < lumf::LumfVersion { 0, 3, 0 }) {
        MIRAVEL_LOG(utils::getGlobalLogger(), base::logging::Severity::error)
            << L"Representation version not supported";
        result = false;
    }

    auto& mutableItem = const_cast<LumfRepresentationItem&>(item);
    const auto entries = lumf::resource::collectResourcesByLayer(&mutableItem, true);
    // Clears the slots of an earlier load. Entries without an item or with a key outside the table
    // are skipped below but still count as progress.
    parameters.assign(parameterSlotCount, nullptr);
    const std::size_t total = entries.size();
    std::size_t done = 0;
    for (const auto& [layerAndKey, resourceItem] : entries) {
        const int key = layerAndKey.second;
        if (resourceItem && key >= 0 && std::size_t(key) < parameterSlotCount) {
            ResourcePtr image, factor;
            // Only the diffuse and specular colours have a factor slot; a product under another
            // key is computed as one resource.
            if ((key == lumf::DiffuseColor || key == lumf::SpecularColor)
                && splitProduct(*resourceItem, image, factor)) {
                parameters[std::size_t(key)] = image;
                (key == lumf::DiffuseColor ? diffuseFactor : specularFactor) = factor;
            } else {
                parameters[std::size_t(key)] = resourceItem->computeResource();
            }
        }
        // After 3 of 4 entries the progress is 0.75; total cannot be 0 inside the loop.
        ++done;
        if (progress)
            progress->setProgress(double(std::min(total, done)) / double(total));
    }

    const auto filters
        = mutableItem.findItemsOfType(lumf::resource::RepresentationItemType::ClearCoatFilter);
    // The coat is read only if there is exactly one filter; none or several are passed over.
    if (filters.size() == 1)
        readCoatingDescription(*filters.front());

    BrdfModelInfo info;
    if (!readBrdfModelInfo(info, &item))
        result = false;
    setModelInfo(info, 0);
    return result;
}

void svbrdf::loadFromNode(lumf::LumfRepresentationNode* node, const ColorSpecPtr& targetSpec,
    ov::ProgressListener* progress)
{
    reset();
    if (!node)
        throw std::runtime_error("Unsupported representation class or version");
    // The item is kept in the model here, whereas loadFromItem() does not store the one it is
    // given.
    representationItem = std::make_shared<LumfRepresentationItem>(node, nullptr);
    if (!readRepresentationItem(*representationItem, progress))
        throw std::runtime_error("Unsupported representation class or version");
    setTargetColorSpec(targetSpec, true);
    // Same condition as in replaceByCanonical(), but the conversion is given the material that
    // owns the node.
    const auto* nonSpectral
        = dynamic_cast<const lumf::resource::NonSpectralColorSpec*>(colorSpec.get());
    if (nonSpectral && !nonSpectral->isCanonical(false))
        colorSpec = nonSpectral->canonicalizeForSpectrumNode(lumf::getOwningMaterial(*node), false);
}

void svbrdf::loadFromItem(const lumf::resource::LumfRepresentationItem* item,
    const ColorSpecPtr& targetSpec, ov::ProgressListener* progress)
{
    reset();
    if (!item || !readRepresentationItem(*item, progress))
        throw std::runtime_error("Unsupported representation class or version");
    setTargetColorSpec(targetSpec, true);
    const lumf::resource::LumfMaterialItem* material
        = lumf::resource::LumfItem::findMaterialItem(item);
    // An item without a material is converted without example spectra.
    replaceByCanonical(colorSpec, material ? &material->getExampleSpectra() : nullptr);
}

void svbrdf::loadFromLayered(const decode::LayeredRepresentation& layered,
    const ColorSpecPtr& targetSpec, bool storeItem, ov::ProgressListener* progress)
{
    reset();
    // No layer means a bare base; a single layer is accepted only if it yields a coating.
    if (layered.getLayerCount() > 1)
        throw std::runtime_error("Unsupported number of BSDF layers!");
    const auto base = layered.getBase();
    if (!base)
        throw std::runtime_error("Base layer is missing!");
    const auto coating = layered.coatingLayer();
    if (layered.getLayerCount() == 1 && !coating)
        throw std::runtime_error("Unsupported BSDF layer!");

    // A coating takes the second half of the progress range; without one the base gets all of it.
    decode::detail::RangeProgress baseProgress(progress, 0.0, coating ? 0.5 : 1.0);
    if (!readRepresentationItem(*base, baseProgress.listener()))
        throw std::runtime_error("Unsupported base layer!");
    if (coating) {
        decode::detail::RangeProgress coatingProgress(progress, 0.5, 1.0);
        setCoatingLayer(*coating, coatingProgress.listener());
    }
    // Must follow readRepresentationItem(), which reassigns the whole parameter table. A height or
    // alpha of the layered representation thus replaces the one read from the base.
    if (layered.height)
        parameters[lumf::DisplacementHeight] = layered.height;
    if (layered.alpha)
        parameters[lumf::TransparencyAlpha] = layered.alpha;
    setTargetColorSpec(targetSpec, true);
    replaceByCanonical(colorSpec, &layered.spectra);
    if (storeItem)
        representationItem = layered.createRepresentationItem();
}

} // namespace MIRAVEL::brdf
