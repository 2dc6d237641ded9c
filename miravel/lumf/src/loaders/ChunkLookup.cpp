#include <lumf/loaders/ChunkLookup.h>

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>

namespace lumf {

LumfChunkLookupOperatorNode* getChunkLookupOperator(LumfBaseNode& representation, bool create)
{
    auto* resources = getResourceCollection(representation, create);
    if (!resources)
        return nullptr;
    if (auto* chunks
        = dynamic_cast<LumfChunkLookupOperatorNode*>(resources->getChild("com.orvane.ChunkedData")))
        return chunks;
    return getOrCreateChunkLookupChild(*resources, "Chunks", create);
}

LumfChunkLookupOperatorNode* getOrCreateChunkLookupChild(
    LumfBaseNode& parent, const std::string& name, bool create)
{
    if (auto* chunks = dynamic_cast<LumfChunkLookupOperatorNode*>(parent.getChild(name)))
        return chunks;
    if (!create)
        return nullptr;
    // The registry makes the class of the key, so the new child is a chunk
    // lookup operator unless the creation was refused.
    return dynamic_cast<LumfChunkLookupOperatorNode*>(
        parent.createChild(name, LumfChunkLookupOperatorNode::staticTypeKey(), true));
}

} // namespace lumf
