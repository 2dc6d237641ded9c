#include "LumfLog.h"
#include "RepresentationReadingSupport.h"

#include <lumf/MaterialFileError.h>
#include <lumf/NodePaths.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationInputs.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/RepresentationAttributes.h>

#include <ov/base/StringConversion.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

// Readers of the nodes that only arrange other representations: operators
// (with SVBRDF and car paint), filters and layered representations.

namespace lumf::resource {

namespace {

/// The operand indices present, ascending: the children of the operand list
/// named by a plain decimal number. Walking these rather than 0 to count - 1
/// reaches every operand also when one before it is missing.
std::vector<std::size_t> findOperandIndices(const LumfBaseNode& operands)
{
    std::vector<std::size_t> indices;
    for (const std::string& name : operands.getChildNames()) {
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
        if (error == std::errc() && end == name.data() + name.size()
            && name == std::to_string(index))
            indices.push_back(index);
    }
    std::sort(indices.begin(), indices.end());
    return indices;
}

} // namespace

bool LumfRepresentationItem::readOperatorNode(
    const LumfRepresentationOperatorNode* node, ResourceCache& cache)
{
    if (!node)
        return false;
    if (dynamic_cast<const LumfSvbrdfNode*>(node)) {
        readResource(*this, *node, SvbrdfHeight, cache);
        readResource(*this, *node, SvbrdfAlpha, cache);
    }
    // A missing operand fails the read but not the others: what can be read
    // stays visible.
    const auto* operands = getOperandsNode(*node);
    if (!operands)
        return true;
    const std::vector<std::size_t> indices = findOperandIndices(*operands);
    bool everyOperandRead = indices.size() == operands->getNumChildren()
        && (indices.empty() || indices.back() + 1 == indices.size());
    for (const std::size_t operandIndex : indices)
        if (!addChildFromNode(getRepresentationByIndex(operands, operandIndex), cache))
            everyOperandRead = false;
    return everyOperandRead;
}

bool LumfRepresentationItem::readFilterNode(
    const LumfRepresentationFilterNode* node, ResourceCache& cache)
{
    if (!node)
        return false;
    if (const auto* clearCoat = dynamic_cast<const LumfClearCoatFilterNode*>(node))
        return readClearCoatFilterNode(clearCoat, cache);
    if (dynamic_cast<const LumfDisplacementFilterNode*>(node))
        readResource(*this, *node, DisplacementHeight, cache);
    if (dynamic_cast<const LumfTransparencyFilterNode*>(node))
        readResource(*this, *node, TransparencyAlpha, cache);
    addChildFromNode(getInputNode(node), cache);
    return true;
}

bool LumfRepresentationItem::readClearCoatFilterNode(
    const LumfClearCoatFilterNode* node, ResourceCache& cache)
{
    if (!node)
        return false;
    bool result = true;
    if (const LumfRepresentationNode* input = getInputNode(node))
        result = addChildFromNode(input, cache) != nullptr;

    if (!readResource(*this, *node, ClearCoatIOR, cache) && node->hasDataset("BinderIOR")) {
        const float binderIOR = readFloatDataset(*node, "BinderIOR", 1.0f);
        // A NaN refracts every direction into NaN.
        if (!std::isfinite(binderIOR))
            throw lumf::MaterialFileErrorOf<std::runtime_error>(
                "\"BinderIOR\" of \"" + node->getPath() + "\" is not a finite number.");
        setResourceItem(ClearCoatIOR,
            std::make_unique<LumfResourceItem>(std::vector<float> { binderIOR },
                RepresentationParameterType(RepresentationParameterType::IOR)));
    }
    readResource(*this, *node, ClearCoatNormal, cache);

    using TransmissionModelEntry = ov::SmartEnum<TransmissionVariantBase>;
    const TransmissionModelEntry model(readBoolDataset(*node, "NoRefraction", false)
            ? TransmissionVariantBase::NonRefractiveDirac
            : TransmissionVariantBase::RefractiveDirac);
    setEntryParameter(*this, "TransmissionModel", model);

    // A volume below the coat refracts on its own: the coat keeps no variant.
    if (lumf::getRepresentationClass(*node, true) == RepresentationClass::Volumetric)
        setStringParameter("TransmissionVariant", std::wstring());
    else
        setEntryParameter(
            *this, "TransmissionVariant", readCoatTransmissionVariantAttribute(*node));
    return result;
}

bool LumfRepresentationItem::readLayeredNode(const LumfLayeredNode* node, ResourceCache&)
{
    if (!node)
        return false;
    // A layer is a placeholder naming where its representation lives; the
    // representation itself is read where its material lists it. Operands
    // that name no representation of a material are skipped, as a layer
    // without a material to look in could never be resolved.
    const auto* operands = getOperandsNode(*node);
    if (!operands)
        return true;
    for (const std::size_t operandIndex : findOperandIndices(*operands)) {
        auto* lookup = dynamic_cast<LumfRepresentationLookupNode*>(
            getRepresentationByIndex(operands, operandIndex));
        const LumfRepresentationNode* destination = lookup ? lookup->resolve() : nullptr;
        const LumfMaterialNode* material = destination ? getOwningMaterial(*destination) : nullptr;
        if (!material) {
            LUMF_LOG(warning) << L"Layer " << operandIndex
                              << L" of a layered representation skipped: it names no "
                              << L"representation of a material.";
            continue;
        }
        auto layer = std::make_unique<LumfRepresentationItem>(
            destination->getFeatureCode(), destination->getVersion());
        layer->setStringParameter("target", ov::utf8_to_wstring(material->getName()));
        addSubItem(std::move(layer));
    }
    return true;
}

} // namespace lumf::resource
