/*
 * Writes a resource tree into the operator nodes of a representation, reusing the nodes that are
 * already there. The entry point finds, creates or removes the operator of one semantic, then the
 * tree is written node by node. An arithmetic item left with a single operand gets no node of its
 * own; the operand takes its place. A leaf first tries to link to a resource recorded in the
 * written map, and otherwise settles its locations and writes its data if needed. The map holds
 * plain node pointers, so the recorded nodes must outlive its use.
 */
#include <lumf/resource/LumfResourceItem.h>

#include "ResourceScopePaths.h"

#include <lumf/LumfFile.h>
#include <lumf/NodeNames.h>
#include <lumf/ResourceLocation.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceOperatorSlots.h>
#include <lumf/node/ResourcePaths.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/ResourceItemWriting.h>

#include <H5Tpublic.h>

#include <algorithm>
#include <cstdint>
#include <set>

// Write modes: what happens to the locations of a lookup leaf that has some.
// Every value other than these three makes them unique and writes the data.
namespace {
// The data is written at the leaf's present locations whether or not something is stored there.
constexpr int keepLocationsWriteData = 0;
// The data is written when at least one location leads to no resource node; one gap is enough to
// write the whole resource.
constexpr int keepLocationsWriteMissingData = 2;
constexpr int keepLocationsWriteNoData = 3;
} // namespace

