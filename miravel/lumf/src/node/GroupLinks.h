#pragma once

#include "hdf5/Hdf5Support.h"

#include <lumf/MaterialFileError.h>

#include <hdf5.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Walking the links of a group for the node tree. Only hard links lead to
// children; soft links are never followed and external links are refused.
// HDF5 decodes a group's links and attributes as stored, so a group whose
// stored ones would not decode is refused where it is opened and before
// its links are walked. Every refusal names the group by the place the
// caller knows it by (hdf5::ObjectPlace), never by asking HDF5.

namespace lumf::detail {

/// Opens the object of the hard link `name` (one link name, not a path),
/// known to be a group; negative when it cannot be opened. The caller
/// closes it. Its attributes are read right away and its links walked
/// later, so it is refused before HDF5 loads it when any of them would not
/// decode (refuseDamagedGroup): throws MaterialFileErrorOf<std::runtime_error>
/// "Damaged group: <why>".
hid_t openChildGroup(hid_t parent, const hdf5::ObjectPlace& parentPlace, const std::string& name);

/// Refuses the group at `address` of the file of `location` (any open
/// identifier of it), which the hard link `name` of the group at
/// `parentPlace` leads to, as refuseDamagedGroup does, before HDF5 loads
/// it: the check openChildGroup and openChildGroupAt make first. Throws
/// MaterialFileErrorOf<std::runtime_error> "Damaged group: <why>".
void refuseDamagedChildGroup(
    hid_t location, const hdf5::ObjectPlace& parentPlace, haddr_t address, const std::string& name);

/// Opens the group at `address` of the file of `parent`, known to be a
/// group that the hard link `name` of `parent` leads to (as a listing of
/// its links found); negative when it cannot be opened. No link is walked,
/// which makes it cheaper than opening by name. The caller closes it.
/// Refuses a damaged group as openChildGroup does.
hid_t openChildGroupAt(
    hid_t parent, const hdf5::ObjectPlace& parentPlace, haddr_t address, const std::string& name);

/// How the query of an object that a walk over links reached ended.
enum class LinkedObjectQuery {
    answered,
    /// Its header is damaged, or HDF5's query failed.
    failed,
    /// The group is damaged: the link's name, looked up, leads elsewhere.
    nameLeadsElsewhere,
};

/// The basic information (H5Oget_info_by_name2) of the object that the
/// hard link `name` of `group` leads to, which a walk over the group's links
/// reported at `address`. HDF5 is asked only once the header there is found
/// sound (objectHeaderIsSound) and once a lookup of `name`, as every later
/// query by that name makes it, finds this very link: HDF5 never writes two
/// links of one name, nor a name that reads as a path or as the group
/// itself, and in a group that has them a query by name could load another
/// header than the one checked. No other object's header is loaded.
LinkedObjectQuery queryLinkedObject(
    hid_t group, const char* name, haddr_t address, H5O_info_t& info, hid_t linkAccess);

/// Whether looking the one link name `name` up in `group` finds a hard
/// link to `address` (queryLinkedObject's first question).
bool nameLeadsTo(hid_t group, const char* name, haddr_t address);

/// The refusal of the group at `place`, in which the link `name` leads
/// elsewhere (LinkedObjectQuery::nameLeadsElsewhere).
MaterialFileErrorOf<std::runtime_error> linkNameLeadsElsewhere(
    const hdf5::ObjectPlace& place, const std::string& name);

/// A hard link from a group to a child group.
struct ChildGroupLink {
    const char* name;
    unsigned referenceCount; // hard links to the child group
    haddr_t address; // identifies the child group within its file
};

/// How a walk treats a link whose object cannot be queried.
enum class UnreadableLinks { skip, fail };

/// Refuses `group`, before a walk over its links (H5Literate) or a look at
/// its attributes, when what HDF5 decodes of it unchecked does not decode
/// (hdf5::objectFaultOf): its links in any of their storages (link messages,
/// which a walk decodes all first and fails one so that it frees memory it
/// never allocated; dense storage; a symbol table) and every attribute
/// message, which any look for one attribute decodes. Throws
/// MaterialFileErrorOf<std::runtime_error> "Damaged group: <why>".
void refuseDamagedGroup(hid_t group, const hdf5::ObjectPlace& place);

/// A hard link of a group, as a walk over its links lists it.
struct HardLink {
    std::string name;
    haddr_t address;
};

/// The index the node tree reads the links of the group `group`, whose
/// header lies at `address`, in: creation order where the group tracks and
/// indexes it, else name order.
H5_index_t linkIndexForTree(hid_t group, haddr_t address);

/// The hard links of `group` in the order of `index`, listed in one walk
/// that asks HDF5 nothing else while it goes: while HDF5 holds the index of
/// a group of the oldest format, the file cannot be written out, which the
/// checks of a file open for writing do. Throws "Damaged group: <why>"
/// first where the group is damaged (refuseDamagedGroup),
/// and std::runtime_error "HDF5 call failed" where the walk fails.
std::vector<HardLink> hardLinksOf(hid_t group, const hdf5::ObjectPlace& place, H5_index_t index);

/// The refusal of the object at `place` whose stored header HDF5 cannot
/// load: "Damaged object header".
MaterialFileErrorOf<std::runtime_error> damagedObjectHeader(const hdf5::ObjectPlace& place);

/// Where the query of what the hard link `link` of `group` leads to failed
/// (LinkedObjectQuery::failed) because that object's header is damaged
/// (objectHeaderIsSound), throws damagedObjectHeader naming the object
/// below `place`; HDF5 was not asked then, and a failed walk would be no
/// reason.
void refuseDamagedLinkedObject(hid_t group, const hdf5::ObjectPlace& place, const HardLink& link);

/// Calls `visit` for each hard link of `group` to a group, in the order of
/// `index`, until it returns false. One pass over the links, so a walk in
/// name order stays linear also in large groups. With `UnreadableLinks::fail`
/// a failing query throws std::runtime_error "HDF5 call failed"; so does a
/// failing walk. Either way, a link to an object whose header is damaged
/// throws damagedObjectHeader, naming that object (what it is cannot be
/// told, so neither can whether it is a child group), a link whose name
/// leads elsewhere throws linkNameLeadsElsewhere, and a damaged group throws
/// "Damaged group: <why>" (refuseDamagedGroup) before any link is visited.
void visitChildGroups(hid_t group, const hdf5::ObjectPlace& place, H5_index_t index,
    UnreadableLinks unreadable, const std::function<bool(const ChildGroupLink&)>& visit);

/// A link of a group and the kind of object it leads to: H5O_TYPE_UNKNOWN
/// for a soft or external link, which leads to no object of the group.
struct LinkKind {
    std::string name;
    H5O_type_t kind;
    unsigned referenceCount; // hard links to the object; 0 for no hard link
    haddr_t address; // where the object lies; HADDR_UNDEF for no hard link
};

/// Lists every link of the group whose header lies at `address` of the file
/// of `location` (any open identifier of it) in name order with its kind,
/// as the checked bytes of its header tell (hdf5::listLinksInPlace), without
/// opening the group: true; false (and `links` unspecified) when the group
/// has more than `maxLinks` links, its header has a fault, or a link's name
/// would lead elsewhere; nothing where HDF5 is to be asked
/// (listLinkKindsThroughHdf5).
std::optional<bool> listStoredLinkKinds(
    hid_t location, haddr_t address, hsize_t maxLinks, std::vector<LinkKind>& links);

/// listStoredLinkKinds through HDF5, of the open group `group`: false also
/// when a query fails or a link's name leads elsewhere (queryLinkedObject).
/// A larger group costs one short walk over its first links, without asking
/// about their objects.
bool listLinkKindsThroughHdf5(hid_t group, hsize_t maxLinks, std::vector<LinkKind>& links);

/// Number of links of a group (throws "Damaged group: <why>" when they do
/// not decode, refuseDamagedGroup, and "HDF5 call failed" on failure).
hsize_t countLinks(hid_t group, const hdf5::ObjectPlace& place);

} // namespace lumf::detail
