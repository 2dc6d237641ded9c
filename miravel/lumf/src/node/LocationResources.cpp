/*
 * Finds, makes and replaces resource nodes that are named by a path below a scope node.
 * createLocationResource takes the path from an operator's location list, checks it, and then
 * either makes the node, makes one beside it under a new name, or removes the old node and makes
 * it afresh. The lookup in resolveResourcePath never creates anything, so it serves as the test
 * for whether a path is taken.
 */
#include <lumf/node/LocationResources.h>

#include <lumf/NodeNames.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourcePaths.h>

#include "ReadOnlyRefusal.h"

#include <string>
#include <vector>

namespace lumf {

namespace {

constexpr const char* stayComponent = ".";
constexpr const char* parentComponent = "..";

/// The location without '/' and '\\' at either end.
std::string trimSeparators(const std::string& location)
{
    // "/a/b/" becomes "a/b"; a location made of separators alone becomes empty.
    const std::size_t first = location.find_first_not_of("/\\");
    if (first == std::string::npos)
        return {};
    return location.substr(first, location.find_last_not_of("/\\") - first + 1);
}

/// Whether the walk of `components` from a scope ends below the scope
/// without ever going above it. A location such as "../../X" would otherwise
/// let the rename, create and remove steps act on nodes outside the
/// resources of the user's file, and one such as "." on the scope itself.
bool staysBelowScope(const std::vector<std::string>& components)
{
    // "a/../b" runs through depths 1, 0, 1 and passes. "../a" is refused at its first step
    // although it would end at 0, and "a/.." is refused for ending at 0, as is an empty list.
    long depth = 0;
    for (const std::string& component : components) {
        if (component == parentComponent) {
            if (--depth < 0)
                return false;
        } else if (component != stayComponent) {
            ++depth;
        }
    }
    return depth > 0;
}

} // namespace

// An empty path names `node` itself. The result is null when a step is missing or when the node
// found is not a resource node.
LumfResourceNode* resolveResourcePath(LumfBaseNode& node, const std::string& path)
{
    std::vector<std::string> components;
    splitNodePath(path, components);
    if (components.empty())
        return dynamic_cast<LumfResourceNode*>(&node);
    LumfBaseNode* holder = navigateResourcePath(node, components);
    if (!holder)
        return nullptr;
    const std::string& last = components.back();
    if (last == stayComponent)
        return dynamic_cast<LumfResourceNode*>(holder);
    if (last == parentComponent)
        return dynamic_cast<LumfResourceNode*>(holder->getParent());
    return dynamic_cast<LumfResourceNode*>(holder->getChild(last));
}

// A child of another type does not count as found: with `create` set, control goes on to
// createTypedChild under the same name, otherwise the result is null.
template <class T> T* getOrCreateResource(LumfBaseNode* node, const std::string& path, bool create)
{
    if (!node)
        return nullptr;
    std::vector<std::string> components;
    splitNodePath(path, components);
    if (components.empty())
        return dynamic_cast<T*>(node);
    LumfBaseNode* holder = navigateOrCreateResourcePath(*node, components, create);
    if (!holder)
        return nullptr;
    const std::string& last = components.back();
    // "." and ".." name nodes that exist already: nothing is made under such
    // a name.
    if (last == stayComponent)
        return dynamic_cast<T*>(holder);
    if (last == parentComponent)
        return dynamic_cast<T*>(holder->getParent());
    if (auto* existing = dynamic_cast<T*>(holder->getChild(last)))
        return existing;
    return create ? createTypedChild<T>(*holder, last, T::staticTypeKey(), true) : nullptr;
}

// The read-only, index, empty location and path checks all stand before the scope node is asked
// for, because that call may create it; a refused request thus leaves the tree as it was.
template <class T>
T* createLocationResource(LumfBaseNode& op, std::size_t index, bool unique, ResourceLocation kind)
{
    if (detail::refusedAsReadOnly(op))
        return nullptr;
    std::vector<std::string> locations;
    getResourceLocations(op, locations);
    if (index >= locations.size() || locations[index].empty())
        return nullptr;
    const std::string path = trimSeparators(locations[index]);
    std::vector<std::string> components;
    splitNodePath(path, components);
    if (!staysBelowScope(components))
        return nullptr;
    LumfResourceCollectionNode* scope = getOrCreateResourceScopeNode(op, kind, true);
    if (!scope)
        return nullptr;
    if (!resolveResourcePath(*scope, path))
        return getOrCreateResource<T>(scope, path, true);
    if (unique) {
        std::string candidate;
        for (std::size_t i = 0;; ++i) {
            // The number goes in front of the whole path, so it changes the first component:
            // "maps/a" is tried as "0_maps/a", then "1_maps/a", until a path is free.
            candidate = std::to_string(i) + "_" + path;
            if (!resolveResourcePath(*scope, candidate))
                break;
        }
        // The operator is pointed at the new name, while the resource under the old one stays for
        // others that refer to it. The list is written back whole, with its other entries
        // unchanged.
        locations[index] = candidate;
        T* made = getOrCreateResource<T>(scope, candidate, true);
        op.writeStringListData("ResourceLocations", locations);
        return made;
    }
    // The old node has to go first, or getOrCreateResource would find it and return it with its
    // old content. When it cannot be removed, nothing is made.
    if (!removeNode(resolveResourcePath(*scope, path)))
        return nullptr;
    return getOrCreateResource<T>(scope, path, true);
}

LumfDataNode* getOrCreateDataNode(LumfBaseNode* scope, const std::string& path, bool create)
{
    return getOrCreateResource<LumfDataNode>(scope, path, create);
}

// With `rename` set, an existing resource is kept and the new one gets a numbered name; without
// it, the existing one is replaced.
LumfDataNode* createResourceData(
    LumfBaseNode& op, std::size_t index, bool rename, ResourceLocation kind)
{
    return createLocationResource<LumfDataNode>(op, index, rename, kind);
}

// The template bodies stand in this source file, so other sources can link only against the types
// instantiated here. A further resource type needs a line for both templates.
template LumfMipMapNode* getOrCreateResource<LumfMipMapNode>(
    LumfBaseNode*, const std::string&, bool);
template LumfUniformNode* getOrCreateResource<LumfUniformNode>(
    LumfBaseNode*, const std::string&, bool);
template LumfDataNode* getOrCreateResource<LumfDataNode>(LumfBaseNode*, const std::string&, bool);
template LumfMipMapNode* createLocationResource<LumfMipMapNode>(
    LumfBaseNode&, std::size_t, bool, ResourceLocation);
template LumfUniformNode* createLocationResource<LumfUniformNode>(
    LumfBaseNode&, std::size_t, bool, ResourceLocation);
template LumfDataNode* createLocationResource<LumfDataNode>(
    LumfBaseNode&, std::size_t, bool, ResourceLocation);

} // namespace lumf
