/*
 * Writes and removes the datasets of a node's group through HDF5. A write first looks for a
 * dataset of the given name: one with the same type and extents stays and only receives new
 * values, while a different one is deleted and created anew. writeData and removeData both check
 * for a read-only file before anything else.
 */
#include <lumf/node/LumfBaseNode.h>

#include <lumf/LumfFile.h>

#include "DatasetAccess.h"
#include "DatasetLayout.h"
#include "ReadOnlyRefusal.h"
#include "TypedData.h"
#include "hdf5/FailedWrites.h"

namespace lumf {

namespace {

/// True when the dataset's stored type and extents are exactly these.
bool hasTypeAndShape(hid_t dataset, hid_t memoryType, const std::vector<hsize_t>& dims)
{
    detail::QuietErrors quiet;
    const detail::Handle stored(H5Dget_type(dataset), H5Tclose);
    const detail::Handle space(H5Dget_space(dataset), H5Sclose);
    // H5Tequal gives zero for different types and a negative number on failure, so a failed
    // comparison counts as no match.
    if (!stored || !space || H5Tequal(stored.get(), memoryType) <= 0)
        return false;
    const int rank = H5Sget_simple_extent_ndims(space.get());
    if (rank < 0 || std::size_t(rank) != dims.size())
        return false;
    std::vector<hsize_t> extents(dims.size(), 0);
    H5Sget_simple_extent_dims(space.get(), extents.data(), nullptr);
    // A null dataspace also has rank 0, so without this check it would pass for a scalar when dims
    // is empty.
    return extents == dims && H5Sget_simple_extent_type(space.get()) != H5S_NULL;
}

} // namespace

bool LumfBaseNode::writeData(const std::string& name, const void* buffer, hid_t memoryType,
    std::size_t elementSize, int rank, const std::uint64_t* dims, const std::uint64_t* chunkDims)
{
    if (detail::refusedAsReadOnly(*this))
        return false;
    // A rank of zero or less, or null dims, gives empty extents, which mean a scalar from here on.
    const std::vector<hsize_t> extents
        = rank > 0 && dims ? std::vector<hsize_t>(dims, dims + rank) : std::vector<hsize_t>();
    if (detail::Handle existing = detail::openDataset(*this, name)) {
        if (hasTypeAndShape(existing.get(), memoryType, extents)) {
            detail::QuietErrors quiet;
            return !buffer || hdf5::writeWholeDataset(existing.get(), memoryType, buffer);
        }
        // Closes the old dataset before its link is deleted, as HDF5 keeps an unlinked object's
        // storage while a handle to it is open.
        existing = detail::Handle();
        if (!removeData(name))
            return false;
    }
    detail::QuietErrors quiet;
    const detail::Handle space(extents.empty()
            ? H5Screate(H5S_SCALAR)
            : H5Screate_simple(int(extents.size()), extents.data(), nullptr),
        H5Sclose);
    const std::vector<hsize_t> requested = chunkDims && !extents.empty()
        ? std::vector<hsize_t>(chunkDims, chunkDims + extents.size())
        : std::vector<hsize_t>();
    const detail::Handle creation = detail::numericCreationList(
        m_file ? m_file->getDatasetCreationPlist() : -1, extents, elementSize, requested);
    const detail::Handle dataset(H5Dcreate2(getGroupId(), name.c_str(), memoryType, space.get(),
                                     H5P_DEFAULT, creation.get(), H5P_DEFAULT),
        H5Dclose);
    if (!dataset)
        return false;
    return !buffer || hdf5::writeWholeDataset(dataset.get(), memoryType, buffer);
}

bool LumfBaseNode::writeHalfData(
    const std::string& name, const std::uint16_t* halves, int rank, const std::uint64_t* dims)
{
    return detail::writeTyped<detail::HalfData>(*this, name, halves, rank, dims);
}

bool LumfBaseNode::writeBooleanData(
    const std::string& name, const std::uint8_t* values, int rank, const std::uint64_t* dims)
{
    return detail::writeTyped<detail::BooleanData>(*this, name, values, rank, dims);
}

// A missing dataset counts as removed. hasDataset accepts only hard links to datasets, so a group
// of that name is left alone and the result is still true.
bool LumfBaseNode::removeData(const std::string& name)
{
    if (detail::refusedAsReadOnly(*this))
        return false;
    if (!hasDataset(name))
        return true;
    detail::QuietErrors quiet;
    return H5Ldelete(getGroupId(), name.c_str(), H5P_DEFAULT) >= 0;
}

} // namespace lumf
