/*
 * Holds a flake BTF as one PatchStack of half-float layers per thetaI row, together with its angle
 * counts, patch size, origin and colour spec. readFromItem fills it from an item, where a lookup
 * table says which resource component becomes which layer of which row. Sizes are checked against
 * the shared limits before the stacks are resized, and fixUpCounts runs last to raise angle counts
 * that are too small. lookupFlakeBtf relies on these counts and reads the halves back through
 * widenHalfValues.
 */
#include "Cpa2Support.h"

#include <miravel/cpa2/FlakeBtf.h>

#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/Resource.h>
#include <miravel/utils/Logger.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace MIRAVEL::cpa2 {

using detail::checkedProduct;
using detail::fail;
using detail::maxTableExtent;
using detail::maxTableValues;
using detail::missingPatchData;
using detail::unexpectedDimensions;

namespace {

/// The key of the flakes resource of a flakes item.
constexpr int flakesResourceKey = 22;

// Missing and negative counts both become 0; a plain cast would turn -1 into a huge unsigned
// number.
std::uint64_t readCountParameter(
    const lumf::resource::LumfRepresentationItem& item, const std::string& name)
{
    const std::int32_t value = item.getIntParameter(name, 0);
    return value < 0 ? 0 : std::uint64_t(value);
}

bool isThetaFi(const std::wstring& typeName)
{
    std::wstring upper = typeName;
    std::transform(upper.begin(), upper.end(), upper.begin(),
        [](wchar_t c) { return wchar_t(std::towupper(std::wint_t(c))); });
    return upper == L"THETAFI";
}

} // namespace

// clear() leaves colorSpec alone, so the constructor has to give it its first value.
FlakeBtf::FlakeBtf()
    : colorSpec(lumf::resource::ColorSpec::sRGB_E())
{
    clear();
}

void FlakeBtf::clear()
{
    numThetaF = numThetaI = maxThetaF = maxThetaI = 0;
    widthMM = heightMM = 0.0f;
    patches.clear();
    textureOrigin = lumf::ImageOrigin(EImageOriginBase::TOP_LEFT);
}

// Leaves one texel in one layer and sets the four counts to 1, so that a lookup still finds
// `channels` channels.
void FlakeBtf::makeEmpty(std::size_t channels)
{
    patches.assign(1, PatchStack(1, 1, 1, channels));
    numThetaF = numThetaI = maxThetaF = maxThetaI = 1;
    widthMM = heightMM = 1.0f;
}

// A count below its stored maximum is replaced by twice that maximum: maxThetaF 12 with numThetaF
// 0 gives 24, while numThetaF 30 stays 30.
void FlakeBtf::fixUpCounts()
{
    if (numThetaF < maxThetaF)
        numThetaF = 2 * maxThetaF;
    if (numThetaI < maxThetaI)
        numThetaI = 2 * maxThetaI;
}

void FlakeBtf::readFromItem(const lumf::resource::LumfRepresentationItem* item)
{
    clear();
    // A null item leaves the object cleared.
    if (!item)
        return;
    if (!isThetaFi(item->getStringParameter("Type")))
        fail("Only ThetaFI type supported");
    numThetaF = readCountParameter(*item, "NumThetaF");
    numThetaI = readCountParameter(*item, "NumThetaI");
    maxThetaF = readCountParameter(*item, "MaxThetaF");
    maxThetaI = readCountParameter(*item, "MaxThetaI");

    const lumf::resource::LumfResourceItem* resourceItem
        = item->findResource(flakesResourceKey, false);
    const lumf::resource::ResourcePtr resource
        = resourceItem ? resourceItem->computeResource() : nullptr;
    if (!resource || resource->components.empty() || !resource->components.front()
        || resource->components.front()->empty())
        fail("Flakes not found!");
    MIRAVEL_LOG(utils::getGlobalLogger(), ::base::logging::Severity::info) << L"read flake BTF...";
    widthMM = float(resource->widthMM);
    heightMM = float(resource->heightMM);
    textureOrigin = resource->textureOrigin;
    colorSpec = resource->getColorSpec();

    const lumf::resource::PixelSize size = resource->getMaxPixelSize(0);
    const std::uint64_t width = size.width;
    const std::uint64_t height = size.height;
    const std::uint64_t channels = resource->components.front()->front().getChannels();
    std::uint64_t patchSize = 0;
    std::uint64_t entryCount = 0;
    // Bounded here so that row * maxThetaF cannot overflow and the row pointers stay inside a
    // table of at least entryCount entries.
    if (maxThetaI > maxTableExtent || maxThetaF > maxTableExtent
        || !checkedProduct({ width, height, channels }, maxTableValues, patchSize)
        || !checkedProduct({ maxThetaI, maxThetaF }, maxTableValues, entryCount))
        fail(unexpectedDimensions);
    const std::vector<std::int32_t> table = item->getIntVectorParameter("PatchesLookupTable", {});
    if (table.size() < entryCount)
        fail(missingPatchData);

    std::uint64_t valuesSoFar = 0;
    patches.resize(maxThetaI);
    for (std::uint64_t row = 0; row < maxThetaI; ++row) {
        const std::int32_t* entries = table.data() + row * maxThetaF;
        std::uint64_t depth = 0;
        // The first negative entry ends a row: with maxThetaF 4, the entries 7, 8, -1, 9 give
        // depth 2 and the 9 is not used.
        while (depth < maxThetaF && entries[depth] >= 0)
            ++depth;
        std::uint64_t rowValues = 0;
        // The limit holds for all rows together. The subtraction cannot wrap, because valuesSoFar
        // has not passed the limit.
        if (!checkedProduct({ depth, patchSize }, maxTableValues, rowValues)
            || rowValues > maxTableValues - valuesSoFar)
            fail(unexpectedDimensions);
        valuesSoFar += rowValues;
        PatchStack& stack = patches[row];
        stack.resize(ov::ImageDimensions { width, height, depth, channels });
        for (std::uint64_t k = 0; k < depth; ++k) {
            const auto component = std::size_t(entries[k]);
            if (component >= resource->components.size() || !resource->components[component]
                || resource->components[component]->empty())
                fail(missingPatchData);
            const lumf::resource::FloatTexture& level = resource->components[component]->front();
            // A component of another size fills what it has; the rest stays 0.
            const std::uint64_t count = std::min(patchSize, level.getElementCount());
            // Layer k starts at k * patchSize, and the copy narrows the floats to half.
            std::copy_n(level.getData(), count, stack.getData() + k * patchSize);
        }
    }
    fixUpCounts();
}

float* widenHalfValues(const Imath::half* values, std::size_t n, float* out)
{
    return std::copy_n(values, n, out);
}

} // namespace MIRAVEL::cpa2
