#pragma once

#include <lumf/node/NodeClassesFwd.h>

#include <string>

namespace lumf::resource {

/// The node a resource path names below one scope node: every component but
/// the last walked as resource paths walk ("." stays, ".." goes up), the last
/// one looked up as a child. Null for a path without components, a last
/// component "." or "..", and anything missing. Borrowed; never creates.
LumfBaseNode* findNodeInScope(LumfBaseNode& scope, const std::string& path);

/// True when both nodes lie in one material (a node outside every material
/// shares it with none).
bool isInSameMaterial(const LumfBaseNode& a, const LumfBaseNode& b);

} // namespace lumf::resource
