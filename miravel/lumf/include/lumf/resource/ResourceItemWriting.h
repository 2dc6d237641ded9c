#pragma once

#include <lumf/LumfVersion.h>
#include <lumf/node/NodeClassesFwd.h>

#include <string>
#include <vector>

// Helpers of the resource item writer that keep resources shared in the
// file: a lookup operator that references data written for another operator
// takes over its locations, and the resource nodes move to a scope both can
// reach. Node arguments and results are borrowed; one thread at a time per
// file. Failures show in the results; only the "HDF5 call failed" of the node
// layer is thrown.

namespace lumf::resource {

/// The resource operator of `semantic` in the representation's
/// resource-operator collection, or null.
LumfResourceOperatorNode* findResourceOperatorNode(
    const LumfBaseNode& representation, int semantic);

/// The locations under which `target` reaches the data `written` references:
/// every resource `written` locates is moved into the material's resource
/// collection (left where it is when `target` lies inside an edit node) or,
/// for a resource of another material and only with `allowOtherMaterials`,
/// into the file's resource collection; `requiredVersion` then becomes the
/// version of shared file-level resources, else stays -1.-1.-1. False for a
/// null node, a location that resolves to nothing, another material without
/// `allowOtherMaterials` or whose location `target` would find in its own
/// material first, or a failed move (moves done so far stay).
bool relinkResourceLocations(const LumfBaseNode* target, const LumfBaseNode* written,
    std::vector<std::string>& locations, LumfVersion& requiredVersion, bool allowOtherMaterials);

/// Moves `resource` from its scope into `destination` under its resource
/// path (a suffix "_1", "_2", ... when that is taken there), making missing
/// groups and turning resource enumerations on its way into collections,
/// so that the members left behind keep their names. A scope left empty is
/// removed. `resource` itself when `destination` is it or one of its
/// ancestors; null for null arguments and a failed move.
LumfResourceNode* moveResourceNodeInto(LumfResourceNode* resource, LumfBaseNode* destination);

} // namespace lumf::resource
