#pragma once

#include <lumf/node/StoredString.h>

namespace lumf {
class LumfBaseNode;
}

namespace lumf::detail {

/// An operator's location list as stored, with its character set:
/// "ResourceLocations", or the legacy "Sources" when that has no entries.
StoredStringList readStoredLocations(const LumfBaseNode& op);

/// Writes the list as "ResourceLocations" (never "Sources"); refused and
/// logged on a read-only file.
void writeStoredLocations(LumfBaseNode& op, const StoredStringList& list);

} // namespace lumf::detail
