#pragma once

namespace lumf::detail {

/// Logs "File is read-only. No data written or removed." at severity
/// warning on the "Lumf" channel. Thread-safe.
void logReadOnlyRefusal();

} // namespace lumf::detail
