#include <lumf/resource/Resource.h>

#include <stdexcept>

namespace lumf::resource {

Resource::Resource(const LumfResourceLookupOperatorNode* node, bool merge, bool convertSpectral)
{
    if (!initFromNode(node, merge, convertSpectral))
        throw std::runtime_error("Initialization of resource failed.");
}

bool Resource::initFromNode(const LumfResourceLookupOperatorNode*, bool, bool)
{
    return false; // placeholder
}

bool Resource::initFromOperatorNode(const LumfResourceOperatorNode*, bool, bool)
{
    return false; // placeholder
}

ResourcePtr Resource::createFromOperatorNode(const LumfResourceOperatorNode*, bool, bool)
{
    return {}; // placeholder
}

ResourcePtr Resource::fromOperatorNode(const LumfResourceOperatorNode*, bool, bool)
{
    throw std::runtime_error("Invalid resource from resource operator node"); // placeholder
}

LumfResourceNode* Resource::resolveResourceLocation(const LumfBaseNode&, std::size_t)
{
    return nullptr; // placeholder
}

bool Resource::isInUpperLayer(const LumfBaseNode*)
{
    return false; // placeholder
}

bool Resource::hasUVChannels(const std::vector<std::wstring>&)
{
    return false; // placeholder
}

ResourcePtr Resource::makeDefaultResource(int, bool, std::uint64_t, const ColorSpecPtr&)
{
    return {}; // placeholder
}

} // namespace lumf::resource
