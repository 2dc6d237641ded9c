#pragma once

#include <lumf/ResourceLocation.h>
#include <lumf/node/NodeClassesFwd.h>

#include <string>
#include <vector>

// Resource paths and the scopes they are resolved in.
//
// A resource location such as "Color" or "Flakes/../Color" is relative: it is
// looked up in resource scopes, resource collections at known places:
//   Default     the input resources of the enclosing edit node, when the
//               node lies inside one; otherwise as Material
//   InProgress  the input resources of the material's edit node
//   Material    the material's "com.orvane.Resources"
//   File        the file's global resources
// Components are separated by '/' or '\\' and empty ones dropped; every
// component but the last may be "." or ".."; a path without components
// names the scope node itself.
//
// Look-ups never write, log or throw (but "HDF5 call failed" from reading a
// child on demand); anything missing gives null. Only the creating variants
// write, and only with `create`; on a read-only file they give null. Node
// arguments are borrowed; results are borrowed and stay valid while the node
// is in the tree. One thread at a time per file, as for every node.

namespace lumf {

/// The nearest ancestor, starting from the parent, that is an edit node.
LumfMiravelEditNode* getEnclosingEditNode(const LumfBaseNode& node);
bool isInsideEditNode(const LumfBaseNode& node);

/// The scope node of `kind` as seen from `node`; never creates. Null for an
/// unset or unknown kind and for a scope that does not exist.
LumfResourceCollectionNode* getResourceScopeNode(
    const LumfBaseNode& node, const ResourceLocation& kind);
/// The same; with `create`, missing groups on the way to the scope are made.
LumfResourceCollectionNode* getOrCreateResourceScopeNode(
    const LumfBaseNode& node, const ResourceLocation& kind, bool create);

/// The node that holds the last of `components`, reached from `start` over
/// the others: "." stays, ".." goes to the parent and any other name to the
/// child of that name; each node reached must be a resource node. With a
/// single component (or none) that is `start`. Null when the walk fails.
LumfBaseNode* navigateResourcePath(LumfBaseNode& start, const std::vector<std::string>& components);
/// The same; with `create`, a missing intermediate component is made as a
/// resource collection. Null when a step fails and cannot be mended: with
/// `create`, a ".." at a parent that is no resource node, a child of the
/// name that is not a resource node (it is kept, not replaced) or a refused
/// creation.
LumfBaseNode* navigateOrCreateResourcePath(
    LumfBaseNode& start, const std::vector<std::string>& components, bool create);

// Resolution of a path from `node`: the scopes InProgress (only when `node`
// lies inside an edit node), Material and File are searched in this order;
// the first scope that yields a node of the requested class gives the
// result. An empty text gives null; a text of separators only names a scope
// node, which only the resource form accepts.

/// The resource `path` names, of any resource class.
LumfResourceNode* findResourceByPath(const LumfBaseNode& node, const std::string& path);
/// The data resource (data, image or compressed data) `path` names.
LumfDataNode* findDataResource(const LumfBaseNode& node, const std::string& path);
/// The spectrum `path` names.
LumfSpectrumNode* findSpectrumResource(const LumfBaseNode& node, const std::string& path);
/// The uniform resource `path` names.
LumfUniformNode* findUniformNodeByPath(const LumfBaseNode& node, const std::string& path);

} // namespace lumf
