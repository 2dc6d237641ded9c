#include <lumf/node/ResourceWriters.h>

#include <lumf/NodeNames.h>
#include <lumf/node/HalfConversion.h>
#include <lumf/node/NodeTreeEditing.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourcePaths.h>

#include <miravel/utils/Texture.h>

#include <H5Tpublic.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace lumf {

using MIRAVEL::utils::Texture;

namespace {

constexpr const char* dataName = "Data";

/// `node` when it is of class Target; otherwise a new empty Target under the
/// same name in its regular parent, which deletes `node` and its subtree.
/// Null when the parent is no regular node or the creation is refused.
template <class Target> Target* takeTarget(LumfResourceNode& node)
{
    if (auto* target = dynamic_cast<Target*>(&node))
        return target;
    auto* parent = dynamic_cast<LumfRegularNode*>(node.getParent());
    if (!parent)
        return nullptr;
    const std::string name = node.getName();
    return createTypedChild<Target>(*parent, name, Target::staticTypeKey(), true);
}

/// A mip map without levels: levels of an earlier, larger image must not
/// survive under the new ones. Null when the old levels stay (read-only file).
LumfMipMapNode* takeEmptyMipMap(LumfResourceNode& node)
{
    LumfMipMapNode* mipMap = takeTarget<LumfMipMapNode>(node);
    if (mipMap && mipMap->getNumChildren() > 0) {
        mipMap->removeAllChildren();
        if (mipMap->getNumChildren() > 0)
            return nullptr;
    }
    return mipMap;
}

/// Appends one level per item and lets `writeLevel` fill it; the first level
/// that cannot be made or written ends with false, so no level is left
/// unwritten between written ones.
template <class Items, class WriteLevel>
bool writeLevels(LumfMipMapNode& mipMap, const Items& items, WriteLevel writeLevel)
{
    for (const auto& item : items) {
        LumfDataNode* level = mipMap.appendLevel();
        if (!level || !writeLevel(*level, item))
            return false;
    }
    return true;
}

/// The product of `shape`, or nothing when it overflows 64 bits.
std::optional<std::uint64_t> elementCount(const std::vector<std::uint64_t>& shape)
{
    std::uint64_t count = 1;
    for (const std::uint64_t extent : shape) {
        if (extent != 0 && count > std::numeric_limits<std::uint64_t>::max() / extent)
            return std::nullopt;
        count *= extent;
    }
    return count;
}

/// "Data" as the given floats or their halves; the caller has checked that
/// `values` holds the shape's element count.
bool writeValues(LumfDataNode& data, const float* values, std::uint64_t count,
    const std::vector<std::uint64_t>& shape, bool asHalf)
{
    const int rank = static_cast<int>(shape.size());
    if (!asHalf) {
        const bool written
            = data.writeData(dataName, values, H5T_NATIVE_FLOAT, 4, rank, shape.data());
        data.clearDataType(dataName);
        return written;
    }
    std::vector<std::uint16_t> halves(static_cast<std::size_t>(count));
    convertFloatsToHalfBits(values, halves.size(), halves.data());
    return data.writeHalfData(dataName, halves.data(), rank, shape.data());
}

std::vector<std::uint64_t> storedImageShape(const ov::Image<float>& image)
{
    if (image.getDepth() == 1)
        return { image.getHeight(), image.getWidth(), image.getChannels() };
    return { image.getDepth(), image.getHeight(), image.getWidth(), image.getChannels() };
}

/// The inverse of `order` when it is a permutation of 0 .. rank - 1.
std::optional<std::vector<std::uint64_t>> invertOrder(
    const std::vector<std::uint64_t>& order, std::size_t rank)
{
    if (order.size() != rank)
        return std::nullopt;
    std::vector<std::uint64_t> inverse(rank, rank);
    for (std::size_t i = 0; i < rank; ++i) {
        if (order[i] >= rank || inverse[order[i]] != rank)
            return std::nullopt;
        inverse[order[i]] = i;
    }
    return inverse;
}

} // namespace

void buildMipLevels(const ov::Image<float>& image, std::vector<Texture<float>>& out)
{
    out.clear();
    if (image.isEmpty() || image.getWidth() == 0 || image.getHeight() == 0)
        return;
    out.emplace_back(image);
    if (image.getWidth() == 1 && image.getHeight() == 1)
        return;
    for (;;) {
        const std::size_t width = out.back().getWidth();
        const std::size_t height = out.back().getHeight();
        Texture<float> next;
        out.back().downsampleBox(
            std::max<std::size_t>(1, width / 2), std::max<std::size_t>(1, height / 2), next);
        out.push_back(std::move(next));
        if (out.back().getWidth() < 2 && out.back().getHeight() < 2)
            return;
    }
}

