#include "UnchunkedRead.h"

#include "ChunkPlacement.h"
#include "ChunkedRead.h"

#include <optional>
#include <string>
#include <vector>

namespace lumf::hdf5 {

namespace {

/// Writes the dataset's fill value, in `memoryType`, into the elements
/// `space` selects of `buffer`.
bool fillSelected(
    hid_t dataset, const ObjectPlace& place, hid_t memoryType, hid_t space, void* buffer)
{
    // HDF5 copies a stored fill value out by its datatype's size, whatever
    // the value holds.
    if (!fillValueFitsItsType(dataset, place))
        return false;
    const Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    Conversion conversion;
    conversion.memory = memoryType;
    conversion.memorySize = H5Tget_size(memoryType);
    const std::optional<std::vector<unsigned char>> fill = creation && conversion.memorySize > 0
        ? fillValue(creation.get(), conversion)
        : std::nullopt;
    if (!fill)
        return refuseRead(place, "Dataset's fill value cannot be converted");
    const Handle whole(space == H5S_ALL ? H5Dget_space(dataset) : H5I_INVALID_HID, H5Sclose);
    if (H5Dfill(fill->data(), memoryType, buffer, memoryType, whole ? whole.get() : space) < 0)
        return refuseRead(place, withHdf5Reason("Dataset's fill value cannot be placed"));
    return true;
}

} // namespace

bool readUnchunked(hid_t dataset, const ObjectPlace& place, hid_t memoryType, hid_t memorySpace,
    hid_t fileSpace, void* buffer)
{
    QuietErrors quiet;
    // Only a contiguous dataset never written stores nothing; its elements
    // are what its fill value makes them.
    if (H5Dget_storage_size(dataset) == 0) {
        if (fileSpace != H5S_ALL && H5Sselect_valid(fileSpace) <= 0)
            return refuseRead(place, "Selection reaches past the dataset's extents");
        return fillSelected(
            dataset, place, memoryType, memorySpace != H5S_ALL ? memorySpace : fileSpace, buffer);
    }
    if (H5Dread(dataset, memoryType, memorySpace, fileSpace, H5P_DEFAULT, buffer) < 0)
        return refuseRead(place, withHdf5Reason("Dataset cannot be read"));
    return true;
}

} // namespace lumf::hdf5
