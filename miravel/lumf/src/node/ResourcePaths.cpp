#include <lumf/node/ResourcePaths.h>

#include <lumf/LumfFile.h>
#include <lumf/NodeNames.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/ResourceNodes.h>

#include <span>

namespace lumf {

namespace {

constexpr const char* stayComponent = ".";
constexpr const char* parentComponent = "..";

/// One step of a walk over resource nodes: the node reached from `current`
/// by `component`, or null when that is no resource node.
LumfBaseNode* stepResourcePath(LumfBaseNode& current, const std::string& component)
{
    if (component == stayComponent)
        return &current;
    if (component == parentComponent)
        return dynamic_cast<LumfResourceNode*>(current.getParent());
    return dynamic_cast<LumfResourceNode*>(current.getChild(component));
}

/// The resource collection `name` below `parent`, made when no child of that
/// name exists. A child of another class is kept: replacing it would discard
/// it with everything below it.
LumfBaseNode* findOrCreateCollection(LumfBaseNode& parent, const std::string& name)
{
    if (LumfBaseNode* existing = parent.getChild(name))
        return dynamic_cast<LumfResourceCollectionNode*>(existing);
    return dynamic_cast<LumfResourceCollectionNode*>(
        parent.createChild(name, LumfResourceCollectionNode::staticTypeKey(), false));
}

/// The child that the last component names below the node holding it. "."
/// and ".." in last place are names no node can have.
LumfBaseNode* findLastComponent(LumfBaseNode& holder, const std::string& name)
{
    if (name == stayComponent || name == parentComponent)
        return nullptr;
    return holder.getChild(name);
}

constexpr ResourceLocationBase::value_type scopesInsideEdit[] = { ResourceLocationBase::InProgress,
    ResourceLocationBase::Material, ResourceLocationBase::File };

/// The scope kinds searched from `node`, in order: the edit's input
/// resources only for a node inside an edit node.
std::span<const ResourceLocationBase::value_type> searchedScopes(const LumfBaseNode& node)
{
    const std::span<const ResourceLocationBase::value_type> all(scopesInsideEdit);
    return isInsideEditNode(node) ? all : all.subspan(1);
}

/// The first node of class T that `path` names in the scopes of `node`.
template <class T> T* findInScopes(const LumfBaseNode& node, const std::string& path)
{
    if (path.empty())
        return nullptr;
    std::vector<std::string> components;
    splitNodePath(path, components);
    for (const auto kind : searchedScopes(node)) {
        LumfResourceCollectionNode* scope = getResourceScopeNode(node, ResourceLocation(kind));
        if (!scope)
            continue;
        LumfBaseNode* candidate = scope;
        if (!components.empty()) {
            LumfBaseNode* holder = navigateResourcePath(*scope, components);
            candidate = holder ? findLastComponent(*holder, components.back()) : nullptr;
        }
        if (auto* result = dynamic_cast<T*>(candidate))
            return result;
    }
    return nullptr;
}

} // namespace

LumfMiravelEditNode* getEnclosingEditNode(const LumfBaseNode& node)
{
    for (LumfBaseNode* ancestor = node.getParent(); ancestor; ancestor = ancestor->getParent())
        if (auto* edit = dynamic_cast<LumfMiravelEditNode*>(ancestor))
            return edit;
    return nullptr;
}

bool isInsideEditNode(const LumfBaseNode& node)
{
    return getEnclosingEditNode(node) != nullptr;
}

LumfResourceCollectionNode* getResourceScopeNode(
    const LumfBaseNode& node, const ResourceLocation& kind)
{
    if (!kind.isKnownValue())
        return nullptr;
    switch (kind.value()) {
    case ResourceLocationBase::Default:
        if (const LumfMiravelEditNode* edit = getEnclosingEditNode(node))
            return getEditInputResourcesNode(*edit);
        return getMaterialResourcesNode(node);
    case ResourceLocationBase::InProgress:
        return findEditInputResourcesNodeOf(node);
    case ResourceLocationBase::Material:
        return getMaterialResourcesNode(node);
    case ResourceLocationBase::File:
        return LumfFile::findResourcesNodeFor(&node);
    }
    return nullptr;
}

LumfResourceCollectionNode* getOrCreateResourceScopeNode(
    const LumfBaseNode& node, const ResourceLocation& kind, bool create)
{
    if (!create)
        return getResourceScopeNode(node, kind);
    if (!kind.isKnownValue())
        return nullptr;
    switch (kind.value()) {
    case ResourceLocationBase::Default:
        if (LumfMiravelEditNode* edit = getEnclosingEditNode(node))
            return edit->getEditInputResources(true);
        return getMaterialResourcesNodeCreating(node, true);
    case ResourceLocationBase::InProgress:
        return getEditInputResourcesNodeOf(node, true);
    case ResourceLocationBase::Material:
        return getMaterialResourcesNodeCreating(node, true);
    case ResourceLocationBase::File:
        return LumfFile::getResourcesNodeFor(&node, true);
    }
    return nullptr;
}

LumfBaseNode* navigateResourcePath(LumfBaseNode& start, const std::vector<std::string>& components)
{
    return navigateOrCreateResourcePath(start, components, false);
}

LumfBaseNode* navigateOrCreateResourcePath(
    LumfBaseNode& start, const std::vector<std::string>& components, bool create)
{
    LumfBaseNode* current = &start;
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        const std::string& component = components[i];
        LumfBaseNode* next = stepResourcePath(*current, component);
        // A ".." that cannot go up stays a failure: a collection named ".."
        // could never be reached again.
        if (!next && create && component != parentComponent)
            next = findOrCreateCollection(*current, component);
        if (!next)
            return nullptr;
        current = next;
    }
    return current;
}

LumfResourceNode* findResourceByPath(const LumfBaseNode& node, const std::string& path)
{
    return findInScopes<LumfResourceNode>(node, path);
}

LumfDataNode* findDataResource(const LumfBaseNode& node, const std::string& path)
{
    return findInScopes<LumfDataNode>(node, path);
}

LumfSpectrumNode* findSpectrumResource(const LumfBaseNode& node, const std::string& path)
{
    return findInScopes<LumfSpectrumNode>(node, path);
}

LumfUniformNode* findUniformNodeByPath(const LumfBaseNode& node, const std::string& path)
{
    return findInScopes<LumfUniformNode>(node, path);
}

} // namespace lumf