namespace lumf::resource {
namespace {

// The reading side looks the flag up under the same name, so both strings must change together.
const char* const editEnabledDataset = "miravel.edit.enabled";
const char* const locationsDataset = "ResourceLocations";

bool isArithmeticKind(const ResourceOperatorType& kind)
{
    return kind == ResourceOperatorTypeBase::Mul || kind == ResourceOperatorTypeBase::Add
        || kind == ResourceOperatorTypeBase::Div || kind == ResourceOperatorTypeBase::Sub;
}

/// Removes the operator of `semantic`; true when there is none.
bool removeResourceOperator(const LumfBaseNode& representation, int semantic)
{
    LumfResourceOperatorNode* existing = findResourceOperatorNode(representation, semantic);
    return !existing || removeNode(existing);
}

/// `node` as an operator of class Operator: itself, or a new empty one of
/// that class replacing it under its name. Null when the replacement is
/// refused.
template <class Operator> Operator* asOperatorOfClass(LumfResourceOperatorNode* node)
{
    // `node` must not be null, since the replacement is called on it. Callers must go on with the
    // returned pointer, as the node may have been replaced.
    if (auto* typed = dynamic_cast<Operator*>(node))
        return typed;
    return dynamic_cast<Operator*>(node->replaceWithNewType(Operator::staticTypeKey()));
}

void writeEditFlag(LumfBaseNode& node, bool enabled)
{
    // Stored as a one-element array of one unsigned byte, the form in which the flag is read back.
    const std::uint8_t flag = enabled ? 1 : 0;
    const std::uint64_t extent = 1;
    node.writeData(editEnabledDataset, &flag, H5T_NATIVE_UINT8, sizeof flag, 1, &extent);
}

bool isInSameFile(const LumfBaseNode& a, const LumfBaseNode& b)
{
    // Two nodes without a file do not count as being in the same one.
    return a.getFile() && a.getFile() == b.getFile();
}

/// True when some location names no resource below `scope`.
bool hasUnresolvedLocation(LumfBaseNode& scope, const std::vector<std::string>& locations)
{
    // A node of another class at the location counts as unresolved too. An empty list has nothing
    // unresolved.
    return std::any_of(locations.begin(), locations.end(), [&](const std::string& location) {
        return !dynamic_cast<LumfResourceNode*>(findNodeInScope(scope, location));
    });
}

/// Operand node `index` of `op`, made as a lookup operator when it is the
/// next one to append; null when it can be neither found nor made.
LumfResourceOperatorNode* getOrAppendOperandNode(
    LumfArithmeticResourceOperatorNode& op, std::size_t index)
{
    // Asked for without creating it, so that a refused index leaves no empty enumeration behind.
    LumfBaseNode* operands = op.getOperandsEnumeration(false);
    const std::size_t count = operands ? operands->getNumChildren() : 0;
    if (index < count) {
        LumfBaseNode* existing = operands->getChild(toDecimalString(index));
        // An operator of the wrong class is replaced by the operand's own
        // write; anything else is no operator at all.
        if (auto* existingOperator = dynamic_cast<LumfResourceOperatorNode*>(existing))
            return existingOperator;
        if (existing)
            return dynamic_cast<LumfResourceOperatorNode*>(
                existing->replaceWithNewType(LumfResourceLookupOperatorNode::staticTypeKey()));
        return nullptr;
    }
    // Operand nodes are named by their position, so only the next free index may be appended. With
    // nodes "0" and "1" present, index 2 creates "2" while index 3 is refused.
    if (index != count || !isResourceLookupOperatorKnown())
        return nullptr;
    operands = op.getOperandsEnumeration(true);
    if (!operands)
        return nullptr;
    return dynamic_cast<LumfResourceOperatorNode*>(
        operands->createChild(toDecimalString(operands->getNumChildren()),
            LumfResourceLookupOperatorNode::staticTypeKey(), false));
}

/// Removes the operand nodes from "index" `keep` on, last first so the
/// enumeration never has gaps.
void removeSurplusOperandNodes(LumfArithmeticResourceOperatorNode& op, std::size_t keep)
{
    LumfBaseNode* operands = op.getOperandsEnumeration(false);
    if (!operands)
        return;
    // With five nodes and `keep` at 3, "4" goes first and then "3". A refused removal ends the
    // loop, as going on would open a gap.
    for (std::size_t count = operands->getNumChildren(); count > keep; --count) {
        if (!operands->removeChild(toDecimalString(count - 1)))
            return;
    }
}

/// Every operand in edit mode, which keeps what the user switched off;
/// only the enabled ones otherwise.
std::vector<LumfResourceItem*> operandsToWrite(const LumfResourceItem& item, bool onlyEnabled)
{
    // Operand order is kept, because the position in this list becomes the name of the operand's
    // node.
    std::vector<LumfResourceItem*> taken;
    for (std::size_t i = 0; i < item.getNumChildren(); ++i) {
        auto* operand = static_cast<LumfResourceItem*>(item.getChild(i));
        if (!onlyEnabled || operand->isEnabled())
            taken.push_back(operand);
    }
    return taken;
}

} // namespace

// Null when the semantic has no key, the representation has no resource collection, or the child
// under that key is no operator.
LumfResourceOperatorNode* findResourceOperatorNode(const LumfBaseNode& representation, int semantic)
{
    const std::string name = getResourceSemanticKey(semantic);
    const LumfBaseNode* collection = representation.getResourcesChild();
    if (name.empty() || !collection)
        return nullptr;
    return dynamic_cast<LumfResourceOperatorNode*>(collection->getChild(name));
}

// Pass the same `written` map to several calls to let them share resources; without one, sharing
// stays within a single call. False means that nothing could be written or that some part failed,
// and parts written before the failure stay in the file.
bool LumfResourceItem::writeToFile(LumfRepresentationNode* representationNode, int semanticKey,
    bool onlyEnabled, int writeMode, const std::shared_ptr<WrittenResourceMap>& written,
    bool updateVersion)
{
    if (!representationNode || representationNode->isFileReadOnly() || !kind.isSet())
        return false;
    WrittenResourceMap localWritten;
    WrittenResourceMap& writtenMap = written ? *written : localWritten;

    bool result = false;
    if (isArithmeticKind(kind)) {
        const std::size_t count = onlyEnabled ? countOperands(true) : operands.size();
        if (count == 0) {
            result = removeResourceOperator(*representationNode, semanticKey);
        } else if (count == 1) {
            // The operand writes straight to the semantic's operator. It is told not to update the
            // file version, because this call does that itself once the result is known.
            LumfResourceItem* single = onlyEnabled ? getFirstOperand(true) : operands.front().get();
            result = single
                && single->writeToFile(
                    representationNode, semanticKey, onlyEnabled, writeMode, written, false);
        } else {
            result = writeToOperatorNode(
                getArithmeticResourceOperatorNode(*representationNode, semanticKey, true),
                onlyEnabled, writeMode, writtenMap);
        }
    } else if (isLeaf()) {
        if (onlyEnabled && !isEnabled())
            result = removeResourceOperator(*representationNode, semanticKey);
        else
            result = writeToOperatorNode(
                getResourceLookupOperatorNode(*representationNode, semanticKey, true), onlyEnabled,
                writeMode, writtenMap);
    }
    if (result && updateVersion)
        representationNode->getFile()->updateVersion();
    return result;
}

// Writes this item into `node`, which may be null when no node could be found or made. That is a
// success only where there is nothing to write: no operands to take, or a disabled leaf.
bool LumfResourceItem::writeToOperatorNode(
    LumfResourceOperatorNode* node, bool onlyEnabled, int writeMode, WrittenResourceMap& written)
{
    if (!kind.isSet())
        return false;

    if (isArithmeticKind(kind)) {
        const std::size_t count = onlyEnabled ? countOperands(true) : operands.size();
        if (!node)
            return count == 0;
        if (count == 0)
            return removeNode(node);
        if (count == 1) {
            LumfResourceItem* single = onlyEnabled ? getFirstOperand(true) : operands.front().get();
            return single && single->writeToOperatorNode(node, onlyEnabled, writeMode, written);
        }
        auto* op = asOperatorOfClass<LumfArithmeticResourceOperatorNode>(node);
        if (!op || !op->writeNarrowStringData("Operation", kind.string()))
            return false;
        // Surplus nodes go before the operands are written. If three nodes exist and two operands
        // are to be written, "2" is removed and "0" and "1" are reused.
        removeSurplusOperandNodes(*op, count);
        // The operand's write stands on the left of the && below, since a false result on the left
        // would skip the call.
        bool result = true;
        std::size_t index = 0;
        for (LumfResourceItem* operand : operandsToWrite(*this, onlyEnabled)) {
            LumfResourceOperatorNode* operandNode = getOrAppendOperandNode(*op, index++);
            // A failed operand leaves the others to be written all the same.
            result = operand->writeToOperatorNode(operandNode, onlyEnabled, writeMode, written)
                && result;
        }
        return result;
    }

    if (!isLeaf() || !resource)
        return false;
    if (!node)
        return !isEnabled();
    if (!isEnabled() && onlyEnabled)
        return removeNode(node);
    auto* lookup = asOperatorOfClass<LumfResourceLookupOperatorNode>(node);
    if (!lookup)
        return false;
    // Written before the attempt to link, which may return early; a linked leaf would otherwise
    // keep an outdated flag.
    if (isInsideEditNode(*lookup))
        writeEditFlag(*lookup, enabled);

    // A resource held by several leaves is stored once and the later leaves point to it. Textures
    // may be shared across materials, other resources only within one. If linking fails, the leaf
    // goes on to write its own data.
    const auto alreadyWritten = written.find(resource);
    if (alreadyWritten != written.end()
        && linkToWrittenResource(lookup, alreadyWritten->second, resource->isTexture))
        return true;

    LumfBaseNode* scope
        = getResourceScopeNode(*lookup, ResourceLocation(ResourceLocationBase::Default));
    bool mustWriteData = false;
    assignResourceLocations(getParameterKey(), writeMode, scope, mustWriteData);
    if (!lookup->writeStringListData(locationsDataset, resourceLocations))
        return false;
    // Recorded even when no data is written, so that later leaves with this resource can link to
    // the node's locations.
    written[resource].push_back(lookup);
    if (!mustWriteData)
        return true;
    return resource->writeToNode(lookup, ResourceLocation(ResourceLocationBase::Default));
}

// Leaves `resourceLocations` filled and sets `mustWriteData`. The modes that keep locations return
// early; the rest of the method makes each name unique.
void LumfResourceItem::assignResourceLocations(
    int semanticKey, int writeMode, LumfBaseNode* scope, bool& mustWriteData)
{
    std::set<std::string> used;
    // Without locations there is nothing to keep, so a default is made and the data is written in
    // every mode. The locations of the whole tree are collected first, to keep the default off a
    // name that another leaf holds.
    if (resourceLocations.empty()) {
        if (LumfItem* root = getRootItem(this))
            root->collectAllResourceLocations(used);
        resourceLocations.push_back(getDefaultResourceLocation(semanticKey, std::string()));
    } else if (writeMode == keepLocationsWriteData) {
        mustWriteData = true;
        return;
    } else if (writeMode == keepLocationsWriteMissingData) {
        // Without a scope no location can be looked up, so the data counts as missing.
        mustWriteData = !scope || hasUnresolvedLocation(*scope, resourceLocations);
        return;
    } else if (writeMode == keepLocationsWriteNoData) {
        mustWriteData = false;
        return;
    }

    mustWriteData = true;
    const auto isTaken = [&](const std::string& location) {
        return location.empty() || used.count(location) > 0
            || (scope && findNodeInScope(*scope, location));
    };
    for (std::string& location : resourceLocations) {
        // The suffix is added to the original name each time: if "a" and "a_1" are taken the
        // result is "a_2", not "a_1_1".
        const std::string base = location;
        for (int counter = 1; isTaken(location); ++counter)
            location = base + "_" + toDecimalString(counter);
        // Two locations of one leaf must not name one node either.
        used.insert(location);
    }
}

// Points `node` at a resource that one of `writtenNodes` already refers to. A node in the same
// material is preferred; one elsewhere in the same file is tried only when `allowOtherMaterials`
// is set. On false the item's locations and the list are unchanged.
bool LumfResourceItem::linkToWrittenResource(LumfResourceLookupOperatorNode* node,
    std::vector<LumfResourceLookupOperatorNode*>& writtenNodes, bool allowOtherMaterials)
{
    if (!node)
        return false;
    const auto isInMaterialOfNode = [&](const LumfResourceLookupOperatorNode* other) {
        return isInSameMaterial(*other, *node);
    };
    auto picked = std::find_if(writtenNodes.begin(), writtenNodes.end(), isInMaterialOfNode);
    if (picked == writtenNodes.end()) {
        if (!allowOtherMaterials)
            return false;
        picked = std::find_if(writtenNodes.begin(), writtenNodes.end(),
            [&](const LumfResourceLookupOperatorNode* other) {
                return isInSameFile(*other, *node);
            });
        if (picked == writtenNodes.end())
            return false;
    }

    std::vector<std::string> locations;
    LumfVersion requiredVersion;
    if (!relinkResourceLocations(node, *picked, locations, requiredVersion, allowOtherMaterials))
        return false;

    // Appended before the loop, so the new node receives its location list there as well.
    // Appending may move the list's storage, so `picked` must not be used from here on.
    writtenNodes.push_back(node);
    resourceLocations = locations;
    const LumfVersion lowestSetVersion { 0, 1, 0 };
    for (LumfResourceLookupOperatorNode* other : writtenNodes) {
        // Relinking can change the locations, so the nodes in this file that share the resource
        // are all rewritten. Nodes of other files keep their lists.
        if (!isInSameFile(*other, *node))
            continue;
        other->writeStringListData(locationsDataset, locations);
        if (requiredVersion < lowestSetVersion)
            continue;
        // The maximum keeps a representation that already has a higher version from being lowered.
        if (LumfRepresentationNode* representation = other->findEnclosingRepresentationNode())
            representation->setVersion(
                std::max(representation->getVersion(), requiredVersion), false, false);
    }
    return true;
}

} // namespace lumf::resource
