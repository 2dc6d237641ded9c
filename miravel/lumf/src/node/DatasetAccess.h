#pragma once

#include "hdf5/Hdf5Support.h"

#include <hdf5.h>

#include <cstdint>
#include <string>

namespace lumf {
class LumfBaseNode;
}

namespace lumf::detail {

using hdf5::Handle;
using hdf5::QuietErrors;

/// The type of the object that the hard link `name` of `group` (which lies
/// at `place`) leads to; H5O_TYPE_UNKNOWN for an empty name, no link or a
/// soft or external link. Throws "HDF5 call failed" when the link or object
/// cannot be inspected, and "Damaged object header" when the object's
/// stored header does not match its checksum (before HDF5 loads it).
H5O_type_t hardLinkTarget(hid_t group, const hdf5::ObjectPlace& place, const std::string& name);

/// Opens the dataset `name` of `node`'s group when a hard link leads to one
/// (LumfBaseNode::hasDataset) whose data lies in the file itself; an empty
/// handle otherwise. Data kept in other files (external storage, virtual
/// layout) is refused as external links are, so that opening a material
/// file never reads another file; so is a compact or contiguous dataset
/// whose stored bytes are fewer than its elements take, which HDF5 would
/// read past, and a contiguous one never written whose stored fill value is
/// smaller than its datatype, which HDF5 would fill it from (with the
/// reason logged and kept for getLastFailure, hdf5::fillValueFitsItsType).
/// Before HDF5 opens the dataset, which copies its datatype, dataspace,
/// fill value and layout out of its header trusting their sizes, the
/// header is checked (hdf5::objectFaultAt); a dataset it finds damaged is
/// refused the same way ("Damaged dataset: a fill value message declaring
/// 65536 bytes and holding 8 (object ...)").
Handle openDataset(const LumfBaseNode& node, const std::string& name);

/// True when data of the stored type `stored` can be converted into a
/// buffer of `memory`: numbers into numbers, other classes only into their
/// own class.
bool storedTypeFits(hid_t stored, hid_t memory);

/// The number of elements in the dataset's dataspace (a scalar: 1, null: 0).
std::uint64_t elementCount(hid_t dataset);

/// True when `bytes` of memory can stand for data of the dataset: at most
/// what its stored bytes can expand to through the deflate filter. Guards
/// buffers whose size comes from the file itself.
bool fitsStoredSize(hid_t dataset, std::uint64_t bytes);

/// A variable-length C string type in the given character set. Process-wide
/// and never changed, like the link-access list (HDF5 frees it when the
/// library shuts down); the caller must not close it.
hid_t variableStringType(bool utf8);

} // namespace lumf::detail
