#pragma once

#include "StoredAttributeValues.h"

#include <hdf5.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// HDF5 1.10 that loads an object header whose checksum is wrong fails the
// load, but keeps a block of its own it can never free: from then on it
// cannot shut down (it prints "infinite loop closing library" at the end of
// the program), although the file itself closes. These checks read a
// header as stored and compare it with its checksum before HDF5 loads it.

namespace lumf::hdf5 {

struct StoredFile;

/// True when HDF5 can load the object header at the HDF5 address `address`
/// of the file of `location`: a header of the newer format ("OHDR") whose
/// stored checksum matches its bytes, as do those of the continuation
/// chunks its messages name; or a header of the first format, which has no
/// checksum. Every chunk of it must lie below the file's end of addresses
/// (its EOA), past which HDF5 fails the load as it fails a wrong checksum.
/// The verdict is kept per file and address of a file opened read-only; a
/// file open for writing is looked at as HDF5 has written it out by then
/// (storedFileOf). False when the file cannot be read.
bool objectHeaderIsSound(hid_t location, haddr_t address);

/// The kind, count of hard links and address (of H5Oget_info_by_name2's
/// basic information, which is asked where the header is not checked here)
/// of the object that the hard link `name` of `group` leads to, whose
/// address `address` the link's own information gives, once
/// objectHeaderIsSound says HDF5 may load its header; negative otherwise,
/// as for a failed query. Of a checked header they are read from the
/// header's walk, as HDF5 would load them.
herr_t soundObjectInfo(
    hid_t group, const char* name, haddr_t address, H5O_info_t& info, hid_t linkAccess);

/// Whether the links of the group whose header lies at `address` of the
/// file of `group` are tracked and indexed in creation order, as its link
/// info message stores it (what H5Pget_link_creation_order tells of the
/// group's creation list); nothing where the header is not checked here
/// (the program's own file open for writing) or not sound, for HDF5 to
/// be asked.
std::optional<bool> storedLinksInCreationOrder(hid_t group, haddr_t address);

/// A link of a group and the object it leads to, as H5Literate and
/// H5Oget_info_by_name2 tell them.
struct LinkedObject {
    std::string name;
    /// H5O_TYPE_UNKNOWN for a soft or external link.
    H5O_type_t kind;
    /// Hard links to the object; 0 for no hard link.
    unsigned referenceCount;
    /// HADDR_UNDEF for no hard link.
    haddr_t address;
};

/// How a group's links were looked for in its header's bytes.
enum class StoredLinksRead { listed, tooMany, askHdf5 };

/// The links of the group whose header lies at `address` of the file of
/// `group`, in the order of their names, each with the kind and count of
/// links of its object, read from the headers the checks walked, where the
/// file is opened read-only, the group's header has no fault
/// (objectFaultAt) and stores all its links in place as link messages, and
/// every object they lead to is one HDF5 can load and knows the kind of:
/// what a walk over the group's links and a query of each object would
/// tell. `tooMany` for more than `maxLinks` links; `askHdf5` where HDF5 is
/// to be asked: any other storage, file or object, and two links that read
/// as one name.
StoredLinksRead listLinksInPlace(
    hid_t group, haddr_t address, std::size_t maxLinks, std::vector<LinkedObject>& links);

/// The text attribute `name` of the object whose header lies at `address`
/// of the file of `location`, read from the header's bytes the checks
/// walked, and from the global heap as HDF5 reads it, where the file is
/// opened read-only, the header has no fault (objectFaultAt) and stores the
/// attribute in place as one variable-length string (StoredAttributeValues.h).
/// `askHdf5` for an address HADDR_UNDEF, any other file or header, and any
/// other form: HDF5's checked read then tells.
StoredAttributeRead readHeaderText(
    hid_t location, haddr_t address, const char* name, std::string& text, bool& utf8);

/// readHeaderText for an attribute holding one signed 32-bit integer.
StoredAttributeRead readHeaderInt32(
    hid_t location, haddr_t address, const char* name, std::int32_t& number);

/// Whether every attribute of the object whose header lies at `address` of
/// the file of `location` is one a copy takes as the checks read it: the
/// file is opened read-only, the header has no fault (objectFaultAt) and
/// holds only plain attributes (holdsOnlyPlainAttributes,
/// StoredAttributeValues.h). False where HDF5 is to be asked.
bool storedAttributesArePlain(hid_t location, haddr_t address);

/// For a file HDF5 has not opened yet (unopenedFile): true when HDF5 can
/// load the header of its root group, at the address its superblock gives,
/// as objectHeaderIsSound says. HDF5's opening loads that header, so it is
/// looked at before.
bool rootHeaderIsSound(const StoredFile& file);

/// Where the header of the root group of the file of `location` lies, as
/// its checked superblock tells, where the file is opened read-only and its
/// headers are checked; nothing where HDF5 is to be asked.
std::optional<haddr_t> storedRootAddress(hid_t location);

/// Why HDF5 cannot use the object whose header lies at the HDF5 address
/// `address` of the file of `location`, as a short text: "damaged object
/// header" when the header itself is not sound (objectHeaderIsSound), else
/// the first message of a type the format table refuses (FormatStructures.h:
/// an external file list, a type HDF5 does not know, ...), or the fault of
/// the first message that HDF5 would decode unchecked: the links of a group
/// in any of their storages (link messages, dense storage, a symbol table),
/// the attributes of any object (attribute messages, dense storage), group
/// info, the reference count, and the messages a dataset's opening copies.
/// Empty when it is sound, and where the file cannot be read (HDF5 then
/// fails on its own). The verdict is kept as objectHeaderIsSound keeps its.
std::string objectFaultAt(hid_t location, haddr_t address);

/// objectFaultAt for the open object `object` itself.
std::string objectFaultOf(hid_t object);

} // namespace lumf::hdf5
