/*
 * Fills a FlakeBtf record from a flakes BTF node, whose patches may be stored in two ways.
 * readFromNode checks the tabulation type and, when the node has a data lookup, gathers separately
 * stored patches through an integer table; otherwise readFromDataset cuts one five-dimensional
 * dataset into rows. Both ways give one PatchStack per table row, with the row's patches as
 * consecutive layers, and fixUpCounts runs last because it compares the angle counts with the
 * table extents. Sizes are checked before memory is allocated from them, and bad input ends in
 * fail.
 */
#include "Cpa2Support.h"

#include <miravel/cpa2/FlakeBtf.h>

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorEditing.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourcePaths.h>
#include <lumf/resource/ModelAttributeReaders.h>
#include <miravel/utils/Logger.h>
#include <miravel/utils/Progress.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace MIRAVEL::cpa2 {

using detail::checkedProduct;
using detail::fail;
using detail::maxTableExtent;
using detail::maxTableValues;
using detail::missingPatchData;
using detail::unexpectedDimensions;

namespace {

// halfBits hands half storage to readers that fill 16-bit integers, so both types must have the
// same size.
static_assert(sizeof(Imath::half) == sizeof(std::uint16_t));

/// A count dataset of one 32-bit integer; 0 when it cannot be read, and for a
/// negative value, which no count can have.
std::uint64_t readCount(const lumf::LumfBaseNode& node, const std::string& name)
{
    std::int32_t value = 0;
    // A missing dataset thus gives the same 0 as a stored -3, and fixUpCounts can then replace it
    // by a value derived from the table.
    if (!node.readIntData(name, &value, 1) || value < 0)
        return 0;
    return std::uint64_t(value);
}

void requireThetaFi(const std::wstring& typeName)
{
    std::wstring upper = typeName;
    std::transform(upper.begin(), upper.end(), upper.begin(),
        [](wchar_t c) { return wchar_t(std::towupper(std::wint_t(c))); });
    if (upper != L"THETAFI")
        fail("Only ThetaFI type supported");
}

/// Entries of a table row before its first negative one.
std::uint64_t leadingPatchCount(const std::int32_t* row, std::uint64_t columns)
{
    // For the row 3, 5, -1, 2 this gives 2: the entry after the -1 is not used.
    std::uint64_t count = 0;
    while (count < columns && row[count] >= 0)
        ++count;
    return count;
}

std::uint16_t* halfBits(PatchStack& stack)
{
    return reinterpret_cast<std::uint16_t*>(stack.getData());
}

void logReading()
{
    MIRAVEL_LOG(utils::getGlobalLogger(), ::base::logging::Severity::info) << L"read flake BTF...";
}

} // namespace

void FlakeBtf::readFromNode(lumf::LumfFlakesBtfNode* node, utils::ProgressListener* progress)
{
    // Clearing comes before the null check, so a null node leaves a cleared record and nothing
    // from an earlier read survives.
    clear();
    if (!node)
        return;
    requireThetaFi(lumf::resource::readTabulationTypeDataset(*node).wstring());
    numThetaF = readCount(*node, "NumThetaF");
    numThetaI = readCount(*node, "NumThetaI");

    lumf::LumfResourceLookupOperatorNode* lookup = lumf::getFlakeDataLookupNode(*node, false);
    if (!lookup) {
        readFromDataset(*node, progress);
        fixUpCounts();
        return;
    }

    // The patch at location 0 fixes the size, origin and colour spec for the whole record, even
    // when the table does not name it.
    const lumf::LumfDataNode* first = lumf::findDataResourceAt(*lookup, 0);
    if (!first)
        fail("Patch not found!");
    logReading();
    widthMM = first->getWidthMM(0.0f, false);
    heightMM = first->getHeightMM(0.0f, false);
    std::uint64_t shape[3] = { 0, 0, 0 };
    std::uint64_t patchSize = 0;
    if (!first->getDataDimensions("Data", 3, shape)
        || !checkedProduct({ shape[0], shape[1], shape[2] }, maxTableValues, patchSize))
        fail(unexpectedDimensions);
    const auto [height, width, channels] = std::tuple(shape[0], shape[1], shape[2]);
    textureOrigin = first->getTextureOrigin(lumf::ImageOrigin(EImageOriginBase::TOP_LEFT), false);
    colorSpec = lumf::resource::ColorSpec::fromNode(lumf::getColorSpecNode(*first, false), false);

    const std::string tableName = "PatchesLookupTable";
    std::uint64_t extents[2] = { 0, 0 };
    std::uint64_t entryCount = 0;
    // Each extent is capped on its own as well, since a zero in one axis makes the product 0
    // whatever the other is.
    if (!node->getDataDimensions(tableName, 2, extents) || extents[0] > maxTableExtent
        || extents[1] > maxTableExtent
        || !checkedProduct({ extents[0], extents[1] }, maxTableValues, entryCount))
        fail(unexpectedDimensions);
    const auto [rows, columns] = std::pair(extents[0], extents[1]);
    maxThetaI = rows;
    maxThetaF = columns;
    std::vector<std::int32_t> table(entryCount);
    if (entryCount != 0 && !node->readIntData(tableName, table.data(), entryCount))
        fail(missingPatchData);

    const std::size_t locationCount = lumf::getNumResourceLocations(*lookup);
    std::uint64_t valuesSoFar = 0;
    patches.resize(rows);
    for (std::uint64_t row = 0; row < rows; ++row) {
        const std::int32_t* entries = table.data() + row * columns;
        const std::uint64_t depth = leadingPatchCount(entries, columns);
        // Entries may repeat a patch, so a small table can still ask for a lot of texels. The
        // subtraction compares with what is left of the limit and cannot wrap, since valuesSoFar
        // never exceeds maxTableValues.
        std::uint64_t rowValues = 0;
        if (!checkedProduct({ depth, patchSize }, maxTableValues, rowValues)
            || rowValues > maxTableValues - valuesSoFar)
            fail(unexpectedDimensions);
        valuesSoFar += rowValues;
        PatchStack& stack = patches[row];
        stack.resize(ov::ImageDimensions { width, height, depth, channels });
        for (std::uint64_t k = 0; k < depth; ++k) {
            // An entry past the locations would name no resource at all.
            const auto index = std::size_t(entries[k]);
            const std::string location
                = index < locationCount ? lumf::getResourceLocation(*lookup, index) : std::string();
            const lumf::LumfDataNode* data
                = location.empty() ? nullptr : lumf::findDataResource(*lookup, location);
            // Layer k starts k * patchSize values into the stack. The read asks for the size taken
            // from the first patch, so each layer fills exactly its own share of the stack.
            if (!data || !data->readHalfData("Data", halfBits(stack) + k * patchSize, patchSize))
                fail(missingPatchData);
        }
        if (progress)
            progress->setProgress(double(std::min(rows, row + 1)) / double(rows));
    }
    fixUpCounts();
}

