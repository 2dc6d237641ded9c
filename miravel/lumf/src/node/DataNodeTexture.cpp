#include <lumf/LastFailure.h>
#include <lumf/node/ResourceNodes.h>

#include <miravel/utils/Texture.h>

#include <ov/image/LargeBlock.h>

#include "DatasetAccess.h"
#include "StoredDataNames.h"
#include "file/LastFailureText.h"
#include "metadata/CheckedProduct.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

// Reading a data node's values into an image: the layout names which stored
// axes are rows and columns; the others become depth and channels.

namespace lumf {

namespace {

/// Width, height, depth and channels of the image for the stored shape read
/// in `order`; nothing for a rank the image cannot hold.
std::optional<ov::ImageDimensions> imageDimensions(const std::vector<std::uint64_t>& shape,
    const std::vector<std::uint64_t>& order, std::uint64_t count, bool flattenExtraAxes)
{
    const std::uint64_t width = shape[order[1]];
    const std::uint64_t height = shape[order[0]];
    switch (shape.size()) {
    case 2:
        return ov::ImageDimensions { width, height, 1, 1 };
    case 3:
        return ov::ImageDimensions { width, height, 1, shape[order[2]] };
    default:
        if (flattenExtraAxes)
            return ov::ImageDimensions { width, height, 1, count / height / width };
        if (shape.size() == 4)
            return ov::ImageDimensions { width, height, shape[order[2]], shape[order[3]] };
        return std::nullopt;
    }
}

/// True when `order` names every axis below `rank` exactly once.
bool isPermutation(const std::vector<std::uint64_t>& order, std::size_t rank)
{
    if (order.size() != rank)
        return false;
    std::vector<bool> seen(rank, false);
    for (const std::uint64_t axis : order) {
        if (axis >= rank || seen[axis])
            return false;
        seen[axis] = true;
    }
    return true;
}

/// False, after keeping `reason` for getLastFailure.
bool refuse(std::string reason)
{
    detail::setLastFailure(std::move(reason));
    return false;
}

/// False, for a "Data" dataset that could not be read as floats, with the
/// reason its read left (a filter or checksum it refused) where there is one.
bool refuseUnreadableData()
{
    const std::string reason = getLastFailure();
    return refuse("texture data: \"Data\" could not be read as floats"
        + (reason.empty() ? std::string() : ": " + reason));
}

std::string numberText(std::uint64_t value)
{
    return std::to_string(value);
}

bool isIdentityPrefix(const std::vector<std::uint64_t>& order)
{
    return order[0] == 0 && order[1] == 1;
}

/// Storage for `dimensions` in `image`; large images live in huge-page
/// blocks, so the read does not pay a fault for every fresh 4 KiB page.
float* prepareForRead(ov::Image<float>& image, const ov::ImageDimensions& dimensions)
{
    image.resizeForOverwrite(dimensions);
    return image.getData();
}

} // namespace

bool LumfDataNode::readTexture(ov::Image<float>& image, int level, bool flattenExtraAxes) const
{
    detail::clearLastFailure();
    if (level > 0)
        return refuse("texture level: " + std::to_string(level) + " (a data node holds level 0)");
    std::vector<std::uint64_t> shape;
    if (!getDataShape(kData, shape) || shape.empty())
        return refuse("texture data: no readable \"Data\" dataset of rank 1 or more");
    // Everything that could make the image's size wrong, or too large for the
    // stored data to fill, is refused before the image is touched.
    constexpr std::uint64_t largestCount = std::numeric_limits<std::uint64_t>::max() / 4;
    const std::optional<std::uint64_t> count = detail::checkedProduct(shape);
    if (!count || *count == 0 || *count > largestCount)
        return refuse("texture element count: " + (count ? numberText(*count) : "over 2^64")
            + " (1 to " + numberText(largestCount) + ")");
    {
        const detail::Handle dataset = detail::openDataset(*this, kData);
        if (!dataset)
            return refuse("texture data: \"Data\" dataset could not be opened");
        if (!detail::fitsStoredSize(dataset.get(), *count * sizeof(float)))
            return refuse("texture element count: " + numberText(*count)
                + " (more than the stored bytes of \"Data\" can hold)");
    }
    if (shape.size() == 1) {
        return readFloatData(kData, prepareForRead(image, { 1, 1, 1, shape[0] }), shape[0])
            || refuseUnreadableData();
    }
    std::vector<std::wstring> layout;
    if (getLayout(layout, false) && layout.size() != shape.size())
        return refuse("texture layout axes: " + numberText(layout.size()) + " (the data has "
            + numberText(shape.size()) + ")");
    std::vector<std::uint64_t> order;
    if (!getAxisOrder(order) || !isPermutation(order, shape.size())) {
        order.resize(shape.size());
        for (std::size_t axis = 0; axis < order.size(); ++axis)
            order[axis] = axis;
    }
    const std::optional<ov::ImageDimensions> dimensions
        = imageDimensions(shape, order, *count, flattenExtraAxes);
    if (!dimensions)
        return refuse("texture data rank: " + numberText(shape.size())
            + " (at most 4 unless extra axes are flattened)");
    float* pixels = prepareForRead(image, *dimensions);
    if (isIdentityPrefix(order))
        return readFloatData(kData, pixels, *count) || refuseUnreadableData();
    const ov::LargeArray<float> stored = ov::makeLargeArrayForOverwrite<float>(*count);
    if (!readFloatData(kData, stored.get(), *count))
        return refuseUnreadableData();
    return permuteAxes(stored.get(), pixels, shape, order)
        || refuse("texture axes: stored axes could not be reordered");
}

bool LumfResourceNode::readTexturesWithLayout(TextureList& textures,
    std::vector<std::uint64_t>& order, std::vector<std::uint64_t>& extents) const
{
    if (!readTextures(textures, true))
        return false;
    getAxisOrderAndExtents(order, extents);
    return true;
}

} // namespace lumf
