#pragma once

#include <lumf/node/CollectionNodes.h>

#include <string>
#include <utility>
#include <vector>

// What the operator classes share about stored locations beyond the public
// accessors: reading a whole list once, resolving one entry, and the two
// forms of a chunk table.

namespace lumf::detail {

/// "ResourceLocations", else "Sources" when that is missing or empty.
std::vector<std::string> readLocationList(const LumfBaseNode& op);

/// The resource that `location` names as seen from `op`; null for an empty
/// location or one that resolves to nothing.
LumfResourceNode* resolveResourceLocation(const LumfBaseNode& op, const std::string& location);

/// The rows of "ChannelChunkPairs" when it reads as a table; false
/// otherwise. Throws std::bad_variant_access when the table lacks the 32-bit
/// columns "Channel" or "Chunk".
bool readChannelChunkPairs(const LumfBaseNode& op, std::vector<std::pair<int, int>>& pairs);

/// The channels of the nested form, each an enumeration of chunks.
using NestedLocations = LumfEnumerationNode<LumfRegularNode, LumfRegularNode>;
const NestedLocations* findNestedChannels(const LumfBaseNode& op);

} // namespace lumf::detail
