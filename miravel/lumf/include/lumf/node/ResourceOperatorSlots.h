#pragma once

#include <lumf/node/NodeClassesFwd.h>

// The resource operator a representation keeps for one resource semantic:
// the child of its resource-operator collection named by the semantic's key
// ("Color", "SpecularAmount", ...). Node arguments and results are borrowed;
// one thread at a time per file. Nothing here throws but the "HDF5 call
// failed" of reading or writing the tree.

namespace lumf {

/// The arithmetic operator of `semantic`. With `create` the collection is
/// made when missing and a missing child, or one of another class, is
/// replaced by a new arithmetic operator. Null without a collection, for a
/// semantic without key, when not created, and on a read-only file.
LumfArithmeticResourceOperatorNode* getArithmeticResourceOperatorNode(
    LumfBaseNode& representation, int semantic, bool create);
/// The same with the resource lookup operator class.
LumfResourceLookupOperatorNode* getResourceLookupOperatorNode(
    LumfBaseNode& representation, int semantic, bool create);
/// True when the node registry makes resource lookup operators.
bool isResourceLookupOperatorKnown();

} // namespace lumf
