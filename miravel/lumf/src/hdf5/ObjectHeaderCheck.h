#pragma once

#include <hdf5.h>

#include <string>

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
/// The verdict is kept per file and address. A file open for
/// writing may hold headers HDF5 has not written yet; its headers are taken
/// as they are. False when the file cannot be read.
bool objectHeaderIsSound(hid_t location, haddr_t address);

/// H5Oget_info_by_name2 (basic information) of the object that the hard
/// link `name` of `group` leads to, whose address `address` the link's own
/// information gives, once objectHeaderIsSound says HDF5 may load its
/// header; negative otherwise, as for a failed query.
herr_t soundObjectInfo(
    hid_t group, const char* name, haddr_t address, H5O_info_t& info, hid_t linkAccess);

/// For a file HDF5 has not opened yet (unopenedFile): true when HDF5 can
/// load the header of its root group, at the address its superblock gives,
/// as objectHeaderIsSound says. HDF5's opening loads that header, so it is
/// looked at before.
bool rootHeaderIsSound(const StoredFile& file);

/// Why HDF5 cannot walk the links of the open group `group` that its header
/// holds as link messages (LinkMessage.h): "damaged object header" when the
/// header itself is not sound, else linkMessageFault of the first message
/// that does not decode. Empty when every one decodes, when the group's
/// links lie elsewhere, and for a file whose headers are taken as they are
/// (objectHeaderIsSound). The verdict is kept per file and group.
std::string linkMessageFaultOf(hid_t group);

} // namespace lumf::hdf5
