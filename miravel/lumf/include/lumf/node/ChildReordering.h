#pragma once

#include <vector>

namespace lumf {

class LumfBaseNode;

/// Renames the index-named children of an enumeration or indexed collection
/// so that the child now named by `order[k]` becomes child k; the children
/// `order` does not name follow in their present order, so none is lost.
/// True when nothing needs to change or the renaming succeeds. False, with
/// nothing changed, for a negative, repeated or absent entry, for a child
/// whose name is no index, for any other kind of node, and on a read-only
/// file when something would change. The node is borrowed; one thread at a
/// time per file.
bool reorderChildren(LumfBaseNode& group, const std::vector<long long>& order);

} // namespace lumf
