/*
 * Finds nodes by resource path below a scope and tells whether two nodes share a material, without
 * changing the tree.
 */
#include "ResourceScopePaths.h"

#include <lumf/NodeNames.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/ResourcePaths.h>

#include <vector>

namespace lumf::resource {

LumfBaseNode* findNodeInScope(LumfBaseNode& scope, const std::string& path)
{
    std::vector<std::string> components;
    splitNodePath(path, components);
    // The last component is looked up as a child name, so the walking steps "." and ".." are
    // refused there.
    if (components.empty() || components.back() == "." || components.back() == "..")
        return nullptr;
    LumfBaseNode* holder = navigateResourcePath(scope, components);
    return holder ? holder->getChild(components.back()) : nullptr;
}

bool isInSameMaterial(const LumfBaseNode& a, const LumfBaseNode& b)
{
    const LumfMaterialNode* material = getMaterialNode(a);
    // Without the null test, two nodes outside any material would compare equal.
    return material && material == getMaterialNode(b);
}

} // namespace lumf::resource
