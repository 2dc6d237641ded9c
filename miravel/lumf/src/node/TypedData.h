#pragma once

#include "DataTraits.h"

#include <cstdint>
#include <string>

namespace lumf {
class LumfBaseNode;
}

namespace lumf::detail {

// One reader and one writer for every numeric kind of DataTraits.h;
// instantiated in TypedData.cpp for the kinds the node's readers and
// writers use.

/// Reads exactly `count` elements of `Kind`: data stored as that kind with
/// one `readData`, data marked as the other storage as `Kind::Source` and
/// converted element by element.
template <typename Kind>
bool readTyped(const LumfBaseNode& node, const std::string& name, typename Kind::Value* buffer,
    std::uint64_t count);

/// Writes `values` as a dataset of `Kind` (`writeData`) and sets its marker.
/// Both steps run, so that a read-only file reports each refused one; true
/// when both succeeded.
template <typename Kind>
bool writeTyped(LumfBaseNode& node, const std::string& name, const typename Kind::Value* values,
    int rank, const std::uint64_t* dims);

} // namespace lumf::detail
