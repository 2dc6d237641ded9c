#pragma once

#include <cstdint>
#include <string>

namespace lumf {
class LumfBaseNode;
}

namespace lumf::detail {

/// True when the dataset exists and its stored bytes can back `count`
/// elements of `elementSize` bytes, so that a buffer sized from extents a
/// crafted file declares is never allocated beyond what the file holds.
bool storedDataCanFill(const LumfBaseNode& node, const std::string& name, std::uint64_t count,
    std::uint64_t elementSize);

} // namespace lumf::detail
