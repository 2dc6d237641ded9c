/*
 * Loads and validates what the CPU and texture decoders of both factorised-BTF kinds have in
 * common. It fills the hemisphere tables, reads the optional synthesis table, and checks that the
 * factor chunks have the sizes the decoders will index with. Decoders run the hemisphere step
 * first, since the chunk checks compare against its view and light counts. The later evaluation
 * and texture code relies on these checks for its array accesses.
 */
#include "FactorizedBtfLoading.h"

#include <lumf/loaders/ChunkLookup.h>
#include <lumf/loaders/HemisphereLerpLUT.h>
#include <lumf/loaders/SynthLUTOperator.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/resource/ColorSpec.h>

#include <miravel/utils/Logger.h>

#include <exception>

namespace MIRAVEL::decode {

namespace {

using Severity = base::logging::Severity;
using Cell = MIRAVEL::utils::ScatteredDataInterpolator::Cell;
using Interpolator = MIRAVEL::utils::ScatteredDataInterpolator;

// The sign is tested before the conversion, as a negative index would become a huge unsigned
// number.
bool indexesOnly(const Cell& cell, std::uint64_t count)
{
    for (const std::int32_t index : cell.indices)
        if (index < 0 || std::uint64_t(index) >= count)
            return false;
    return true;
}

/// Whether every answer the table can give names one of `count` samples;
/// an empty table stands for the first sample.
bool tableIndexesOnly(const Interpolator& table, std::uint64_t count)
{
    if (table.cells.empty())
        return count > 0;
    if (!indexesOnly(table.outsideCell, count))
        return false;
    for (const Cell& cell : table.cells)
        if (!indexesOnly(cell, count))
            return false;
    return true;
}

// A missing, unreadable or negative value becomes 0, which readSynthesisTable refuses, so one test
// there covers these cases.
std::uint64_t readTileCount(const lumf::LumfBaseNode& node, const char* name)
{
    std::int32_t value = 0;
    if (!node.readIntData(name, &value, 1) || value < 0)
        return 0;
    return std::uint64_t(value);
}

// A rank of 0 counts as incomplete, since there would be no component to rebuild a value from.
bool chunksComplete(const std::vector<lumf::PcaFactorMatrices>& chunks)
{
    for (const lumf::PcaFactorMatrices& chunk : chunks)
        if (!chunk.isComplete() || chunk.rank == 0)
            return false;
    return true;
}

} // namespace

bool loadFactorizedHemisphere(lumf::LumfChunkedDataNode& node, const ColorSpecPtr& target,
    const lumf::ImageOrigin& origin, lumf::decoding::HemisphereLerpLUTData& data,
    utils::Logger& log)
{
    // Without factors there is nothing to decode: the tables are not built
    // (nor cached in the file) for it.
    if (!lumf::getChunkLookupOperator(node, false)) {
        MIRAVEL_LOG(log, Severity::error) << L"Incompatible LumfChunkLookupOperatorNode";
        return false;
    }
    try {
        if (!target || !lumf::loadHemisphereLerpLUT(data, node, *target, origin, nullptr))
            return false;
    } catch (const std::exception& error) {
        // Tables that cannot be built (too few or degenerate directions, or
        // mistyped angle columns) make the representation unreadable.
        MIRAVEL_LOG(log, Severity::error)
            << L"Cannot build the hemisphere tables: " << error.what();
        return false;
    }
    // Cells are used as row numbers during evaluation, so an index beyond the counts would read
    // outside the factor matrices.
    if (!tableIndexesOnly(data.viewInterpolator, data.numViews)
        || !tableIndexesOnly(data.lightInterpolator, data.numLights)) {
        MIRAVEL_LOG(log, Severity::error)
            << L"Corrupt Lumf structure: hemisphere table indexes no measured direction";
        return false;
    }
    return true;
}

bool readSynthesisTable(lumf::LumfChunkedDataNode& node, std::uint64_t width, std::uint64_t height,
    SynthesisTable& table, utils::Logger& log)
{
    // Clearing first leaves the caller with an empty table both when the node has none and when it
    // is refused, never with that of an earlier load.
    table = SynthesisTable();
    const lumf::LumfResourceLookupOperatorNode* op = lumf::getSynthLUTOperator(node, false);
    const lumf::LumfDataNode* data = op ? lumf::findDataResourceAt(*op, 0) : nullptr;
    // No operator or no data is a normal case and counts as success; the material's texels are
    // then used directly.
    if (!data)
        return true;
    std::uint64_t extents[2] = {};
    // The rank is checked first because `extents` has room for two dimensions.
    if (data->getDataRank("Data") != 2 || !data->getDataDimensions("Data", 2, extents)) {
        MIRAVEL_LOG(log, Severity::error)
            << L"Corrupt Lumf structure: expected 2D dataset 'SynthLUT'";
        return false;
    }
    SynthesisTable read;
    read.width = extents[0];
    read.height = extents[1];
    read.entries.assign(extents[0] * extents[1], 0);
    // When the entries cannot be read they are all set to 0 again, so each material tile falls
    // back to atlas tile 0.
    if (!data->readIntData("Data", read.entries.data(), read.entries.size()))
        read.entries.assign(read.entries.size(), 0);
    read.numTilesX = readTileCount(node, "NumTilesX");
    read.numTilesY = readTileCount(node, "NumTilesY");
    read.tileWidthPixel = readTileCount(node, "TileWidthPixel");
    read.tileHeightPixel = readTileCount(node, "TileHeightPixel");

    // Tile sizes of 0 would divide by zero, and entries beyond the atlas or
    // a table short of the material's tiles would read past the texels.
    bool valid = read.numTilesX > 0 && read.numTilesY > 0 && read.tileWidthPixel > 0
        && read.tileHeightPixel > 0 && !read.entries.empty();
    if (valid) {
        // Rounds up, so a partly filled last tile counts too: 100 texels at a tile width of 32
        // give 131 / 32 = 4 tiles, and a table 3 wide is refused. The divisions wait until the
        // tile sizes are known to be positive.
        const std::uint64_t across = (width + read.tileWidthPixel - 1) / read.tileWidthPixel;
        const std::uint64_t down = (height + read.tileHeightPixel - 1) / read.tileHeightPixel;
        valid = read.width >= across && read.height >= down;
        for (const std::int32_t entry : read.entries)
            valid = valid && entry >= 0 && std::uint64_t(entry) < read.numTilesX * read.numTilesY;
    }
    if (!valid) {
        MIRAVEL_LOG(log, Severity::error)
            << L"Corrupt Lumf structure: synthesis table does not fit its tiles";
        return false;
    }
    // The result is handed over only once it has passed the checks, so a refusal above leaves
    // `table` empty.
    table = std::move(read);
    return true;
}

bool dfmfChunksFit(const std::vector<lumf::PcaFactorMatrices>& chunks,
    const lumf::decoding::HemisphereLerpLUTData& data, std::uint64_t texels, utils::Logger& log)
{
    bool fits = chunks.size() == 3 && chunksComplete(chunks) && texels > 0;
    // U holds one row per view-light pair, so 10 views and 20 lights need 200 rows. Chroma planes
    // need a rank of 4 because the texture code copies whole groups of four components and skips
    // an incomplete one. Luminance may have a lower rank.
    for (std::size_t p = 0; fits && p < chunks.size(); ++p)
        fits = chunks[p].rowsU == data.numViews * data.numLights && chunks[p].rowsSxV == texels
            && (p == 0 || chunks[p].rank >= 4);
    if (!fits) {
        MIRAVEL_LOG(log, Severity::error)
            << L"Corrupt Lumf structure: Dfmf chunks do not fit views x lights and texels";
    }
    return fits;
}

bool dpvfChunksFit(const std::vector<lumf::PcaFactorMatrices>& chunks,
    const lumf::decoding::HemisphereLerpLUTData& data, std::uint64_t texels, utils::Logger& log)
{
    // The chunks come as three planes per view, plane p of view v at 3 v + p. As a view has chunks
    // of its own, their U matrix has a row for each light only.
    bool fits = texels > 0 && chunks.size() == 3 * data.numViews && chunksComplete(chunks);
    for (const lumf::PcaFactorMatrices& chunk : chunks)
        fits = fits && chunk.rowsU == data.numLights && chunk.rowsSxV == texels;
    if (!fits) {
        MIRAVEL_LOG(log, Severity::error)
            << L"Corrupt Lumf structure: Dpvf chunks do not fit lights and texels";
    }
    return fits;
}

} // namespace MIRAVEL::decode