void FlakeBtf::readFromDataset(lumf::LumfFlakesBtfNode& node, utils::ProgressListener* progress)
{
    std::vector<std::uint64_t> shape;
    if (!node.getDataShape("Data", shape) || shape.size() != 5)
        fail(unexpectedDimensions);
    numThetaF = readCount(node, "NumThetaF");
    numThetaI = readCount(node, "NumThetaI");
    logReading();
    const auto [rows, columns, height, width, channels]
        = std::tuple(shape[0], shape[1], shape[2], shape[3], shape[4]);
    std::uint64_t patchSize = 0;
    std::uint64_t total = 0;
    // With rows and columns capped, rows * columns below stays bounded even when an empty patch
    // axis makes total 0.
    if (rows > maxTableExtent || columns > maxTableExtent
        || !checkedProduct({ height, width, channels }, maxTableValues, patchSize)
        || !checkedProduct({ rows, columns, patchSize }, maxTableValues, total))
        fail(unexpectedDimensions);
    maxThetaI = rows;
    maxThetaF = columns;

    // The patches are first read as the layers of one stack: row r, column c is layer r * columns
    // + c, the order in which the dataset stores them.
    PatchStack all(width, height, rows * columns, channels);
    // The stored 16-bit values are half bit patterns; a dataset typed half
    // holds them as such, while the integer read would convert each number.
    constexpr int halfKind = 6;
    const bool typedHalf = node.getDataKind("Data", true) == halfKind;
    const bool read = total == 0
        || (typedHalf ? node.readHalfData("Data", halfBits(all), total)
                      : node.readUInt16Data("Data", halfBits(all), total));
    if (!read)
        fail(unexpectedDimensions);

    patches.assign(rows, PatchStack());
    for (std::uint64_t row = 0; row < rows; ++row) {
        const Imath::half* rowStart = all.getData() + row * columns * patchSize;
        // depth counts the patches before the first all-zero one, which ends the row as a negative
        // entry does in the table; with data, data, black, data it stops at 2. A patch without
        // values also ends the row.
        std::uint64_t depth = 0;
        // NaN compares unequal to 0 and so counts as data.
        while (depth < columns
            && std::any_of(rowStart + depth * patchSize, rowStart + (depth + 1) * patchSize,
                [](Imath::half value) { return float(value) != 0.0f; }))
            ++depth;
        PatchStack& stack = patches[row];
        stack.resize(ov::ImageDimensions { width, height, depth, channels });
        std::copy(rowStart, rowStart + depth * patchSize, stack.getData());
        if (progress)
            progress->setProgress(double(row + 1) / double(rows));
    }
    // Here the physical size comes from the node itself, not from a first patch.
    widthMM = node.getWidthMM();
    heightMM = node.getHeightMM();
}

} // namespace MIRAVEL::cpa2
