/*
 * Gathers the resources a representation uses by resolving the locations its lookup operators
 * store. Each operator's location list is read once and kept beside the operator, so that
 * filtering and resolving work on the same data. Resources named by chunk tables are looked up in
 * the material's own collection, but only if none of the gathered operators lies inside a chunk
 * lookup operator. The public functions clear their output first, and the resource list holds no
 * duplicates.
 */
#include <lumf/node/RepresentationQueries.h>

#include "../node/ResourceLocationsDetail.h"

#include <lumf/NodeNames.h>
#include <lumf/node/DescendantNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourcePaths.h>

#include <algorithm>
#include <set>

namespace lumf {

namespace {

/// A lookup operator with its location list, read once.
struct LocatingOperator {
    // Points into the node tree, so an entry is usable only while that node exists.
    LumfResourceLookupOperatorNode* op;
    std::vector<std::string> locations;
};

/// The lookup operators below `node` with their locations; with `distinct`
/// only the first of those with equal lists.
std::vector<LocatingOperator> collectLocatingOperators(const LumfBaseNode& node, bool distinct)
{
    std::vector<LumfResourceLookupOperatorNode*> operators;
    collectDescendantNodes(node, operators, false);
    std::vector<LocatingOperator> result;
    std::set<std::vector<std::string>> seen;
    for (LumfResourceLookupOperatorNode* op : operators) {
        std::vector<std::string> locations = detail::readLocationList(*op);
        // Whole lists are compared, order included: {a, b} and {b, a} both stay, while a second
        // {a, b} is dropped. Without distinct the set is never touched.
        if (distinct && !seen.insert(locations).second)
            continue;
        result.push_back({ op, std::move(locations) });
    }
    return result;
}

// Checks ancestors at any depth, but not the node itself.
bool liesInChunkLookupOperator(const LumfBaseNode& node)
{
    for (const LumfBaseNode* ancestor = node.getParent(); ancestor;
         ancestor = ancestor->getParent()) {
        if (dynamic_cast<const LumfChunkLookupOperatorNode*>(ancestor))
            return true;
    }
    return false;
}

/// The resource a chunk location names inside the material's resources.
LumfResourceNode* resolveInCollection(
    LumfResourceCollectionNode& collection, const std::string& path)
{
    std::vector<std::string> components;
    splitNodePath(path, components);
    // A path without components names the collection itself.
    if (components.empty())
        return &collection;
    // Navigation yields the node that holds the last component: for components a, b, c the child c
    // is then looked up in it. A failed navigation, a missing child or a child that is not a
    // resource gives null.
    LumfBaseNode* holder = navigateResourcePath(collection, components);
    return holder ? dynamic_cast<LumfResourceNode*>(holder->getChild(components.back())) : nullptr;
}

// Ignores null, so callers can pass unresolved locations straight in, and keeps the order of first
// appearance.
void appendOnce(std::vector<LumfResourceNode*>& out, LumfResourceNode* resource)
{
    if (resource && std::find(out.begin(), out.end(), resource) == out.end())
        out.push_back(resource);
}

/// The resources that the chunk lookup operators' tables name in the
/// material's resource collection.
void appendChunkResources(
    const LumfRepresentationNode& representation, std::vector<LumfResourceNode*>& out)
{
    std::vector<LumfBaseNode*> chunkOperators;
    representation.collectChunkLookupOperators(chunkOperators, false);
    const LumfMaterialNode* material = getMaterialNode(representation);
    LumfResourceCollectionNode* collection = material ? material->getResourcesNode() : nullptr;
    if (!collection)
        return;
    for (const LumfBaseNode* chunkOperator : chunkOperators) {
        std::vector<std::string> locations;
        std::vector<std::pair<int, int>> pairs;
        // An operator whose table cannot be read is skipped, and the remaining ones still
        // contribute.
        if (!readResourceLocations(*chunkOperator, locations, pairs))
            continue;
        for (const std::string& location : locations)
            appendOnce(out, resolveInCollection(*collection, location));
    }
}

} // namespace

void collectResourceLookupOperators(
    const LumfBaseNode& node, std::vector<LumfResourceLookupOperatorNode*>& out, bool distinct)
{
    out.clear();
    for (const LocatingOperator& found : collectLocatingOperators(node, distinct))
        out.push_back(found.op);
}

// Resolves each location relative to the operator that stores it. Operators with equal lists are
// represented by the first of them, so the others are not resolved.
void collectRepresentationResources(
    const LumfRepresentationNode& representation, std::vector<LumfResourceNode*>& out)
{
    out.clear();
    bool anyInsideChunkOperator = false;
    for (const LocatingOperator& found : collectLocatingOperators(representation, true)) {
        // Stays true once set, so a single nested operator is enough to suppress the chunk table
        // pass below.
        anyInsideChunkOperator = anyInsideChunkOperator || liesInChunkLookupOperator(*found.op);
        for (const std::string& location : found.locations)
            appendOnce(out, detail::resolveResourceLocation(*found.op, location));
    }
    // Chunk tables kept flat name their resources without lookup operators.
    if (!anyInsideChunkOperator)
        appendChunkResources(representation, out);
}

} // namespace lumf
