#pragma once

#include "hdf5/Hdf5Support.h"

#include <string>

namespace lumf {
class LumfBaseNode;
class LumfFile;
} // namespace lumf

namespace lumf::detail {

/// The place of the root group of `file`, by the name the user opened it by
/// ("?" for a file image in memory, which has none).
hdf5::ObjectPlace rootPlaceOf(const LumfFile& file);

/// The place of `node`'s group as the tree the reader built knows it: the
/// node's path ("/" for the root) in the file the user named. Texts about
/// the node's group and what lies below it start from here.
hdf5::ObjectPlace placeOf(const LumfBaseNode& node);

/// The place of what the link path `name` of `node`'s group leads to.
hdf5::ObjectPlace placeOf(const LumfBaseNode& node, const std::string& name);

} // namespace lumf::detail
