#include "GroupLinks.h"

#include "hdf5/ObjectAddresses.h"
#include "hdf5/ObjectHeaderCheck.h"

#include <cstring>
#include <optional>

namespace lumf::detail {

namespace {

herr_t addHardLink(hid_t, const char* name, const H5L_info_t* link, void* data)
{
    if (link->type == H5L_TYPE_HARD)
        static_cast<std::vector<HardLink>*>(data)->push_back({ name, link->u.address });
    return 0;
}

struct LinkListing {
    std::vector<LinkKind>* links;
    hsize_t maxLinks;
};

herr_t addLinkName(hid_t, const char* name, const H5L_info_t* link, void* data)
{
    auto& listing = *static_cast<LinkListing*>(data);
    if (listing.links->size() >= listing.maxLinks)
        return 1; // too many: the walk stops here
    const bool hard = link->type == H5L_TYPE_HARD;
    listing.links->push_back({ name, hard ? H5O_TYPE_GROUP : H5O_TYPE_UNKNOWN, hard ? 1u : 0u,
        hard ? link->u.address : HADDR_UNDEF });
    return 0;
}

/// Whether `name` is one link name: HDF5 would take "a/b" for a path, whose
/// walk loads the header of "a", and "." for the group itself.
bool isSingleLinkName(const char* name)
{
    return *name && std::strcmp(name, ".") != 0 && !std::strchr(name, '/');
}

/// The refusal of the group at `place`, whose fault is `fault`.
MaterialFileErrorOf<std::runtime_error> damagedGroup(
    const std::string& fault, const hdf5::ObjectPlace& place)
{
    return MaterialFileErrorOf<std::runtime_error>(
        "Damaged group: " + fault + hdf5::describeObject(place));
}

} // namespace

void refuseDamagedChildGroup(
    hid_t location, const hdf5::ObjectPlace& parentPlace, haddr_t address, const std::string& name)
{
    const std::string fault = hdf5::objectFaultAt(location, address);
    if (!fault.empty())
        throw damagedGroup(fault, parentPlace.below(name));
}

bool nameLeadsTo(hid_t group, const char* name, haddr_t address)
{
    if (!isSingleLinkName(name))
        return false;
    H5L_info_t found {};
    return H5Lget_info(group, name, &found, H5P_DEFAULT) >= 0 && found.type == H5L_TYPE_HARD
        && found.u.address == address;
}

void refuseDamagedGroup(hid_t group, const hdf5::ObjectPlace& place)
{
    const std::string fault = hdf5::objectFaultOf(group);
    if (!fault.empty())
        throw damagedGroup(fault, place);
}

LinkedObjectQuery queryLinkedObject(
    hid_t group, const char* name, haddr_t address, H5O_info_t& info, hid_t linkAccess)
{
    hdf5::QuietErrors quiet;
    if (!nameLeadsTo(group, name, address))
        return LinkedObjectQuery::nameLeadsElsewhere;
    return hdf5::soundObjectInfo(group, name, address, info, linkAccess) < 0
        ? LinkedObjectQuery::failed
        : LinkedObjectQuery::answered;
}

MaterialFileErrorOf<std::runtime_error> linkNameLeadsElsewhere(
    const hdf5::ObjectPlace& place, const std::string& name)
{
    return MaterialFileErrorOf<std::runtime_error>("Damaged group: the link name \"" + name
        + "\" does not name one link" + hdf5::describeObject(place));
}

hid_t openChildGroup(hid_t parent, const hdf5::ObjectPlace& parentPlace, const std::string& name)
{
    // "a/b" would walk through a link of its own, "." is the group itself.
    if (!isSingleLinkName(name.c_str()))
        return -1;
    H5L_info_t link {};
    {
        hdf5::QuietErrors quiet;
        if (H5Lget_info(parent, name.c_str(), &link, hdf5::safeLinkAccess()) < 0
            || link.type != H5L_TYPE_HARD)
            return -1;
    }
    refuseDamagedChildGroup(parent, parentPlace, link.u.address, name);
    hdf5::QuietErrors quiet;
    // H5Oopen takes a link-access list, so the refusal of external links
    // holds here too; callers have made sure the object is a group. Opened
    // by its name, it keeps its path.
    const hid_t group = H5Oopen(parent, name.c_str(), hdf5::safeLinkAccess());
    hdf5::noteObjectAddress(group, link.u.address);
    return group;
}

hid_t openChildGroupAt(
    hid_t parent, const hdf5::ObjectPlace& parentPlace, haddr_t address, const std::string& name)
{
    refuseDamagedChildGroup(parent, parentPlace, address, name);
    hdf5::QuietErrors quiet;
    const hid_t group = H5Oopen_by_addr(parent, address);
    hdf5::noteObjectAddress(group, address);
    return group;
}

H5_index_t linkIndexForTree(hid_t group, haddr_t address)
{
    // The group's header, which the checks walked, tells; HDF5 is asked
    // where they did not, as it makes a whole creation list of the group
    // for the answer.
    const std::optional<bool> stored = hdf5::storedLinksInCreationOrder(group, address);
    if (!stored)
        return hdf5::chooseLinkIndex(group, true);
    return *stored ? H5_INDEX_CRT_ORDER : H5_INDEX_NAME;
}

std::vector<HardLink> hardLinksOf(hid_t group, const hdf5::ObjectPlace& place, H5_index_t index)
{
    refuseDamagedGroup(group, place);
    std::vector<HardLink> links;
    herr_t result = 0;
    {
        hdf5::QuietErrors quiet;
        hsize_t position = 0;
        result = H5Literate(group, index, H5_ITER_INC, &position, &addHardLink, &links);
    }
    hdf5::checkCall(result, "H5Literate", place);
    return links;
}

MaterialFileErrorOf<std::runtime_error> damagedObjectHeader(const hdf5::ObjectPlace& place)
{
    return MaterialFileErrorOf<std::runtime_error>(
        "Damaged object header" + hdf5::describeObject(place));
}

void refuseDamagedLinkedObject(hid_t group, const hdf5::ObjectPlace& place, const HardLink& link)
{
    if (!hdf5::objectHeaderIsSound(group, link.address))
        throw damagedObjectHeader(place.below(link.name));
}

void visitChildGroups(hid_t group, const hdf5::ObjectPlace& place, H5_index_t index,
    UnreadableLinks unreadable, const std::function<bool(const ChildGroupLink&)>& visit)
{
    for (const HardLink& link : hardLinksOf(group, place, index)) {
        H5O_info_t object {};
        switch (queryLinkedObject(
            group, link.name.c_str(), link.address, object, hdf5::safeLinkAccess())) {
        case LinkedObjectQuery::answered:
            break;
        case LinkedObjectQuery::failed:
            refuseDamagedLinkedObject(group, place, link);
            if (unreadable == UnreadableLinks::fail)
                hdf5::checkCall(-1, "H5Literate", place);
            continue;
        case LinkedObjectQuery::nameLeadsElsewhere:
            throw linkNameLeadsElsewhere(place, link.name);
        }
        if (object.type == H5O_TYPE_GROUP
            && !visit(ChildGroupLink { link.name.c_str(), object.rc, object.addr }))
            return;
    }
}

std::optional<bool> listStoredLinkKinds(
    hid_t location, haddr_t address, hsize_t maxLinks, std::vector<LinkKind>& links)
{
    hdf5::QuietErrors quiet;
    links.clear();
    if (address != HADDR_UNDEF && !hdf5::objectFaultAt(location, address).empty())
        return false;
    // A group whose header the checks walked tells its links and what they
    // lead to, as the walk and queries of listLinkKindsThroughHdf5 would find them.
    std::vector<hdf5::LinkedObject> stored;
    switch (hdf5::listLinksInPlace(location, address, maxLinks, stored)) {
    case hdf5::StoredLinksRead::tooMany:
        return false;
    case hdf5::StoredLinksRead::listed:
        for (hdf5::LinkedObject& link : stored) {
            // The lookup of such a name would lead elsewhere.
            if (link.address != HADDR_UNDEF && !isSingleLinkName(link.name.c_str()))
                return false;
            links.push_back({ std::move(link.name), link.kind, link.referenceCount, link.address });
        }
        return true;
    case hdf5::StoredLinksRead::askHdf5:
        break;
    }
    return std::nullopt;
}

bool listLinkKindsThroughHdf5(hid_t group, hsize_t maxLinks, std::vector<LinkKind>& links)
{
    hdf5::QuietErrors quiet;
    links.clear();
    // The names first, so that a large group is given up before any of its
    // objects is looked at; the walk stops with a positive result there.
    LinkListing listing { &links, maxLinks };
    hsize_t position = 0;
    if (H5Literate(group, H5_INDEX_NAME, H5_ITER_INC, &position, &addLinkName, &listing) != 0)
        return false;
    for (LinkKind& link : links) {
        if (link.referenceCount == 0)
            continue;
        // A hard link of this group leads to no other file: the refusal of
        // external links has nothing to refuse here.
        H5O_info_t object {};
        if (queryLinkedObject(group, link.name.c_str(), link.address, object, H5P_DEFAULT)
            != LinkedObjectQuery::answered)
            return false;
        link.kind = object.type;
        link.referenceCount = object.rc;
    }
    return true;
}

hsize_t countLinks(hid_t group, const hdf5::ObjectPlace& place)
{
    // HDF5 counts the links of dense storage by its name index, trusting it.
    refuseDamagedGroup(group, place);
    hdf5::QuietErrors quiet;
    H5G_info_t info {};
    hdf5::checkCall(H5Gget_info(group, &info), "H5Gget_info", place);
    return info.nlinks;
}

} // namespace lumf::detail
