#include <lumf/resource/LumfResourceItem.h>

#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceOperatorNodes.h>

#include <H5Tpublic.h>

#include <boost/make_shared.hpp>

#include <cstdint>

// Resource items read from the resource operator nodes of a material file.

namespace lumf::resource {

namespace {

const std::string enabledFlagName = "miravel.edit.enabled";

/// The stored edit flag; true when the node has none that reads as one
/// unsigned byte.
bool readEnabledFlag(const LumfBaseNode& node)
{
    std::uint8_t flag = 1;
    if (!node.readData(enabledFlagName, &flag, 1, H5T_NATIVE_UINT8))
        return true;
    return flag != 0;
}

} // namespace

LumfResourceItem* LumfResourceItem::addOperandFromNode(
    const LumfBaseNode* node, ResourceCache& cache)
{
    if (!node)
        return nullptr;
    std::unique_ptr<LumfResourceItem> operand(new LumfResourceItem());
    operand->initFromOperatorNode(node, cache);
    return addChild(std::move(operand));
}

bool LumfResourceItem::initFromOperatorNode(const LumfBaseNode* node, ResourceCache& cache)
{
    if (!node)
        return false;
    enabled = readEnabledFlag(*node);
    return initFromArithmeticOperatorNode(node, cache) || initFromLookupOperatorNode(node, cache);
}

bool LumfResourceItem::initFromArithmeticOperatorNode(
    const LumfBaseNode* node, ResourceCache& cache)
{
    const auto* arithmetic = dynamic_cast<const LumfArithmeticResourceOperatorNode*>(node);
    if (!arithmetic)
        return false;
    // An operation outside the table leaves the item without a kind.
    const ResourceOperatorType operation = arithmetic->getOperatorType();
    kind = operation.isKnownValue() ? operation : ResourceOperatorType();
    bool complete = true;
    const std::size_t count = getNumOperands(*arithmetic);
    for (std::size_t index = 0; index < count; ++index) {
        const LumfResourceOperatorNode* operandNode = getOperand(*arithmetic, index);
        if (!operandNode) {
            // The operands around a gap are kept, so the rest stays usable.
            complete = false;
            continue;
        }
        addOperandFromNode(operandNode, cache);
    }
    return complete;
}

bool LumfResourceItem::initFromLookupOperatorNode(const LumfBaseNode* node, ResourceCache& cache)
{
    const auto* lookup = dynamic_cast<const LumfResourceLookupOperatorNode*>(node);
    if (!lookup)
        return false;
    kind = ResourceOperatorType(ResourceOperatorType::Lookup);
    lumf::getResourceLocations(*lookup, resourceLocations);
    const auto cached = cache.find(resourceLocations);
    if (cached != cache.end()) {
        resource = cached->second;
        return true;
    }
    resource = boost::make_shared<Resource>(lookup, false, false);
    cache.emplace(resourceLocations, resource);
    return true;
}

} // namespace lumf::resource
