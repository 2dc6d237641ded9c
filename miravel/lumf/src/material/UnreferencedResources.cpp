#include <lumf/node/MaterialStructure.h>

#include "node/StoredLocations.h"

#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourcePaths.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lumf {

namespace {

/// One location entry of an operator and the resource it named before the
/// clean-up, with that resource's path then.
struct LocatedEntry {
    LumfAbstractLookupOperatorNode* op;
    std::size_t index;
    LumfResourceNode* resource;
    std::string pathBefore;
};

/// Appends the lookup and chunk lookup operators of `node`'s subtree (the
/// node itself included), depth first in name order, leaving out the subtree
/// of `excluded`. The operators nested in a chunk lookup operator are found
/// as well: they hold its chunks' locations.
void collectLookupOperators(LumfBaseNode& node, const LumfBaseNode* excluded,
    std::vector<LumfAbstractLookupOperatorNode*>& out)
{
    if (&node == excluded)
        return;
    if (auto* op = dynamic_cast<LumfAbstractLookupOperatorNode*>(&node))
        out.push_back(op);
    for (const std::string& name : node.getChildNames())
        if (LumfBaseNode* child = node.getChild(name))
            collectLookupOperators(*child, excluded, out);
}

/// What the operators locate: the resources themselves, whose whole
/// subtrees stay (the levels of a mip map, the members of an enumeration),
/// and their resource ancestors, which stay but are searched.
struct References {
    std::set<const LumfBaseNode*> located;
    std::set<const LumfBaseNode*> ancestors;
    std::vector<LocatedEntry> entries;

    void add(LumfAbstractLookupOperatorNode& op, std::size_t index, LumfResourceNode& resource)
    {
        located.insert(&resource);
        for (const LumfBaseNode* parent = resource.getParent();
             dynamic_cast<const LumfResourceNode*>(parent); parent = parent->getParent())
            ancestors.insert(parent);
        entries.push_back({ &op, index, &resource, resource.getPath() });
    }
};

References findReferences(const std::vector<LumfAbstractLookupOperatorNode*>& operators)
{
    References references;
    for (LumfAbstractLookupOperatorNode* op : operators) {
        const std::size_t count = getNumResourceLocations(*op);
        for (std::size_t index = 0; index < count; ++index) {
            const std::string location = getResourceLocation(*op, index);
            if (location.empty())
                continue;
            if (LumfResourceNode* resource = findResourceByPath(*op, location))
                references.add(*op, index, *resource);
        }
    }
    return references;
}

/// The resources below `node` that nothing locates, outermost only.
void markUnreferenced(
    LumfBaseNode& node, const References& references, std::vector<LumfBaseNode*>& marked)
{
    for (const std::string& name : node.getChildNames()) {
        LumfBaseNode* child = node.getChild(name);
        if (!child || references.located.count(child))
            continue;
        if (!references.ancestors.count(child) && dynamic_cast<LumfResourceNode*>(child))
            marked.push_back(child);
        else
            markUnreferenced(*child, references, marked);
    }
}

/// The scope among those `op` resolves in that holds `resource`.
const LumfBaseNode* findHoldingScope(const LumfBaseNode& op, const LumfResourceNode& resource)
{
    for (const auto kind :
        { ResourceLocation::InProgress, ResourceLocation::Material, ResourceLocation::File }) {
        const LumfBaseNode* scope = getResourceScopeNode(op, ResourceLocation(kind));
        if (scope && isSelfOrAncestor(scope, &resource))
            return scope;
    }
    return nullptr;
}

/// Points the entries whose resource was renamed by the renumbering of an
/// enumeration at the resource's new place in the scope that holds it.
void rewriteMovedLocations(const std::vector<LocatedEntry>& entries)
{
    std::map<LumfAbstractLookupOperatorNode*, StoredStringList> rewritten;
    for (const LocatedEntry& entry : entries) {
        const std::string pathNow = entry.resource->getPath();
        if (pathNow == entry.pathBefore)
            continue;
        const LumfBaseNode* scope = findHoldingScope(*entry.op, *entry.resource);
        if (!scope || scope == entry.resource)
            continue;
        auto [list, inserted] = rewritten.try_emplace(entry.op);
        if (inserted)
            list->second = detail::readStoredLocations(*entry.op);
        if (entry.index < list->second.texts.size())
            list->second.texts[entry.index] = pathNow.substr(scope->getPath().size() + 1);
    }
    for (auto& [op, list] : rewritten)
        detail::writeStoredLocations(*op, list);
}

} // namespace

void removeUnreferencedResources(LumfMaterialNode& material, bool editMode)
{
    const LumfMiravelEditNode* edit = material.findMiravelEditNode();
    LumfRegularNode* inProgress = edit ? getEditInProgressNode(*edit) : nullptr;
    LumfBaseNode* candidates = editMode ? (edit ? getEditInputResourcesNode(*edit) : nullptr)
                                        : material.getResourcesNode();
    if (!candidates)
        return;

    std::vector<LumfAbstractLookupOperatorNode*> operators;
    if (editMode)
        collectLookupOperators(*inProgress, nullptr, operators);
    else
        collectLookupOperators(material, inProgress, operators);
    const References references = findReferences(operators);
    if (references.located.count(candidates))
        return;

    std::vector<LumfBaseNode*> marked;
    markUnreferenced(*candidates, references, marked);
    // An operator stored inside a removed resource goes with it.
    std::vector<LocatedEntry> surviving;
    for (const LocatedEntry& entry : references.entries)
        if (std::none_of(marked.begin(), marked.end(),
                [&](const LumfBaseNode* node) { return node->isAncestorOf(entry.op); }))
            surviving.push_back(entry);
    for (LumfBaseNode* node : marked)
        removeNode(node);
    rewriteMovedLocations(surviving);
}

} // namespace lumf
