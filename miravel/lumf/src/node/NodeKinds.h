#pragma once

namespace lumf {

class LumfBaseNode;

/// Class questions the tree code asks of nodes whose classes it does not
/// otherwise need to know.
bool isRepresentationNode(const LumfBaseNode& node);
bool isChunkLookupOperatorNode(const LumfBaseNode& node);

} // namespace lumf
