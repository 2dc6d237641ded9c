/*
 * Small helpers for link order, path form, ancestry and names that must not contain path
 * separators.
 */
#include <lumf/node/NodeHelpers.h>

#include <lumf/node/LumfBaseNode.h>

#include "DatasetAccess.h"

#include <algorithm>

namespace lumf {

bool isCreationOrderIndexed(hid_t group)
{
    return hdf5::chooseLinkIndex(group, true) == H5_INDEX_CRT_ORDER;
}

bool isAbsoluteNodePath(const std::string& path)
{
    return !path.empty() && (path.front() == '/' || path.front() == '\\');
}

// Climbs the parent links from node, which itself counts as a match; a null on either side gives
// false.
bool isSelfOrAncestor(const LumfBaseNode* candidate, const LumfBaseNode* node)
{
    if (!candidate)
        return false;
    for (; node; node = node->getParent())
        if (node == candidate)
            return true;
    return false;
}

// Different names can end up equal: "a/b" and "a_b" both give "a_b".
std::string replacePathSeparators(const std::string& name)
{
    std::string result(name);
    std::replace(result.begin(), result.end(), '/', '_');
    std::replace(result.begin(), result.end(), '\\', '_');
    return result;
}

} // namespace lumf
