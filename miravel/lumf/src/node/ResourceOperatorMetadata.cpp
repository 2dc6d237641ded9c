#include <lumf/node/ResourceOperatorEditing.h>

#include <lumf/node/MaterialNodes.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/ResourceOperatorNodes.h>

namespace lumf {

namespace {

const std::string metaDataChildName = "com.orvane.MetaData";

} // namespace

LumfMetaDataNode* getMetaDataNode(const LumfBaseNode& node)
{
    return dynamic_cast<LumfMetaDataNode*>(node.getChild(metaDataChildName));
}

LumfMetaDataNode* getOrCreateMetaDataNode(LumfBaseNode& node, bool create)
{
    return getOrCreateTypedChild<LumfMetaDataNode>(
        node, metaDataChildName, LumfMetaDataNode::staticTypeKey(), create);
}

bool isHalfPrecisionOperator(const LumfResourceOperatorNode&)
{
    return false;
}

bool getOperatorDimensions(const LumfResourceOperatorNode&, std::vector<std::wstring>&)
{
    return false;
}

bool getOperatorWavelengths(const LumfResourceOperatorNode&, std::vector<float>&)
{
    return false;
}

ImageOrigin getOperatorTextureOrigin(
    const LumfResourceOperatorNode&, ImageOrigin defaultOrigin, std::size_t)
{
    return defaultOrigin;
}

RepresentationParameterType getOperatorParameterType(
    const LumfResourceOperatorNode&, RepresentationParameterType defaultType)
{
    return defaultType;
}

} // namespace lumf
