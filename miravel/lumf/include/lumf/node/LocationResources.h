#pragma once

#include <lumf/ResourceLocation.h>
#include <lumf/node/NodeClassesFwd.h>

#include <cstddef>
#include <string>

// Resources reached by a resource path below a node, and the resource that a
// lookup operator's location names, made on demand. Paths split at '/' and
// '\\' (empty components dropped); "." stays and ".." goes to the parent.
// Node arguments and results are borrowed; one thread at a time per file.
// Creation is refused (null) on a read-only file.

namespace lumf {

/// The resource node `path` names below `node`; `node` itself for a path
/// without components. Null when the walk fails or the node there is no
/// resource node. Never writes.
LumfResourceNode* resolveResourcePath(LumfBaseNode& node, const std::string& path);

/// The node of class T that `path` names below `node` (`node` itself, when
/// of class T, for a path without components). With `create` the path's
/// missing collections are made and a missing or other-class last node is
/// replaced by a new T ("." and ".." in last place name nodes that exist,
/// never made). Null when not found, not made, or for a null `node`.
/// Defined for LumfMipMapNode, LumfUniformNode and LumfDataNode.
template <class T> T* getOrCreateResource(LumfBaseNode* node, const std::string& path, bool create);

/// The resource of class T for location `index` of the lookup operator `op`,
/// in the scope of `kind` (made when missing). Without a resource at the
/// location one is made there. With one, and `unique`, the first free name
/// "<i>_<location>" (i = 0, 1, ...) is taken, stored as the location and the
/// resource made there; without `unique` the one there is removed and made
/// anew. Null, with nothing written or removed, on a read-only file (logged
/// as a warning on the "Lumf" channel), for an index past the locations or
/// an empty one, for a location whose ".." components climb above its scope,
/// or when a step fails. Defined for the classes of getOrCreateResource.
template <class T>
T* createLocationResource(LumfBaseNode& op, std::size_t index, bool unique, ResourceLocation kind);

/// The data node at `path` below `scope` (getOrCreateResource).
LumfDataNode* getOrCreateDataNode(LumfBaseNode* scope, const std::string& path, bool create);
/// The data node for location `index` of `op` (createLocationResource);
/// `rename` takes a free name when one exists there.
LumfDataNode* createResourceData(
    LumfBaseNode& op, std::size_t index, bool rename, ResourceLocation kind);

} // namespace lumf
