/*
 * Answers questions about a representation by walking the node tree around it: upwards for the
 * enclosing representation, the info node and the owning material, downwards for operands,
 * layering operators and resource operators. Values stored on a node are preferred, and inherited
 * or default ones fill in when they are absent. Results are raw pointers into the tree, and a null
 * pointer means nothing suitable was found. Apart from writing version data and creating resource
 * collections on request, the code only reads.
 */
#include <lumf/node/RepresentationQueries.h>

#include "ChildAccess.h"

#include <lumf/NodePaths.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>

#include <hdf5.h>

#include <array>
#include <cstdint>
#include <type_traits>

namespace lumf {

namespace {

const std::string representationInfoName = "com.orvane.MetaData";
const std::string operandsName = "com.orvane.Operands";
const std::string legacyResourcesName = "com.orvane.Sources";

using ResourceOperators = LumfCollectionNode<LumfResourceOperatorNode, LumfBaseNode>;

// Keeps what follows the last dot, so "a.b.Metal" gives "Metal". A key without a dot is used
// whole, and one ending in a dot gives an empty name.
RepresentationClass classFromTypeKey(const std::string& key)
{
    const std::size_t dot = key.rfind('.');
    const std::string last = dot == std::string::npos ? key : key.substr(dot + 1);
    // Type keys are ASCII.
    return RepresentationClass(std::wstring(last.begin(), last.end()));
}

} // namespace

// Tries four sources in order: the stored string, the enclosing representation if askParent is
// set, the node's default, and the last part of its type key. The recursion passes askParent on,
// so the search can climb to the outermost representation. An enclosing node answers with its own
// default or type key too, and that answer comes before this node's default.
RepresentationClass getRepresentationClass(
    const LumfRepresentationNode& representation, bool askParent)
{
    std::wstring stored;
    if (representation.tryReadWStringData("RepresentationClass", stored)) {
        // This stored spelling is mapped to the CarPaint2 constant; other stored strings go to the
        // constructor unchanged, and even an empty one ends the search.
        if (stored == L"CPA2")
            return RepresentationClass(RepresentationClass::CarPaint2);
        return RepresentationClass(stored);
    }
    if (askParent) {
        if (const LumfRepresentationNode* enclosing
            = representation.findEnclosingRepresentationNode()) {
            const RepresentationClass inherited = getRepresentationClass(*enclosing, true);
            if (inherited.isSet())
                return inherited;
        }
    }
    RepresentationClass byDefault;
    if (representation.getDefaultRepresentationClass(byDefault))
        return byDefault;
    return classFromTypeKey(representation.getTypeKey());
}

// Climbs to the outermost representation reachable through consecutive representation parents,
// then prefers the class of the last operand of its first layering operator. Without such an
// operator, or if that operand is missing or has no class, the class of the outermost
// representation itself is returned. If the node reached is not a LumfRepresentationNode, the
// result is unset.
RepresentationClass getTopRepresentationClass(const LumfBaseNode& node)
{
    const LumfBaseNode* top = &node;
    while (top->getParent() && top->getParent()->isRepresentation())
        top = top->getParent();
    const auto* representation = dynamic_cast<const LumfRepresentationNode*>(top);
    if (!representation)
        return {};
    if (const LumfLayeringOperatorNode* layering = findFirstLayeringOperator(*representation)) {
        const auto* operands = getOperandsNode(*layering);
        const std::uint64_t count = operands ? operands->getNumChildren() : 0;
        // The count is unsigned, so with no operands count - 1 would wrap to the largest 64-bit
        // value; with three operands the index is 2.
        if (count > 0) {
            if (const auto* last = getRepresentationByIndex(operands, count - 1)) {
                // The parent is not asked here: an operand without a stored class would otherwise
                // take the class of a representation around it rather than its own default.
                const RepresentationClass lastClass = getRepresentationClass(*last, false);
                if (lastClass.isSet())
                    return lastClass;
            }
        }
    }
    return getRepresentationClass(*representation, false);
}

std::wstring getRepresentationDescription(const LumfRepresentationNode& representation)
{
    std::wstring stored;
    if (representation.tryReadWStringData("RepresentationDescription", stored))
        return stored;
    return representation.getDefaultDescription();
}

LumfRepresentationInfoNode* getRepresentationInfo(const LumfBaseNode& representation)
{
    // The node itself is searched first, so the nearest info node hides those further out.
    for (const LumfBaseNode* current = &representation; current;
         current = current->findEnclosingRepresentationNode()) {
        if (auto* info
            = detail::findChild<LumfRepresentationInfoNode>(*current, representationInfoName))
            return info;
    }
    return nullptr;
}

namespace {

// Separates two kinds of absence: nullopt means that no info node exists, while a missing dataset
// or a failed read gives zero. The info node comes from the nearest level that has one; a dataset
// missing there is not looked for further out.
template <typename T>
std::optional<T> readRepresentationInfoValue(
    const LumfBaseNode& representation, const std::string& name)
{
    const LumfRepresentationInfoNode* info = getRepresentationInfo(representation);
    if (!info)
        return std::nullopt;
    T value {};
    if (!info->hasDataset(name))
        return value;
    bool read = false;
    if constexpr (std::is_same_v<T, float>)
        read = info->readFloatData(name, &value, 1);
    else
        read = info->readIntData(name, &value, 1);
    // Whatever a failed read left in value is dropped in favour of zero.
    return read ? value : T {};
}

} // namespace

std::optional<float> readRepresentationInfoFloat(
    const LumfBaseNode& representation, const std::string& name)
{
    return readRepresentationInfoValue<float>(representation, name);
}

std::optional<std::int32_t> readRepresentationInfoInt(
    const LumfBaseNode& representation, const std::string& name)
{
    return readRepresentationInfoValue<std::int32_t>(representation, name);
}

// Looks under both collection names before creating, so a node that has only the legacy collection
// keeps using it and gets no second one.
ResourceOperators* getResourceCollection(LumfBaseNode& node, bool create)
{
    if (ResourceOperators* existing = node.getResourcesChild())
        return existing;
    return create ? detail::findOrCreateChild<ResourceOperators>(node, detail::resourcesName, true)
                  : nullptr;
}

ResourceOperators* LumfBaseNode::getResourcesChild() const
{
    // The order matters: if both collections exist, the one under the current name wins.
    for (const std::string* name : { &detail::resourcesName, &legacyResourcesName }) {
        if (auto* operators = detail::findChild<ResourceOperators>(*this, *name))
            return operators;
    }
    return nullptr;
}

LumfRepresentationNode* LumfBaseNode::findEnclosingRepresentationNode() const
{
    return findEnclosingRepresentation(this);
}

void LumfBaseNode::writeVersionData(
    const char* name, std::int32_t first, std::int32_t second, std::int32_t third)
{
    const std::array<std::int32_t, 3> values { first, second, third };
    const std::uint64_t count = values.size();
    const bool written
        = writeData(name, values.data(), H5T_NATIVE_INT32, sizeof(std::int32_t), 1, &count);
    // A read-only file refuses both steps, each with its warning; after any
    // other failed write the old dataset keeps its data type.
    if (written || isFileReadOnly())
        clearDataType(name);
}

LumfEnumerationNode<LumfRepresentationNode, LumfBaseNode>* getOperandsNode(const LumfBaseNode& node)
{
    return detail::findChild<LumfEnumerationNode<LumfRepresentationNode, LumfBaseNode>>(
        node, operandsName);
}

// Searches depth first in the order of getChildNames(), testing a child before its subtree. An
// operator deep below the first child is therefore found before one that is itself the second
// child. The starting node is not tested.
LumfLayeringOperatorNode* findFirstLayeringOperator(const LumfBaseNode& node)
{
    for (const std::string& name : node.getChildNames()) {
        LumfBaseNode* child = node.getChild(name);
        if (!child)
            continue;
        if (auto* layering = dynamic_cast<LumfLayeringOperatorNode*>(child))
            return layering;
        if (LumfLayeringOperatorNode* below = findFirstLayeringOperator(*child))
            return below;
    }
    return nullptr;
}

// Looks at direct operands only and returns the first match in index order; an index that yields
// no node is passed over, since dynamic_cast of null is null.
LumfDiffuseModelNode* getDiffuseModelOperand(const LumfRepresentationNode& representation)
{
    const auto* operands = getOperandsNode(representation);
    const std::uint64_t count = operands ? operands->getNumChildren() : 0;
    for (std::uint64_t index = 0; index < count; ++index) {
        if (auto* diffuse
            = dynamic_cast<LumfDiffuseModelNode*>(getRepresentationByIndex(operands, index)))
            return diffuse;
    }
    return nullptr;
}

LumfResourceOperatorNode* getHeightResourceOperator(const LumfRepresentationNode& representation)
{
    // The height semantic has the same key for the representation and its
    // diffuse model.
    const auto heightOf = [](const LumfRepresentationNode* owner) -> LumfResourceOperatorNode* {
        const ResourceOperators* operators = owner ? owner->getResourcesChild() : nullptr;
        return operators ? detail::findChild<LumfResourceOperatorNode>(*operators, "Height")
                         : nullptr;
    };
    if (LumfResourceOperatorNode* own = heightOf(&representation))
        return own;
    // The diffuse model may be absent; heightOf accepts a null owner and then returns null.
    return heightOf(getDiffuseModelOperand(representation));
}

// Prefers the directly linked node. Otherwise the info node supplies a record name, which is
// looked up among the processing records of the owning material. A missing info node, an empty
// name, or a missing material or record list ends the chain with null.
LumfProcessingInfoNode* getProcessingInfo(const LumfBaseNode& node)
{
    if (auto* linked
        = dynamic_cast<LumfProcessingInfoNode*>(node.getLinkedNode("ProcessingInfo", {})))
        return linked;
    const LumfRepresentationInfoNode* info = getRepresentationInfo(node);
    const std::string name = info ? info->readStringData("RProcessingInfo", {}) : std::string();
    const LumfMaterialNode* material = name.empty() ? nullptr : getOwningMaterial(node);
    const auto* records = material ? getProcessingInfosNode(*material) : nullptr;
    return records ? detail::findChild<LumfProcessingInfoNode>(*records, name) : nullptr;
}

// Starts at the parent, so a material node passed in is not reported as its own owner.
LumfMaterialNode* getOwningMaterial(const LumfBaseNode& node)
{
    for (LumfBaseNode* ancestor = node.getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (auto* material = dynamic_cast<LumfMaterialNode*>(ancestor))
            return material;
    }
    return nullptr;
}

// The create flag concerns only the collection: without an owning material the result is null
// either way.
LumfResourceCollectionNode* getOwningMaterialResources(const LumfBaseNode& node, bool create)
{
    LumfMaterialNode* material = getOwningMaterial(node);
    return material ? material->getResourcesNodeCreating(create) : nullptr;
}

bool hasOwningMaterialExampleSpectra(const LumfBaseNode& node)
{
    const LumfMaterialNode* material = getOwningMaterial(node);
    return material && hasExampleReflectanceSpectra(*material);
}

// Tests the immediate parent only and returns null for a root node or a parent of another type.
LumfRegularNode* getParentRegularNode(const LumfBaseNode& node)
{
    return dynamic_cast<LumfRegularNode*>(node.getParent());
}

} // namespace lumf
