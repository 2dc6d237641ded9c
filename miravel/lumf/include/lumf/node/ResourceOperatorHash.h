#pragma once

#include <lumf/node/NodeClassesFwd.h>

#include <cstddef>

namespace lumf {

/// A hash of the expression a resource operator node spells: two node
/// trees that write out the same expression over the same resource
/// locations hash alike, wherever they sit in the file. Lookup operators
/// hash their location list, arithmetic ones their bracketed expression
/// (an operator with one operand hashes like a wrapper around it); any
/// other node, and null, give 0. Values hold within one run only and are
/// never stored.
std::size_t hashResourceOperatorNode(const LumfBaseNode* node);

} // namespace lumf
