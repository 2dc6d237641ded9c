#include "Hdf5Support.h"

#include <stdexcept>
#include <vector>

namespace lumf::hdf5 {

namespace {

herr_t refuseExternalLink(const char* /*parentFile*/, const char* /*parentGroup*/,
    const char* /*childFile*/, const char* /*childObject*/, unsigned* /*accessFlags*/,
    hid_t /*fileAccess*/, void* /*data*/)
{
    return -1;
}

hid_t makeRefusingList(hid_t propertyClass)
{
    const hid_t list = H5Pcreate(propertyClass);
    if (list >= 0)
        H5Pset_elink_cb(list, &refuseExternalLink, nullptr);
    return list;
}

/// A name that addresses exactly one link of the group itself: no path
/// through other links, no "." for the group.
bool isSingleLinkName(const std::string& name)
{
    return !name.empty() && name != "." && name.find('/') == std::string::npos;
}

} // namespace

hid_t safeLinkAccess()
{
    static const hid_t list = makeRefusingList(H5P_LINK_ACCESS);
    return list;
}

hid_t safeGroupAccess()
{
    static const hid_t list = makeRefusingList(H5P_GROUP_ACCESS);
    return list;
}

void checkCall(long long result)
{
    if (result < 0)
        throw std::runtime_error("HDF5 call failed");
}

bool hasHardLinkedGroup(hid_t group, const std::string& name)
{
    if (!isSingleLinkName(name))
        return false;
    QuietErrors quiet;
    const htri_t exists = H5Lexists(group, name.c_str(), safeLinkAccess());
    checkCall(exists);
    if (exists == 0)
        return false;
    H5L_info_t link {};
    checkCall(H5Lget_info(group, name.c_str(), &link, safeLinkAccess()));
    if (link.type != H5L_TYPE_HARD)
        return false;
    H5O_info_t object {};
    checkCall(H5Oget_info_by_name2(group, name.c_str(), &object, H5O_INFO_BASIC, safeLinkAccess()));
    return object.type == H5O_TYPE_GROUP;
}

Handle openGroup(hid_t parent, const std::string& name)
{
    if (!isSingleLinkName(name))
        return {};
    QuietErrors quiet;
    return Handle(H5Gopen2(parent, name.c_str(), safeGroupAccess()), H5Gclose);
}

std::optional<LinkAtIndex> inspectLinkAt(hid_t group, H5_index_t indexType, hsize_t position)
{
    QuietErrors quiet;
    H5L_info_t link {};
    if (H5Lget_info_by_idx(group, ".", indexType, H5_ITER_INC, position, &link, safeLinkAccess())
        < 0)
        return std::nullopt;
    LinkAtIndex result;
    if (link.type != H5L_TYPE_HARD)
        return result;
    H5O_info_t object {};
    if (H5Oget_info_by_idx2(
            group, ".", indexType, H5_ITER_INC, position, &object, H5O_INFO_BASIC, safeLinkAccess())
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
        group, ".", indexType, H5_ITER_INC, position, small, sizeof small, safeLinkAccess());
    checkCall(length);
    if (std::size_t(length) < sizeof small)
        return std::string(small, std::size_t(length));
    std::vector<char> large(std::size_t(length) + 1);
    checkCall(H5Lget_name_by_idx(group, ".", indexType, H5_ITER_INC, position, large.data(),
        large.size(), safeLinkAccess()));
    return std::string(large.data(), std::size_t(length));
}

hsize_t countLinks(hid_t group)
{
    QuietErrors quiet;
    H5G_info_t info {};
    checkCall(H5Gget_info(group, &info));
    return info.nlinks;
}

H5_index_t chooseLinkIndex(hid_t group, bool creationOrder)
{
    if (!creationOrder)
        return H5_INDEX_NAME;
    QuietErrors quiet;
    const Handle creation(H5Gget_create_plist(group), H5Pclose);
    unsigned flags = 0;
    if (!creation || H5Pget_link_creation_order(creation.get(), &flags) < 0)
        return H5_INDEX_NAME;
    const unsigned both = H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED;
    return (flags & both) == both ? H5_INDEX_CRT_ORDER : H5_INDEX_NAME;
}

std::optional<std::string> readStringAttribute(hid_t object, const char* name)
{
    QuietErrors quiet;
    if (H5Aexists(object, name) <= 0)
        return std::nullopt;
    const Handle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose);
    if (!attribute)
        return std::nullopt;
    const Handle stored(H5Aget_type(attribute.get()), H5Tclose);
    if (!stored || H5Tget_class(stored.get()) != H5T_STRING
        || H5Tis_variable_str(stored.get()) <= 0)
        return std::nullopt;
    const Handle space(H5Aget_space(attribute.get()), H5Sclose);
    if (!space || H5Sget_simple_extent_npoints(space.get()) != 1)
        return std::nullopt;
    const H5T_cset_t characterSet
        = H5Tget_cset(stored.get()) == H5T_CSET_UTF8 ? H5T_CSET_UTF8 : H5T_CSET_ASCII;
    const Handle memory(H5Tcopy(H5T_C_S1), H5Tclose);
    H5Tset_size(memory.get(), H5T_VARIABLE);
    H5Tset_cset(memory.get(), characterSet);
    char* text = nullptr;
    if (H5Aread(attribute.get(), memory.get(), &text) < 0)
        return std::nullopt;
    std::optional<std::string> result;
    if (text)
        result = std::string(text);
    H5free_memory(text);
    return result;
}

bool replaceStringAttribute(hid_t object, const char* name, const std::string& text)
{
    QuietErrors quiet;
    if (H5Aexists(object, name) > 0 && H5Adelete(object, name) < 0)
        return false;
    const Handle type(H5Tcopy(H5T_C_S1), H5Tclose);
    H5Tset_size(type.get(), H5T_VARIABLE);
    H5Tset_cset(type.get(), H5T_CSET_ASCII);
    const Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    const Handle attribute(
        H5Acreate2(object, name, type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT), H5Aclose);
    if (!attribute)
        return false;
    const char* data = text.c_str();
    return H5Awrite(attribute.get(), type.get(), &data) >= 0;
}

} // namespace lumf::hdf5
