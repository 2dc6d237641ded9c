#pragma once

#include <hdf5.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The groups of a file as one checked walk over it found them. A save
// walks the file it received to check what its copy reads; the node tree
// of the copy is built from what that walk found instead of listing every
// group of the copy again, which HDF5 made from those very groups.

namespace lumf::detail {

/// A hard link of a group to a child group.
struct OutlinedChild {
    std::string name;
    /// Where the child's header lies in the walked file: it tells a group
    /// reached by several links, or by a link back to an enclosing one.
    haddr_t address;
};

/// One group of a walked file.
struct GroupOutline {
    /// Its links to groups, in the order the node tree reads them
    /// (linkIndexForTree).
    std::vector<OutlinedChild> children;
    /// How many hard links of the walked groups lead to it.
    unsigned linkCount = 0;
    /// Its type key as its checked header stores it (what HDF5 reads of
    /// its copy); none where only HDF5 can tell (NodeTreeReader::checkedTypeKey).
    std::optional<std::string> typeKey;
};

/// Every group of a walked file, by the address of its header there.
struct GroupOutlines {
    haddr_t root = HADDR_UNDEF;
    std::unordered_map<haddr_t, GroupOutline> groups;
};

} // namespace lumf::detail
