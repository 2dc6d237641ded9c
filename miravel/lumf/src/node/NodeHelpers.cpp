#include <lumf/node/NodeHelpers.h>

#include <lumf/node/LumfBaseNode.h>

#include "Hdf5Handle.h"

#include <algorithm>

namespace lumf {

bool isCreationOrderIndexed(hid_t group)
{
    detail::QuietErrors quiet;
    const detail::Handle list(H5Gget_create_plist(group), H5Pclose);
    unsigned flags = 0;
    if (!list || H5Pget_link_creation_order(list.get(), &flags) < 0)
        return false;
    return (flags & H5P_CRT_ORDER_TRACKED) && (flags & H5P_CRT_ORDER_INDEXED);
}

bool isAbsoluteNodePath(const std::string& path)
{
    return !path.empty() && (path.front() == '/' || path.front() == '\\');
}

bool isSelfOrAncestor(const LumfBaseNode* candidate, const LumfBaseNode* node)
{
    if (!candidate)
        return false;
    for (; node; node = node->getParent())
        if (node == candidate)
            return true;
    return false;
}

std::string replacePathSeparators(const std::string& name)
{
    std::string result(name);
    std::replace(result.begin(), result.end(), '/', '_');
    std::replace(result.begin(), result.end(), '\\', '_');
    return result;
}

} // namespace lumf
