/*
 * Resolves lookup nodes to representations, derives the size of layered representations from their
 * layers, and finds which materials use each other as layers. Sizes and references both walk the
 * operands of a layered node and resolve those that are lookups. The reverse question, who uses a
 * given representation, has no stored answer, so it is settled by scanning the materials in the
 * owner's collection. References may form loops, which resolve detects with a set of met nodes and
 * the size computation with a per-thread set.
 */
#include <lumf/node/LayerReferences.h>
#include <lumf/node/RepresentationNodes.h>

#include <lumf/LumfFile.h>
#include <lumf/NodePaths.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationQueries.h>

#include <algorithm>
#include <cstdint>
#include <set>

namespace lumf {

// --- lookups ---------------------------------------------------------------------------

namespace {

/// The representation at an absolute path of the node's file, or null.
LumfRepresentationNode* representationAtPath(const LumfBaseNode& node, const std::string& path)
{
    LumfFile* file = node.getFile();
    return file ? dynamic_cast<LumfRepresentationNode*>(file->getNodeByPath(path)) : nullptr;
}

/// The node one lookup names, before following further lookups.
LumfRepresentationNode* directTarget(const LumfRepresentationLookupNode& lookup)
{
    // Three sources are tried in order: the linked node, the "Source" path and the
    // "LookupDestinations" path. A linked node that is not a representation falls through to the
    // paths, but a non-empty "Source" is final: if it leads nowhere the result is null and
    // "LookupDestinations" is not read.
    if (auto* linked
        = dynamic_cast<LumfRepresentationNode*>(lookup.getLinkedNode("LookupDestination", {})))
        return linked;
    const std::string source = lookup.readStringData("Source", {});
    if (!source.empty())
        return representationAtPath(lookup, source);
    const std::string destinations = lookup.readStringData("LookupDestinations", {});
    return destinations.empty() ? nullptr : representationAtPath(lookup, destinations);
}

} // namespace

LumfRepresentationNode* LumfRepresentationLookupNode::resolve()
{
    if (!getFile())
        return nullptr;
    LumfRepresentationNode* resolved = directTarget(*this);
    // The set starts with this node so that a loop back to the start is caught too. If A names B
    // and B names A, B is added, A is then met again and the result is null. Without the set the
    // walk would not end.
    std::set<const LumfBaseNode*> met { this };
    for (LumfRepresentationNode* next = resolved;
         auto* lookup = dynamic_cast<const LumfRepresentationLookupNode*>(next);
         next = directTarget(*lookup)) {
        if (!met.insert(lookup).second)
            return nullptr;
    }
    return resolved;
}

int LumfRepresentationLookupNode::getTargetVersionMajor() const
{
    return getVersion().major;
}

int LumfRepresentationLookupNode::getTargetVersionMinor() const
{
    return getVersion().minor;
}

int LumfRepresentationLookupNode::getTargetVersionRevision() const
{
    return getVersion().revision;
}

// --- layered representations -------------------------------------------------------------

namespace {

/// The layered nodes whose sizes are being computed on this thread: a layer
/// leading back to one of them would otherwise recurse without end.
thread_local std::set<const LumfLayeredNode*> layeredBeingSized;

/// The largest `size` of the representations the lookup operands of `layered`
/// resolve to; 0 without any.
template <class T, class Size> T largestLayerSize(const LumfLayeredNode& layered, Size size)
{
    // A node already being sized contributes 0, which cannot raise the maximum. If L has one layer
    // 512 pixels wide and another leading back to L, the inner call gives 0 and the outer one 512.
    if (!layeredBeingSized.insert(&layered).second)
        return T {};
    // Takes the node out of the set on every way out, exceptions included; a leftover entry would
    // make later calls on this thread return 0. It is set up only after a successful insertion, so
    // a nested call that returns early does not remove the outer call's entry.
    struct Leave {
        const LumfLayeredNode* node;
        ~Leave() { layeredBeingSized.erase(node); }
    } leave { &layered };

    T largest {};
    const auto* operands = getOperandsNode(layered);
    const std::uint64_t count = operands ? operands->getNumChildren() : 0;
    for (std::uint64_t index = 0; index < count; ++index) {
        // Operands that are not lookups fail the cast and add nothing to the size.
        auto* lookup = dynamic_cast<LumfRepresentationLookupNode*>(
            getRepresentationByIndex(operands, index));
        if (const LumfRepresentationNode* target = lookup ? lookup->resolve() : nullptr)
            largest = std::max(largest, (target->*size)());
    }
    return largest;
}

/// The representation info's `name` when there is an info (0 when the value
/// cannot be read), else the largest layer size.
float millimetres(
    const LumfLayeredNode& layered, const char* name, float (LumfRepresentationNode::*size)() const)
{
    if (const LumfRepresentationInfoNode* info = getRepresentationInfo(layered)) {
        float value = 0.0f;
        return info->readFloatData(name, &value, 1) ? value : 0.0f;
    }
    return largestLayerSize<float>(layered, size);
}

} // namespace

float LumfLayeredNode::getWidthMM() const
{
    return millimetres(*this, "WidthMM", &LumfRepresentationNode::getWidthMM);
}

float LumfLayeredNode::getHeightMM() const
{
    return millimetres(*this, "HeightMM", &LumfRepresentationNode::getHeightMM);
}

int LumfLayeredNode::getWidthPixel() const
{
    // Pixel sizes come from the layers alone. The representation info, which takes precedence for
    // millimetres, is not consulted.
    return largestLayerSize<int>(*this, &LumfRepresentationNode::getWidthPixel);
}

int LumfLayeredNode::getHeightPixel() const
{
    return largestLayerSize<int>(*this, &LumfRepresentationNode::getHeightPixel);
}

// --- who uses whom as a layer ----------------------------------------------------------

namespace {

/// Calls `visit` with the representation each lookup layer of `layered`
/// resolves to, in operand order, until it answers true.
template <class Visit> void forEachLayerTarget(const LumfLayeredNode& layered, Visit visit)
{
    const auto* operands = getOperandsNode(layered);
    const std::uint64_t count = operands ? operands->getNumChildren() : 0;
    for (std::uint64_t index = 0; index < count; ++index) {
        auto* lookup = dynamic_cast<LumfRepresentationLookupNode*>(
            getRepresentationByIndex(operands, index));
        LumfRepresentationNode* target = lookup ? lookup->resolve() : nullptr;
        // A true answer ends the walk over this layered node only; callers that loop over several
        // nodes go on with the next.
        if (target && visit(*target))
            return;
    }
}

/// Calls `visit` with each representation of `material` that is a layered node.
template <class Visit>
void forEachLayeredRepresentation(const LumfMaterialNode& material, Visit visit)
{
    const std::size_t count = getNumRepresentations(material);
    for (std::size_t index = 0; index < count; ++index)
        if (auto* layered = dynamic_cast<LumfLayeredNode*>(getRepresentation(material, index)))
            visit(*layered);
}

} // namespace

void findLayeredReferences(
    const LumfRepresentationNode& representation, std::vector<LumfLayeredNode*>& out)
{
    // Cleared before the early return, so a representation whose material is not in a material
    // collection gives an empty list and not the caller's old content.
    out.clear();
    const LumfMaterialNode* owner = getOwningMaterial(representation);
    const auto* materials = owner
        ? dynamic_cast<const LumfCollectionNode<LumfMaterialNode, LumfBaseNode>*>(
            owner->getParent())
        : nullptr;
    if (!materials)
        return;
    const std::uint64_t count = materials->getNumChildren();
    for (std::uint64_t index = 0; index < count; ++index) {
        const auto* material
            = dynamic_cast<const LumfMaterialNode*>(materials->getChildByIndex(index, false));
        if (!material)
            continue;
        forEachLayeredRepresentation(*material, [&](LumfLayeredNode& layered) {
            forEachLayerTarget(layered, [&](const LumfRepresentationNode& target) {
                // Compares addresses, so only the very same node counts and not another one with
                // equal content.
                if (&target != &representation)
                    return false;
                out.push_back(&layered);
                // Stopping at the first match lists a layered node once even when two of its
                // layers lead to the same representation.
                return true;
            });
        });
    }
}

void getLayerSourceMaterials(const LumfMaterialNode& material, std::vector<LumfMaterialNode*>& out)
{
    out.clear();
    forEachLayeredRepresentation(material, [&](LumfLayeredNode& layered) {
        // The class test narrows the cast made before: a layered node that reports another
        // representation class is passed over here, whereas findLayeredReferences accepts it.
        if (getRepresentationClass(layered, false) != RepresentationClass::Layered)
            return;
        forEachLayerTarget(layered, [&](const LumfRepresentationNode& target) {
            LumfMaterialNode* source = getOwningMaterial(target);
            // Sources are kept in the order they are first met, without duplicates. A material
            // whose layer leads to one of its own representations appears in its own list.
            if (source && std::find(out.begin(), out.end(), source) == out.end())
                out.push_back(source);
            // Answering false keeps the walk going, since later layers may come from other
            // materials.
            return false;
        });
    });
}

bool LumfMaterialNode::isUsedAsLayer() const
{
    std::vector<LumfLayeredNode*> references;
    const std::size_t count = getNumRepresentations(*this);
    for (std::size_t index = 0; index < count; ++index) {
        const LumfRepresentationNode* representation = getRepresentation(*this, index);
        if (!representation)
            continue;
        // The call empties the vector first, so reusing it carries nothing over from the previous
        // representation. Each pass scans the whole material collection, which is why the loop
        // stops at the first hit.
        findLayeredReferences(*representation, references);
        if (!references.empty())
            return true;
    }
    return false;
}

} // namespace lumf
