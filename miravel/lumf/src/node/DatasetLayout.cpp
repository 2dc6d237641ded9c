#include "DatasetLayout.h"

#include <algorithm>
#include <limits>

namespace lumf::detail {

namespace {

std::uint64_t saturatingProduct(const std::vector<hsize_t>& dims, std::uint64_t factor)
{
    std::uint64_t product = factor;
    for (const hsize_t extent : dims) {
        if (extent != 0 && product > std::numeric_limits<std::uint64_t>::max() / extent)
            return std::numeric_limits<std::uint64_t>::max();
        product *= extent;
    }
    return product;
}

} // namespace

std::vector<hsize_t> chunkDimensions(const std::vector<hsize_t>& dims, std::uint64_t elementSize,
    const std::vector<hsize_t>& requested)
{
    std::vector<hsize_t> chunk(dims.size(), 1);
    for (std::size_t axis = 0; axis < dims.size(); ++axis) {
        const hsize_t wanted = requested.size() == dims.size() ? requested[axis] : dims[axis];
        chunk[axis] = std::clamp<hsize_t>(wanted, 1, std::max<hsize_t>(dims[axis], 1));
    }
    if (saturatingProduct(chunk, elementSize) <= maxChunkBytes)
        return chunk;
    for (std::size_t axis = 0; axis < chunk.size(); ++axis) {
        chunk[axis] = 1;
        const std::uint64_t slice = saturatingProduct(chunk, elementSize);
        if (slice <= splitChunkBytes) {
            chunk[axis] = std::max<hsize_t>(splitChunkBytes / slice, 1);
            break;
        }
    }
    return chunk;
}

Handle numericCreationList(hid_t fileList, const std::vector<hsize_t>& dims,
    std::uint64_t elementSize, const std::vector<hsize_t>& requested)
{
    const std::uint64_t bytes = saturatingProduct(dims, elementSize);
    if (bytes / 1024 < compactByteLimit / 1024) {
        Handle list(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
        H5Pset_layout(list.get(), H5D_COMPACT);
        return list;
    }
    // A scalar cannot be chunked, so no filter can apply to it.
    if (dims.empty() || fileList < 0)
        return Handle(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    Handle list(H5Pcopy(fileList), H5Pclose);
    if (!requested.empty()) {
        const std::vector<hsize_t> chunk = chunkDimensions(dims, elementSize, requested);
        H5Pset_chunk(list.get(), int(chunk.size()), chunk.data());
    } else if (H5Pget_nfilters(list.get()) > 0) {
        // Filters need chunks; any filter, not only deflate, so that a
        // list with a stray filter still yields a dataset.
        const std::vector<hsize_t> chunk = chunkDimensions(dims, elementSize);
        H5Pset_chunk(list.get(), int(chunk.size()), chunk.data());
        H5Pset_fill_time(list.get(), H5D_FILL_TIME_ALLOC);
    }
    return list;
}

} // namespace lumf::detail
