#pragma once

#include <lumf/node/StoredString.h>

#include "hdf5/Hdf5Support.h"

#include <hdf5.h>

#include <optional>

namespace lumf {
class LumfFile;
}

namespace lumf::detail {

/// LumfBaseNode::readStringAttribute on an object of `file`, whose size
/// bounds the stored text is checked against are asked of the file (which
/// keeps them when read-only); a null file has them read from HDF5. Throws
/// MaterialFileErrorOf<std::runtime_error> "Damaged group: <why>" (or
/// "Damaged dataset: <why>"), naming the object by `place`, when an
/// attribute message of the object does not decode: HDF5 decodes them all
/// to find one.
bool readStringAttribute(const LumfFile* file, hid_t object, const hdf5::ObjectPlace& place,
    const char* name, StoredString& value);

/// readStringAttribute on an object whose attribute messages were found to
/// decode (hdf5::objectFaultAt gave no fault for its header) since it was
/// opened: a group just opened by openChildGroup or openChildGroupAt. Its
/// header lies at `address` (HADDR_UNDEF where that is not known), from
/// whose checked bytes the text is read where it is stored there as HDF5
/// writes it (hdf5::readHeaderText), without asking HDF5.
bool readStringAttributeOfChecked(
    const LumfFile* file, hid_t object, haddr_t address, const char* name, StoredString& value);

/// The text attribute `name` read from the checked bytes of the header at
/// `address` of the read-only file of `location` (any open identifier of
/// it) as HDF5 would read it (true), or found absent there (false); nothing
/// where HDF5 is to be asked.
std::optional<bool> readStoredStringAttributeAt(
    hid_t location, haddr_t address, const char* name, StoredString& value);

/// The part of readStringAttributeOfChecked that needs no open object: the
/// text read from the checked bytes of the header at `address` of the
/// read-only `file` (true), or found absent there (false); nothing where
/// HDF5 is to be asked, which a writable file always is.
std::optional<bool> readStoredStringAttribute(
    const LumfFile& file, haddr_t address, const char* name, StoredString& value);

} // namespace lumf::detail
