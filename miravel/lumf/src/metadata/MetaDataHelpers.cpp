/*
 * Reads one-dimensional numeric datasets into vectors and writes float arrays with a given shape,
 * checking sizes before any data moves. Both readers share readOneDimensional, which tests the
 * claimed element count against the stored data before it allocates.
 */
#include <lumf/metadata/MetaDataHelpers.h>

#include <lumf/NodeNames.h>
#include <lumf/node/LumfBaseNode.h>

#include "../node/DatasetAccess.h"
#include "CheckedProduct.h"
#include "StoredSizeGuard.h"

#include <hdf5.h>

#include <limits>

namespace lumf {

namespace detail {

bool storedDataCanFill(const LumfBaseNode& node, const std::string& name, std::uint64_t count,
    std::uint64_t elementSize)
{
    // Dividing first keeps the product below from wrapping around: with 4-byte elements a count of
    // 2^62 is turned down, as the product would be 2^64. The test for zero avoids a division by
    // zero.
    if (elementSize != 0 && count > std::numeric_limits<std::uint64_t>::max() / elementSize)
        return false;
    const Handle dataset = openDataset(node, name);
    return dataset && fitsStoredSize(dataset.get(), count * elementSize);
}

} // namespace detail

namespace {

/// A one-dimensional dataset into `values` by `read`; see readIntArrayData.
template <typename T, typename Read>
bool readOneDimensional(
    const LumfBaseNode& node, const std::string& name, std::vector<T>& values, Read read)
{
    if (node.getDataRank(name) != 1)
        return false;
    const std::uint64_t count = node.getDataSize(name);
    // Has to come before the resize, so that a dataset claiming far more elements than it stores
    // cannot cause a huge allocation. Up to here `values` is untouched on failure.
    if (!detail::storedDataCanFill(node, name, count, sizeof(T)))
        return false;
    values.resize(count);
    // An empty dataset counts as a failure, but `values` has been emptied by then.
    if (values.empty())
        return false;
    return read(values.data(), count);
}

} // namespace

bool readIntArrayData(
    const LumfBaseNode& node, const std::string& name, std::vector<std::int32_t>& values)
{
    return readOneDimensional(node, name, values, [&](std::int32_t* buffer, std::uint64_t count) {
        return node.readIntData(name, buffer, count);
    });
}

bool readArrayAttribute(
    const LumfBaseNode& node, const std::string& name, std::vector<float>& values)
{
    return readOneDimensional(node, name, values, [&](float* buffer, std::uint64_t count) {
        return node.readFloatData(name, buffer, count);
    });
}

bool writeFloatArrayData(LumfBaseNode& node, const std::string& name, std::span<const float> data,
    const std::vector<std::size_t>& shape)
{
    const std::optional<std::uint64_t> count = detail::checkedProduct(shape);
    // The shape must describe exactly the data given: {2, 3} needs 6 floats. Without this,
    // writeData could read past the end of the span.
    if (!count || *count != data.size())
        return false;
    const std::vector<std::uint64_t> extents(shape.begin(), shape.end());
    if (!node.writeData(
            name, data.data(), H5T_NATIVE_FLOAT, 4, int(extents.size()), extents.data()))
        return false;
    node.clearDataType(name);
    return true;
}

std::string toValidNodeName(const std::wstring& text)
{
    return makeValidNodeName(text);
}

} // namespace lumf
