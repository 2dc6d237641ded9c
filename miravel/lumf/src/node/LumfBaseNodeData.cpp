/*
 * Answers questions about a node's datasets and reads them into caller memory. Each call opens the
 * dataset by name through openDatasetToRead, and a read then checks size or selection and type
 * before any value is transferred. Refusals return false and pass their reason to refuseDataRead.
 * Whole reads go through readWholeDataset, partial ones through a chunked or an unchunked reader.
 */
#include <lumf/node/LumfBaseNode.h>

#include "DataReadRefusal.h"
#include "DatasetAccess.h"
#include "NodePlace.h"
#include "TypedData.h"
#include "hdf5/ChunkedRead.h"
#include "hdf5/UnchunkedRead.h"

#include <algorithm>
#include <string>

namespace lumf {

namespace {

/// The extents of a dataset; a scalar holding a value gives {1}, an empty
/// dataspace nothing.
std::vector<hsize_t> extentsOf(hid_t dataset)
{
    const detail::Handle space(H5Dget_space(dataset), H5Sclose);
    if (!space)
        return {};
    const H5S_class_t kind = H5Sget_simple_extent_type(space.get());
    if (kind == H5S_SCALAR)
        return { 1 };
    const int rank = H5Sget_simple_extent_ndims(space.get());
    // This also catches the null dataspace, which is neither scalar nor simple, and a failed rank
    // query, which is negative.
    if (kind != H5S_SIMPLE || rank <= 0)
        return {};
    std::vector<hsize_t> extents(std::size_t(rank), 0);
    H5Sget_simple_extent_dims(space.get(), extents.data(), nullptr);
    return extents;
}

/// The extents of the dataset `name` of `group`; nothing when it is absent
/// or refused (with the reason kept, openDatasetToRead).
std::vector<hsize_t> extentsOf(const LumfBaseNode& node, const std::string& name)
{
    const detail::Handle dataset = detail::openDatasetToRead(node, name);
    return dataset ? extentsOf(dataset.get()) : std::vector<hsize_t>();
}

/// False, with the reason kept, when the dataset's stored type cannot be
/// converted into `memoryType`.
bool storedTypeConverts(
    const LumfBaseNode& node, const std::string& name, hid_t dataset, hid_t memoryType)
{
    detail::QuietErrors quiet;
    const detail::Handle stored(H5Dget_type(dataset), H5Tclose);
    if (!stored)
        return detail::refuseDataRead(
            node, name, hdf5::withHdf5Reason("Dataset's datatype cannot be read"));
    return detail::storedTypeFits(stored.get(), memoryType)
        || detail::refuseDataRead(
            node, name, "Dataset's datatype cannot be converted into the type asked for");
}

} // namespace

// A scalar counts as rank 1, because extentsOf reports it as {1}. Zero means absent, refused or
// without a dataspace to measure.
int LumfBaseNode::getDataRank(const std::string& name) const
{
    return int(extentsOf(*this, name).size());
}

std::uint64_t LumfBaseNode::getDataSize(const std::string& name) const
{
    const detail::Handle dataset = detail::openDatasetToRead(*this, name);
    return dataset ? detail::elementCount(dataset.get()) : 0;
}

// Only a dataset without extents gives false; one with the shape {0, 3} holds no elements but
// still has a shape.
bool LumfBaseNode::getDataShape(const std::string& name, std::vector<std::uint64_t>& shape) const
{
    shape.clear();
    const std::vector<hsize_t> extents = extentsOf(*this, name);
    shape.assign(extents.begin(), extents.end());
    return !shape.empty();
}

// `dimensions` needs room for `rank` values and is left untouched on false. The rank must match
// exactly: a {4, 3} dataset asked for with rank 1 is refused, not cut short.
bool LumfBaseNode::getDataDimensions(
    const std::string& name, int rank, std::uint64_t* dimensions) const
{
    if (rank <= 0)
        return false;
    const std::vector<hsize_t> extents = extentsOf(*this, name);
    if (int(extents.size()) != rank)
        return false;
    std::copy(extents.begin(), extents.end(), dimensions);
    return true;
}

// `count` must equal the stored number of elements, so a partial read is not possible here;
// readDataHyperslab does that. The buffer must hold `count` elements of `memoryType`.
bool LumfBaseNode::readData(
    const std::string& name, void* buffer, std::uint64_t count, hid_t memoryType) const
{
    const detail::Handle dataset = detail::openDatasetToRead(*this, name);
    if (!dataset)
        return false;
    const std::uint64_t stored = detail::elementCount(dataset.get());
    if (stored != count)
        return detail::refuseDataRead(*this, name,
            "Dataset holds " + std::to_string(stored) + " elements, the read asks for "
                + std::to_string(count));
    // Reading nothing is done at once: HDF5 would still set up the
    // conversion, with buffers of the element size the file declares.
    if (count == 0)
        return true;
    // The type is checked first, and the buffer is not handed on when it does not convert.
    return storedTypeConverts(*this, name, dataset.get(), memoryType)
        && hdf5::readWholeDataset(dataset.get(), detail::placeOf(*this, name), memoryType, buffer);
}

bool LumfBaseNode::readFloatData(const std::string& name, float* buffer, std::uint64_t count) const
{
    return detail::readTyped<detail::FloatData>(*this, name, buffer, count);
}

bool LumfBaseNode::readIntData(
    const std::string& name, std::int32_t* buffer, std::uint64_t count) const
{
    return detail::readTyped<detail::IntData>(*this, name, buffer, count);
}

bool LumfBaseNode::readUInt16Data(
    const std::string& name, std::uint16_t* buffer, std::uint64_t count) const
{
    return detail::readTyped<detail::UInt16Data>(*this, name, buffer, count);
}

// Takes the same buffer type as readUInt16Data, so mixing up the two still compiles; only the
// HalfData tag tells them apart.
bool LumfBaseNode::readHalfData(
    const std::string& name, std::uint16_t* buffer, std::uint64_t count) const
{
    return detail::readTyped<detail::HalfData>(*this, name, buffer, count);
}

bool LumfBaseNode::readIntVector(const std::string& name, std::vector<std::int32_t>& values) const
{
    const detail::Handle dataset = detail::openDatasetToRead(*this, name);
    if (!dataset)
        return false;
    // A scalar passes as well and yields a list of one value, since its extents are {1}.
    const std::size_t rank = extentsOf(dataset.get()).size();
    if (rank != 1)
        return detail::refuseDataRead(
            *this, name, "Dataset has " + std::to_string(rank) + " axes, a list 1");
    const std::uint64_t count = detail::elementCount(dataset.get());
    // Checked before the vector is sized, so that a declared count alone cannot cause a huge
    // allocation. 1000 elements have to be backed by 4000 bytes.
    if (!detail::fitsStoredSize(dataset.get(), count * sizeof(std::int32_t)))
        return detail::refuseDataRead(*this, name,
            "Dataset declares " + std::to_string(count)
                + " elements, more than its stored bytes can hold");
    // From here on `values` has its new size even if the read fails, so its content counts only
    // after a true result. Earlier refusals leave it as it was.
    values.assign(count, 0);
    return readIntData(name, values.data(), count);
}

// `start`, `count` and a non-null `stride` must each point to as many entries as the dataset has
// axes, since that many are copied without a check; callers need to know the rank beforehand.
bool LumfBaseNode::readDataHyperslab(const std::string& name, void* buffer, hid_t memoryType,
    const std::uint64_t* start, const std::uint64_t* count, const std::uint64_t* stride,
    std::uint64_t memoryStride) const
{
    const detail::Handle dataset = detail::openDatasetToRead(*this, name);
    if (!dataset || !storedTypeConverts(*this, name, dataset.get(), memoryType))
        return false;
    const detail::Handle fileSpace(H5Dget_space(dataset.get()), H5Sclose);
    const int rank = fileSpace ? H5Sget_simple_extent_ndims(fileSpace.get()) : 0;
    if (rank < 1)
        return detail::refuseDataRead(*this, name, "Dataset has no axes to select along");
    const std::vector<hsize_t> offsets(start, start + rank);
    const std::vector<hsize_t> counts(count, count + rank);
    // Selecting nothing is done at once, as in readData.
    if (std::find(counts.begin(), counts.end(), 0) != counts.end())
        return true;
    const std::vector<hsize_t> steps
        = stride ? std::vector<hsize_t>(stride, stride + rank) : std::vector<hsize_t>(rank, 1);
    // A memory stride of 0 means the same as 1: values lie next to each other.
    const hsize_t memoryStep = memoryStride > 1 ? memoryStride : 1;
    // Chunked datasets leave here with the raw selection; the checks and dataspaces below serve
    // the unchunked reader.
    if (hdf5::isChunked(dataset.get()))
        return hdf5::readChunked(dataset.get(), detail::placeOf(*this, name), memoryType,
            { offsets, counts, steps, memoryStep }, buffer);
    detail::QuietErrors quiet;
    // On an axis of extent 10, start 4 with step 3 and count 2 selects 4 and 7. Count 3 would add
    // index 10, which H5Sselect_valid turns down.
    if (H5Sselect_hyperslab(
            fileSpace.get(), H5S_SELECT_SET, offsets.data(), steps.data(), counts.data(), nullptr)
            < 0
        || H5Sselect_valid(fileSpace.get()) <= 0)
        return detail::refuseDataRead(*this, name, "Selection reaches past the dataset's extents");
    // Memory is described as one flat axis. Counts {2, 3} with a memory step of 4 give 6 values
    // over an extent of 24, placed at 0, 4, 8, 12, 16 and 20.
    hsize_t total = 1;
    for (const hsize_t extent : counts)
        total *= extent;
    const hsize_t memoryExtent = total * memoryStep;
    const detail::Handle memorySpace(H5Screate_simple(1, &memoryExtent, nullptr), H5Sclose);
    if (!memorySpace)
        return detail::refuseDataRead(*this, name, "Selection is too large to be read");
    // A new dataspace starts with all its elements selected, so only spaced-out values need a
    // selection of their own.
    if (memoryStep > 1) {
        const hsize_t origin = 0;
        if (H5Sselect_hyperslab(
                memorySpace.get(), H5S_SELECT_SET, &origin, &memoryStep, &total, nullptr)
            < 0)
            return detail::refuseDataRead(*this, name, "Selection is too large to be read");
    }
    return hdf5::readUnchunked(dataset.get(), detail::placeOf(*this, name), memoryType,
        memorySpace.get(), fileSpace.get(), buffer);
}

} // namespace lumf
