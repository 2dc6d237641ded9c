/*
 * Converts inline datasets into texture resources, in two forms: a tabulated BRDF becomes one
 * texture, and flake patches become one texture each plus a table for finding them. Both readers
 * first check the declared extents against the stored size, then read, then wrap the values in
 * single-level components. Unsuitable or unreadable data gives an empty result, while
 * contradictory sizes throw.
 */
#include "InlineTableData.h"

#include <lumf/MaterialFileError.h>

#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/RepresentationNodes.h>

#include <miravel/utils/Texture.h>

#include <boost/make_shared.hpp>
#include <ov/image/Half.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>

namespace lumf::resource {

namespace {

const std::string dataName = "Data";

[[noreturn]] void throwInvalidSize()
{
    throw lumf::MaterialFileErrorOf<std::runtime_error>("Invalid size parameters");
}

/// The extents of "Data" when it has at least `minimumRank` of them and
/// they account for exactly what it stores.
std::optional<std::vector<std::uint64_t>> readCheckedShape(
    const LumfBaseNode& node, std::size_t minimumRank)
{
    std::vector<std::uint64_t> shape;
    // Absent data or too few extents means the node is simply not of this form, so it is no error.
    if (!node.getDataShape(dataName, shape) || shape.size() < minimumRank)
        return std::nullopt;
    std::uint64_t product = 1;
    // The product is built up one extent at a time so that each step is checked: extents 4, 8 and
    // 3 go through 4 and 32 to 96.
    for (const std::uint64_t extent : shape)
        product = checkedExtentProduct({ product, extent });
    if (product != node.getDataSize(dataName))
        throwInvalidSize();
    return shape;
}

/// A texture resource of colour data as the current files store it.
ResourcePtr makeTableResource(double widthMM, double heightMM)
{
    auto resource = boost::make_shared<Resource>();
    resource->isTexture = true;
    resource->parameterType = RepresentationParameterType(RepresentationParameterTypeBase::Color);
    resource->textureOrigin = ImageOrigin(EImageOriginBase::TOP_LEFT);
    resource->setColorSpec(ColorSpec::sRGB_E());
    resource->widthMM = widthMM;
    resource->heightMM = heightMM;
    return resource;
}

void addSingleLevelComponent(Resource& resource, FloatTexture&& level)
{
    // The level is moved into the list, so the caller's texture must not be used afterwards.
    resource.addComponent(boost::make_shared<LevelList>(LevelList { std::move(level) }), {}, {});
}

bool holdsNonZero(const float* values, std::size_t count)
{
    // NaN compares unequal to 0 and so counts as data.
    return std::any_of(values, values + count, [](float value) { return value != 0.0f; });
}

} // namespace

std::uint64_t checkedExtentProduct(std::initializer_list<std::uint64_t> extents)
{
    std::uint64_t product = 1;
    for (const std::uint64_t extent : extents) {
        // Dividing first tests for overflow without causing it: with a product of 2^40 and an
        // extent of 2^30 the limit is 2^34 - 1, so it throws. A zero extent is let through, which
        // avoids dividing by zero and makes the product 0.
        if (extent != 0 && product > std::numeric_limits<std::uint64_t>::max() / extent)
            throwInvalidSize();
        product *= extent;
    }
    return product;
}

ResourcePtr readInlineTabulatedBrdf(const LumfBaseNode& node)
{
    const auto shape = readCheckedShape(node, 3);
    if (!shape)
        return nullptr;
    const std::uint64_t count = checkedExtentProduct({ (*shape)[0], (*shape)[1], (*shape)[2] });
    // The first extent becomes the width here, unlike the flake data below, where height comes
    // before width.
    FloatTexture table(ov::Image<float>((*shape)[0], (*shape)[1], 1, (*shape)[2]));
    if (count == 0 || !node.readFloatData(dataName, table.getData(), count))
        return nullptr;
    ResourcePtr resource = makeTableResource(0.0, 0.0);
    addSingleLevelComponent(*resource, std::move(table));
    return resource;
}

std::optional<FlakePatches> readInlineFlakePatches(const LumfRepresentationNode& node)
{
    const auto shape = readCheckedShape(node, 5);
    if (!shape)
        return std::nullopt;
    const auto [incidenceCount, flakeCount, height, width, channels]
        = std::tuple((*shape)[0], (*shape)[1], (*shape)[2], (*shape)[3], (*shape)[4]);
    const std::uint64_t patchCount = checkedExtentProduct({ incidenceCount, flakeCount });
    const std::uint64_t patchSize = checkedExtentProduct({ height, width, channels });
    const std::uint64_t total = checkedExtentProduct({ patchCount, patchSize });
    // One zero extent is enough to make the total 0, and the reader stops before any image is
    // built.
    if (total == 0)
        return std::nullopt;
    // Lookup entries are 32-bit component indexes. There are at most as many components as
    // patches, so this bound makes the later cast lossless.
    if (patchCount > std::uint64_t(std::numeric_limits<std::int32_t>::max()))
        throwInvalidSize();

    // The image constructor refuses sizes no image can have before the
    // half copy of the whole dataset is allocated.
    ov::Image<Imath::half> halves(width, height, patchCount, channels);
    // The reader fills 16-bit integers, so the cast of the buffer needs both types to have the
    // same size.
    static_assert(sizeof(Imath::half) == sizeof(std::uint16_t));
    if (!node.readHalfData(dataName, reinterpret_cast<std::uint16_t*>(halves.getData()), total))
        return std::nullopt;

    FlakePatches patches;
    patches.incidenceCount = incidenceCount;
    patches.flakeCount = flakeCount;
    patches.resource = makeTableResource(node.getWidthMM(), node.getHeightMM());
    patches.resource->storagePrecision = 2;
    // Each cell starts as empty; only patches that are kept overwrite their entry.
    patches.lookup.assign(patchCount, -1);

    const Imath::half* source = halves.getData();
    // Patches lie one after another, flake index running fastest: with 3 flakes, cell (1, 2) is
    // patch 1 x 3 + 2 = 5. The source pointer advances in the loop header, so it also moves past
    // patches that are skipped.
    for (std::uint64_t patch = 0; patch < patchCount; ++patch, source += patchSize) {
        FloatTexture image(ov::Image<float>(width, height, 1, channels));
        std::copy(source, source + patchSize, image.getData());
        if (!holdsNonZero(image.getData(), patchSize))
            continue;
        // The index is taken before the component is added, when the current size is exactly the
        // place it will get. If patch 0 is empty and patches 1 and 2 are not, the lookup starts
        // -1, 0, 1.
        patches.lookup[patch] = std::int32_t(patches.resource->components.size());
        addSingleLevelComponent(*patches.resource, std::move(image));
    }
    return patches;
}

} // namespace lumf::resource
