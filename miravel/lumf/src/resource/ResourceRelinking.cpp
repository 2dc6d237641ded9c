#include <lumf/resource/ResourceItemWriting.h>

#include "ResourceScopePaths.h"

#include <lumf/LumfFile.h>
#include <lumf/NodeNames.h>
#include <lumf/ResourceLocation.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourcePaths.h>

namespace lumf::resource {
namespace {

// Resources of several materials are only shared from the file's resource
// collection, which older readers do not know.
constexpr unsigned int fileResourceSharingFeature = 21;

/// The collection a resource path is measured from: the topmost resource
/// node above `resource`.
LumfBaseNode* findScopeRoot(LumfResourceNode& resource)
{
    LumfBaseNode* root = &resource;
    while (root->getParent() && root->getParent()->isResource())
        root = root->getParent();
    return root;
}

/// Replaces `enumeration` by a collection of the same name holding its
/// members under their names, built in `scope` first so that nothing is
/// renumbered on the way. The new collection, or null when a step failed.
LumfBaseNode* turnIntoCollection(LumfBaseNode& enumeration, LumfBaseNode& scope)
{
    const std::string temporaryName = makeUniqueName("tmp", scope.getChildNames(), "_");
    LumfBaseNode* collection
        = scope.createChild(temporaryName, LumfResourceCollectionNode::staticTypeKey(), false);
    if (!collection)
        return nullptr;
    for (const std::string& member : enumeration.getChildNames()) {
        if (!enumeration.moveChild(member, collection, member, false, false))
            return nullptr;
    }
    LumfBaseNode* holder = enumeration.getParent();
    const std::string name = enumeration.getName();
    return scope.moveChild(temporaryName, holder, name, true, false);
}

/// Turns every resource enumeration between `resource` and `scope` into a
/// collection; false when one could not be turned.
bool turnEnclosingEnumerationsIntoCollections(LumfResourceNode& resource, LumfBaseNode& scope)
{
    for (LumfBaseNode* ancestor = resource.getParent();
         ancestor && ancestor != &scope && ancestor->isResource();
         ancestor = ancestor->getParent()) {
        if (dynamic_cast<LumfResourceEnumerationNode*>(ancestor)) {
            ancestor = turnIntoCollection(*ancestor, scope);
            if (!ancestor)
                return false;
        }
    }
    return true;
}

/// True when a scope that `node` searches before the file's resources
/// already holds something at `location`: a resource moved to the file
/// under that location would be hidden from `node` behind it.
bool isShadowedForNode(const LumfBaseNode& node, const std::string& location)
{
    for (const auto kind : { ResourceLocationBase::InProgress, ResourceLocationBase::Material }) {
        if (kind == ResourceLocationBase::InProgress && !isInsideEditNode(node))
            continue;
        LumfBaseNode* scope = getResourceScopeNode(node, ResourceLocation(kind));
        if (scope && findNodeInScope(*scope, location))
            return true;
    }
    return false;
}

} // namespace

bool relinkResourceLocations(const LumfBaseNode* target, const LumfBaseNode* written,
    std::vector<std::string>& locations, LumfVersion& requiredVersion, bool allowOtherMaterials)
{
    requiredVersion = { -1, -1, -1 };
    locations.clear();
    if (!target || !written)
        return false;
    getResourceLocations(*written, locations);
    for (std::string& location : locations) {
        LumfResourceNode* resource = findResourceByPath(*written, location);
        if (!resource)
            return false;
        LumfBaseNode* destination = nullptr;
        if (isInSameMaterial(*resource, *target)) {
            if (!isInsideEditNode(*target))
                destination = getMaterialResourcesNodeCreating(*target, true);
        } else {
            if (!allowOtherMaterials || isShadowedForNode(*target, location))
                return false;
            destination = LumfFile::getResourcesNodeFor(target, true);
            requiredVersion = getMinimumVersionForFeature(fileResourceSharingFeature);
        }
        if (!destination)
            continue;
        LumfResourceNode* moved = moveResourceNodeInto(resource, destination);
        if (!moved)
            return false;
        location = moved->getResourcePath();
    }
    return true;
}

LumfResourceNode* moveResourceNodeInto(LumfResourceNode* resource, LumfBaseNode* destination)
{
    if (!resource || !destination)
        return nullptr;
    if (destination->isAncestorOf(resource))
        return resource;
    LumfBaseNode* scope = findScopeRoot(*resource);
    if (scope == resource || !turnEnclosingEnumerationsIntoCollections(*resource, *scope))
        return nullptr;

    const std::string path = resource->getResourcePath();
    std::string candidate = path;
    for (int counter = 1; findNodeInScope(*destination, candidate); ++counter)
        candidate = path + "_" + toDecimalString(counter);
    std::vector<std::string> components;
    splitNodePath(candidate, components);
    auto* moved = dynamic_cast<LumfResourceNode*>(
        moveNodeByPath(scope, path, destination, components.back(), false));

    if (scope->getNumChildren() == 0 && !scope->isAncestorOf(destination))
        removeNode(scope);
    return moved;
}

} // namespace lumf::resource
