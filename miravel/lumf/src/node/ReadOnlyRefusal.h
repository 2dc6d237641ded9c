#pragma once

namespace lumf {
class LumfBaseNode;
}

namespace lumf::detail {

/// True, after logging "File is read-only. No data written or removed." at
/// severity warning on the "Lumf" channel, when the node's file is
/// read-only; false otherwise.
bool refusedAsReadOnly(const LumfBaseNode& node);

} // namespace lumf::detail
