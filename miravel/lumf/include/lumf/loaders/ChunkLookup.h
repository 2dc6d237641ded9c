#pragma once

#include <string>

namespace lumf {

class LumfBaseNode;
class LumfChunkLookupOperatorNode;

/// The chunk lookup operator of a chunked representation: "com.orvane.ChunkedData"
/// of its resource-operator collection, else "Chunks" (made with `create`,
/// as is a missing collection). Null when there is none or it cannot be
/// made (read-only file).
LumfChunkLookupOperatorNode* getChunkLookupOperator(LumfBaseNode& representation, bool create);

/// The child `name` of `parent` when it is a chunk lookup operator; with
/// `create` a new one replaces a missing child or one of another class. Null
/// otherwise and on a read-only file.
LumfChunkLookupOperatorNode* getOrCreateChunkLookupChild(
    LumfBaseNode& parent, const std::string& name, bool create);

} // namespace lumf
