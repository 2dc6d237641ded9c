#include "RepresentationReadingSupport.h"

#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/ResourceOperatorNodes.h>

#include <hdf5.h>

namespace lumf::resource {

LumfResourceItem* readResource(
    LumfRepresentationItem& item, const LumfBaseNode& node, int key, ResourceCache& cache)
{
    const LumfResourceOperatorNode* operatorNode = findResourceOperatorNode(node, key);
    if (!operatorNode)
        return nullptr;
    return item.setResourceFromNode(key, operatorNode, cache);
}

bool readBoolDataset(const LumfBaseNode& node, const std::string& name, bool defaultValue)
{
    std::uint8_t flag = 0;
    if (!node.readData(name, &flag, 1, H5T_NATIVE_UINT8))
        return defaultValue;
    return flag != 0;
}

std::int32_t readIntDataset(
    const LumfBaseNode& node, const std::string& name, std::int32_t defaultValue)
{
    std::int32_t value = 0;
    return node.readIntData(name, &value, 1) ? value : defaultValue;
}

float readFloatDataset(const LumfBaseNode& node, const std::string& name, float defaultValue)
{
    float value = 0.0f;
    return node.readFloatData(name, &value, 1) ? value : defaultValue;
}

} // namespace lumf::resource
