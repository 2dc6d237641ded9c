#pragma once

namespace lumf {
class LumfBaseNode;
}

namespace lumf::detail {

/// True, after logging "File is read-only. No data written or removed." at
/// severity warning on the "Lumf" channel, when the node's file is
/// read-only; false otherwise, the write then counted on the file
/// (`LumfFile::countChange`). Every writer asks before it writes.
bool refusedAsReadOnly(const LumfBaseNode& node);

} // namespace lumf::detail
