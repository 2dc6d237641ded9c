#include "GroupLinks.h"

#include <lumf/node/NodeHelpers.h>

#include <vector>

namespace lumf::detail {

hid_t openChildGroup(hid_t parent, const std::string& name)
{
    // "a/b" would walk through a link of its own, "." is the group itself.
    if (name.empty() || name == "." || name.find('/') != std::string::npos)
        return -1;
    QuietErrors quiet;
    // H5Oopen takes a link-access list, so the refusal of external links
    // holds here too; callers have made sure the object is a group.
    return H5Oopen(parent, name.c_str(), noExternalLinks());
}

std::optional<LinkAtIndex> inspectLinkAt(hid_t group, H5_index_t indexType, hsize_t position)
{
    QuietErrors quiet;
    H5L_info_t link {};
    if (H5Lget_info_by_idx(group, ".", indexType, H5_ITER_INC, position, &link, noExternalLinks())
        < 0)
        return std::nullopt;
    LinkAtIndex result;
    if (link.type != H5L_TYPE_HARD)
        return result;
    H5O_info_t object {};
    if (H5Oget_info_by_idx2(group, ".", indexType, H5_ITER_INC, position, &object, H5O_INFO_BASIC,
            noExternalLinks())
        < 0)
        return std::nullopt;
    result.isHardLinkedGroup = object.type == H5O_TYPE_GROUP;
    result.referenceCount = object.rc;
    result.address = object.addr;
    return result;
}

std::string linkNameAt(hid_t group, H5_index_t indexType, hsize_t position)
{
    QuietErrors quiet;
    char small[128];
    const ssize_t length = H5Lget_name_by_idx(
        group, ".", indexType, H5_ITER_INC, position, small, sizeof small, noExternalLinks());
    checkLinkQuery(length);
    if (std::size_t(length) < sizeof small)
        return std::string(small, std::size_t(length));
    std::vector<char> large(std::size_t(length) + 1);
    checkLinkQuery(H5Lget_name_by_idx(group, ".", indexType, H5_ITER_INC, position, large.data(),
        large.size(), noExternalLinks()));
    return std::string(large.data(), std::size_t(length));
}

hsize_t countLinks(hid_t group)
{
    QuietErrors quiet;
    H5G_info_t info {};
    checkLinkQuery(H5Gget_info(group, &info));
    return info.nlinks;
}

H5_index_t chooseLinkIndex(hid_t group, bool creationOrder)
{
    return creationOrder && isCreationOrderIndexed(group) ? H5_INDEX_CRT_ORDER : H5_INDEX_NAME;
}

} // namespace lumf::detail
