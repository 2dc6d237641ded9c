#include "Hdf5Support.h"

#include <stdexcept>

namespace lumf::hdf5 {

namespace {

herr_t refuseExternalLink(
    const char*, const char*, const char*, const char*, unsigned*, hid_t, void*)
{
    return -1;
}

} // namespace

hid_t safeLinkAccess()
{
    static const hid_t list = [] {
        const hid_t created = H5Pcreate(H5P_LINK_ACCESS);
        if (created >= 0)
            H5Pset_elink_cb(created, &refuseExternalLink, nullptr);
        return created;
    }();
    return list;
}

void checkCall(long long result)
{
    if (result < 0)
        throw std::runtime_error("HDF5 call failed");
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

} // namespace lumf::hdf5
