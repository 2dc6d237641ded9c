#pragma once

#include "Hdf5Handle.h"

#include <hdf5.h>

#include <optional>
#include <string>

// Walking the links of a group for the node tree. Only hard links lead to
// children; soft links are never followed and external links are refused.

namespace lumf::detail {

/// Opens the object of the link `name` (one link name, not a path), known to
/// be a group; negative when it cannot be opened. The caller closes it.
hid_t openChildGroup(hid_t parent, const std::string& name);

/// Link and object information of one position of a group's link index.
struct LinkAtIndex {
    bool isHardLinkedGroup = false;
    unsigned referenceCount = 0;
    haddr_t address = 0;
};

/// The link at `position` of the group's index `indexType`; nothing when a
/// query fails.
std::optional<LinkAtIndex> inspectLinkAt(hid_t group, H5_index_t indexType, hsize_t position);

/// The name of the link at `position` (throws "HDF5 call failed" on failure).
std::string linkNameAt(hid_t group, H5_index_t indexType, hsize_t position);

/// Number of links of a group (throws "HDF5 call failed" on failure).
hsize_t countLinks(hid_t group);

/// The creation-order index when `creationOrder` asks for it and the group
/// tracks and indexes link creation order; the name index otherwise.
H5_index_t chooseLinkIndex(hid_t group, bool creationOrder);

} // namespace lumf::detail