// Each writer may delete `this` when it takes its target: after that it
// touches only the new node.

bool LumfResourceNode::writeImage(const ov::Image<float>& image, bool asMipMap, bool asHalf)
{
    if (asMipMap && image.getWidth() * image.getHeight() * image.getDepth() > 1) {
        LumfMipMapNode* mipMap = takeEmptyMipMap(*this);
        if (!mipMap)
            return false;
        std::vector<Texture<float>> levels;
        buildMipLevels(image, levels);
        return writeLevels(*mipMap, levels, [asHalf](LumfDataNode& level, const Texture<float>& t) {
            return level.writeImage(t, false, asHalf);
        });
    }
    LumfDataNode* data = takeTarget<LumfDataNode>(*this);
    if (!data)
        return false;
    return writeValues(
        *data, image.getData(), image.getElementCount(), storedImageShape(image), asHalf);
}

bool LumfResourceNode::writeImages(const TextureList& textures, bool forceData, bool asHalf)
{
    if (textures.size() == 1) {
        const Texture<float>& texture = textures.front();
        if (texture.getWidth() * texture.getHeight() * texture.getDepth() > 1 || forceData)
            return writeImage(texture, false, asHalf);
        const float* values = texture.getData();
        return writeUniform(values ? std::vector<float>(values, values + texture.getElementCount())
                                   : std::vector<float>());
    }
    LumfMipMapNode* mipMap = takeEmptyMipMap(*this);
    if (!mipMap)
        return false;
    return writeLevels(*mipMap, textures, [asHalf](LumfDataNode& level, const Texture<float>& t) {
        return level.writeImage(t, false, asHalf);
    });
}

bool LumfResourceNode::writeImagesWithLayout(const TextureList& textures,
    const std::vector<std::uint64_t>& order, const std::vector<std::uint64_t>& extents, bool asHalf)
{
    if (order.empty() || extents.empty())
        return writeImages(textures, false, asHalf);
    if (textures.size() == 1)
        return writeImageWithLayout(textures.front(), order, extents, asHalf);
    LumfMipMapNode* mipMap = takeEmptyMipMap(*this);
    if (!mipMap)
        return false;
    return writeLevels(*mipMap, textures,
        [&order, &extents, asHalf](LumfDataNode& level, const Texture<float>& t) {
            return level.writeImageWithLayout(t, order, extents, asHalf);
        });
}

bool LumfResourceNode::writeImageWithLayout(const ov::Image<float>& image,
    const std::vector<std::uint64_t>& order, const std::vector<std::uint64_t>& extents, bool asHalf)
{
    if (order.empty() || extents.empty())
        return writeImage(image, false, asHalf);
    std::vector<std::uint64_t> shape { image.getHeight(), image.getWidth() };
    shape.insert(shape.end(), extents.begin(), extents.end());
    // The shape must cover the pixels exactly and the order must be a
    // permutation: otherwise the reordering would read or write past a buffer.
    const std::optional<std::uint64_t> count = elementCount(shape);
    const std::optional<std::vector<std::uint64_t>> inverse = invertOrder(order, shape.size());
    if (image.isEmpty() || !count || *count != image.getElementCount() || !inverse)
        return false;
    std::vector<float> reordered(static_cast<std::size_t>(*count));
    if (!permuteAxes(image.getData(), reordered.data(), shape, *inverse))
        return false;
    return writeArray(reordered, shape, asHalf);
}

bool LumfResourceNode::writeArray(
    const std::vector<float>& values, const std::vector<std::uint64_t>& shape, bool asHalf)
{
    const std::optional<std::uint64_t> count = elementCount(shape);
    if (!count || *count != values.size() || (asHalf && shape.empty()))
        return false;
    LumfDataNode* data = takeTarget<LumfDataNode>(*this);
    if (!data)
        return false;
    return writeValues(*data, values.data(), *count, shape, asHalf);
}

bool LumfResourceNode::writeUniform(const std::vector<float>& values)
{
    LumfUniformNode* uniform = takeTarget<LumfUniformNode>(*this);
    if (!uniform)
        return false;
    if (values.empty()) {
        uniform->removeData(dataName);
        return !uniform->hasDataset(dataName);
    }
    const std::uint64_t count = values.size();
    const bool written
        = uniform->writeData(dataName, values.data(), H5T_NATIVE_FLOAT, 4, 1, &count);
    uniform->clearDataType(dataName);
    return written;
}

} // namespace lumf
