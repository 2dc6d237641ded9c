#pragma once

#include <lumf/node/NodeClassesFwd.h>

#include <string>

// Choosing the node a representation item is written into. Node arguments
// and results are borrowed; one thread at a time per file. Refusals (a
// read-only file, an unknown type key) give null; only the node layer's
// "HDF5 call failed" is thrown.

namespace lumf::resource {

/// The representation node `index` of `material` made ready for a node of
/// `typeKey`: in the material's representations (a negative or too large
/// index appends and becomes the new count) or, with `asEditInput`, in the
/// edit in progress's "InputSemantics" (a negative index becomes the first
/// free name from the representation count on). A reused node of another
/// type key is replaced under the same name. Null for an empty key or a
/// node that cannot be made.
LumfRepresentationNode* prepareRepresentationNode(
    LumfMaterialNode& material, int& index, bool asEditInput, const std::string& typeKey);

/// A new representation of `typeKey` in `list`, named by the list's child
/// count; null when that name is taken or the key makes no representation
/// (the child made is removed again).
LumfRepresentationNode* appendRepresentationNode(LumfBaseNode& list, const std::string& typeKey);

} // namespace lumf::resource
