#include <lumf/node/ResourceOperatorNodes.h>

#include "TypeKeys.h"

namespace lumf {

LUMF_DEFINE_ELEMENT_TYPE_KEY(LumfResourceOperatorNode, "ResourceOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfArithmeticResourceOperatorNode, "ArithmeticResourceOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfResourceLookupOperatorNode, "ResourceLookupOperator")
LUMF_DEFINE_NODE_TYPE_KEY(LumfChunkLookupOperatorNode, "ChunkLookupOperator")

// Placeholders until the queries are built: every answer is the fallback.
ResourceOperatorType LumfArithmeticResourceOperatorNode::getOperatorType() const
{
    return {};
}
bool LumfArithmeticResourceOperatorNode::getPixelSize(int&, int&) const
{
    return false;
}
bool LumfArithmeticResourceOperatorNode::getSizeMM(double&, double&) const
{
    return false;
}
bool LumfArithmeticResourceOperatorNode::isSpectral() const
{
    return false;
}
bool LumfArithmeticResourceOperatorNode::isSpectralConvertible(bool) const
{
    return false;
}
bool LumfAbstractLookupOperatorNode::getRepresentationSizeMM(double&, double&) const
{
    return false;
}
bool LumfAbstractLookupOperatorNode::getRepresentationPixelSize(int&, int&) const
{
    return false;
}
bool LumfAbstractLookupOperatorNode::readResourcePixelSize(const LumfResourceNode&, int&, int&)
{
    return false;
}
bool LumfAbstractLookupOperatorNode::readResourceSizeMM(const LumfResourceNode&, double&, double&)
{
    return false;
}
ResourceOperatorType LumfResourceLookupOperatorNode::getOperatorType() const
{
    return ResourceOperatorType(ResourceOperatorType::Lookup);
}
bool LumfResourceLookupOperatorNode::getPixelSize(int&, int&) const
{
    return false;
}
bool LumfResourceLookupOperatorNode::getSizeMM(double&, double&) const
{
    return false;
}
bool LumfResourceLookupOperatorNode::isSpectral() const
{
    return false;
}
bool LumfResourceLookupOperatorNode::isSpectralConvertible(bool) const
{
    return false;
}
LumfResourceNode* LumfResourceLookupOperatorNode::getResourceForLabel(const std::string&) const
{
    return nullptr;
}
ResourceOperatorType LumfChunkLookupOperatorNode::getOperatorType() const
{
    return ResourceOperatorType(ResourceOperatorType::ChunkLookup);
}
bool LumfChunkLookupOperatorNode::getPixelSize(int&, int&) const
{
    return false;
}
bool LumfChunkLookupOperatorNode::getSizeMM(double&, double&) const
{
    return false;
}
bool LumfChunkLookupOperatorNode::isSpectral() const
{
    return false;
}
bool LumfChunkLookupOperatorNode::isSpectralConvertible(bool) const
{
    return false;
}
LumfResourceNode* LumfChunkLookupOperatorNode::getResourceForLabel(const std::string&) const
{
    return nullptr;
}
unsigned LumfChunkLookupOperatorNode::getNumChannels() const
{
    return 0;
}
unsigned LumfChunkLookupOperatorNode::getNumChunks(int) const
{
    return 0;
}
LumfResourceNode* LumfChunkLookupOperatorNode::getChannelChunkResource(int, int) const
{
    return nullptr;
}
LumfResourceNode* LumfChunkLookupOperatorNode::findFirstChunkResource() const
{
    return nullptr;
}

} // namespace lumf
