#include <miravel/decode/FactorizedBtfDecoders.h>

#include <lumf/loaders/ChunkLookup.h>
#include <lumf/loaders/HemisphereLerpLUT.h>
#include <lumf/loaders/SynthLUTOperator.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/resource/ColorSpec.h>

#include <miravel/utils/Logger.h>

#include <cmath>
#include <exception>
#include <string>

namespace MIRAVEL::decode {

namespace {

using Severity = base::logging::Severity;
using Cell = MIRAVEL::utils::ScatteredDataInterpolator::Cell;
using Interpolator = MIRAVEL::utils::ScatteredDataInterpolator;

/// What an empty table stands for: the only sample.
const Cell kSingleSample = { { 0, 0, 0 }, { 1.0f, 0.0f, 0.0f } };

const Cell& cellOf(const Interpolator& table, const float* direction)
{
    if (table.cells.empty())
        return kSingleSample;
    const float scale = 0.5f / (1.0f + direction[2]);
    return table.cellAt(direction[0] * scale + 0.5f, direction[1] * scale + 0.5f);
}

bool indexesOnly(const Cell& cell, std::uint64_t count)
{
    for (const std::int32_t index : cell.indices)
        if (index < 0 || std::uint64_t(index) >= count)
            return false;
    return true;
}

/// Whether every answer the table can give names one of `count` samples.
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

std::uint64_t readTileCount(const lumf::LumfBaseNode& node, const char* name)
{
    std::int32_t value = 0;
    if (!node.readIntData(name, &value, 1) || value < 0)
        return 0;
    return std::uint64_t(value);
}

} // namespace

void nearestTexel(const float* uv, std::int64_t width, std::int64_t height, bool flipV,
    std::uint64_t& x, std::uint64_t& y)
{
    const float u = uv[0];
    const float v = flipV ? -uv[1] : uv[1];
    x = std::uint64_t((u - std::floor(u)) * float(width) + 0.5f) % std::uint64_t(width);
    y = std::uint64_t((v - std::floor(v)) * float(height) + 0.5f) % std::uint64_t(height);
}

void SynthesisTable::atlasTexel(
    std::uint64_t x, std::uint64_t y, std::uint64_t& ax, std::uint64_t& ay) const
{
    const auto tile = std::uint64_t(entries[(y / tileHeightPixel) * width + x / tileWidthPixel]);
    ax = x % tileWidthPixel + tileWidthPixel * (tile % numTilesX);
    ay = y % tileHeightPixel + tileHeightPixel * (tile / numTilesX);
}

bool FactorizedBtfCPU::loadCommon(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener* progress,
    bool perView)
{
    const std::string& key = perView ? dpvfTypeKey() : dfmfTypeKey();
    auto* chunked = dynamic_cast<lumf::LumfChunkedDataNode*>(node);
    if (!chunked || !supportsRepresentationNode(node)) {
        MIRAVEL_LOG(logger(), Severity::error)
            << L"Corrupt Lumf structure: expected TypeKey " << key.c_str() << L" not found";
        return false;
    }
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Loading data for Lumf representation " << node->getName().c_str() << L": "
        << lumf::getRepresentationClass(*node, true).wstring() << L" (" << key.c_str() << L")";
    if (!CPUDecoder::createFromRepresentationNode(node, targetSpec, origin, progress))
        return false;
    // Without factors there is nothing to decode: the tables are not built
    // (nor cached in the file) for it.
    if (!lumf::getChunkLookupOperator(*chunked, false)) {
        MIRAVEL_LOG(logger(), Severity::error) << L"Incompatible LumfChunkLookupOperatorNode";
        return false;
    }
    try {
        if (!targetSpec
            || !lumf::loadHemisphereLerpLUT(*this, *chunked, *targetSpec, origin, nullptr))
            return false;
    } catch (const std::exception& error) {
        // Tables that cannot be built (too few or degenerate directions, or
        // mistyped angle columns) make the representation unreadable.
        MIRAVEL_LOG(logger(), Severity::error)
            << L"Cannot build the hemisphere tables: " << error.what();
        return false;
    }
    // Cells are used as stored, even at weight 0: each must name a
    // measured direction.
    if (!tableIndexesOnly(viewInterpolator, numViews)
        || !tableIndexesOnly(lightInterpolator, numLights)) {
        MIRAVEL_LOG(logger(), Severity::error)
            << L"Corrupt Lumf structure: hemisphere table indexes no measured direction";
        return false;
    }
    const bool read = perView ? lumf::readPerViewFactors(numViews, *chunked, chunks)
                              : lumf::readFullMatrixFactors(*chunked, chunks);
    if (!read)
        return false;
    for (const lumf::PcaFactorMatrices& chunk : chunks)
        if (!chunk.isComplete() || chunk.rank == 0) {
            MIRAVEL_LOG(logger(), Severity::error)
                << L"Corrupt Lumf structure: incomplete factor matrices";
            return false;
        }
    return true;
}

void FactorizedBtfCPU::interpolate(
    float* values, const float* light, const float* view, const float* uv) const
{
    const float straightUp[3] = { 0.0f, 0.0f, 1.0f };
    const Cell& viewCell = cellOf(viewInterpolator, view ? view : straightUp);
    const Cell& lightCell = cellOf(lightInterpolator, light ? light : straightUp);
    const std::uint64_t texel = texelRow(uv);
    const bool sqrtY = colorEncodingVariant.isSet();
    float yuv[3] = { 0.0f, 0.0f, 0.0f };
    for (int i = 0; i < 3; ++i) {
        const auto viewIndex = std::uint64_t(viewCell.indices[i]);
        float sum[3] = { 0.0f, 0.0f, 0.0f };
        for (int j = 0; j < 3; ++j) {
            const std::uint64_t row = angularRow(viewIndex, std::uint64_t(lightCell.indices[j]));
            float plane[3];
            for (int p = 0; p < 3; ++p) {
                const lumf::PcaFactorMatrices& chunk = planeChunk(viewIndex, p);
                plane[p] = chunk.reconstruct(row, texel, planeComponents(chunk, p));
            }
            if (sqrtY) {
                plane[0] *= plane[0];
                plane[1] *= plane[0];
                plane[2] *= plane[0];
            }
            for (int p = 0; p < 3; ++p)
                sum[p] += lightCell.weights[j] * plane[p];
        }
        for (int p = 0; p < 3; ++p)
            yuv[p] += viewCell.weights[i] * sum[p];
    }
    for (int c = 0; c < 3; ++c)
        values[c] = yuv[0] * colorMatrix(0, std::size_t(c))
            + yuv[1] * colorMatrix(1, std::size_t(c)) + yuv[2] * colorMatrix(2, std::size_t(c));
}

bool FactorizedBtfCPU::evaluateAtMeasurementGeometry(
    float* values, float* alpha, const NamedParameters& parameters) const
{
    const int camera = getNamedIntParameter(parameters, "CameraID");
    const int lamp = getNamedIntParameter(parameters, "LampID");
    if (camera < 1 || std::uint64_t(camera) > numViews || lamp < 1
        || std::uint64_t(lamp) > numLights)
        return false;
    const auto view = std::uint64_t(camera - 1);
    const std::uint64_t row = angularRow(view, std::uint64_t(lamp - 1));
    for (int p = 0; p < 3; ++p) {
        const lumf::PcaFactorMatrices& chunk = planeChunk(view, p);
        const std::uint64_t components = planeComponents(chunk, p);
        for (std::uint64_t s = 0; s < chunk.rowsSxV; ++s)
            values[s * 3 + std::uint64_t(p)] = chunk.reconstruct(row, s, components);
    }
    if (alpha)
        fillFloats(alpha, planeChunk(view, 0).rowsSxV, 1.0f);
    return true;
}

// --- Dfmf ----------------------------------------------------------------------

bool DfmfCPU::supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const
{
    return dynamic_cast<const lumf::LumfDfmfNode*>(node) != nullptr;
}

bool DfmfCPU::createFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    if (!loadCommon(node, targetSpec, origin, progress, false))
        return false;
    spatialWidth = std::uint64_t(getWidthPixel());
    spatialHeight = std::uint64_t(getHeightPixel());
    if (!readSynthesisTable(*node))
        return false;
    bool fits = chunks.size() == 3;
    for (std::size_t p = 0; fits && p < chunks.size(); ++p)
        fits = chunks[p].rowsU == numViews * numLights
            && chunks[p].rowsSxV == spatialWidth * spatialHeight && (p == 0 || chunks[p].rank >= 4);
    if (!fits) {
        MIRAVEL_LOG(logger(), Severity::error)
            << L"Corrupt Lumf structure: Dfmf chunks do not fit views x lights and texels";
        return false;
    }
    return spatialWidth > 0 && spatialHeight > 0;
}

bool DfmfCPU::readSynthesisTable(lumf::LumfRepresentationNode& node)
{
    synthLUT = SynthesisTable();
    const lumf::LumfResourceLookupOperatorNode* op = lumf::getSynthLUTOperator(node, false);
    const lumf::LumfDataNode* data = op ? lumf::findDataResourceAt(*op, 0) : nullptr;
    if (!data)
        return true;
    std::uint64_t extents[2] = {};
    if (data->getDataRank("Data") != 2 || !data->getDataDimensions("Data", 2, extents)) {
        MIRAVEL_LOG(logger(), Severity::error)
            << L"Corrupt Lumf structure: expected 2D dataset 'SynthLUT'";
        return false;
    }
    SynthesisTable table;
    table.width = extents[0];
    table.height = extents[1];
    table.entries.assign(extents[0] * extents[1], 0);
    if (!data->readIntData("Data", table.entries.data(), table.entries.size()))
        table.entries.assign(table.entries.size(), 0);
    table.numTilesX = readTileCount(node, "NumTilesX");
    table.numTilesY = readTileCount(node, "NumTilesY");
    table.tileWidthPixel = readTileCount(node, "TileWidthPixel");
    table.tileHeightPixel = readTileCount(node, "TileHeightPixel");

    // Tile sizes of 0 would divide by zero, and entries beyond the atlas or
    // a table short of the material's tiles would read past the texels.
    bool valid = table.numTilesX > 0 && table.numTilesY > 0 && table.tileWidthPixel > 0
        && table.tileHeightPixel > 0 && !table.entries.empty();
    if (valid) {
        const std::uint64_t tilesAcross
            = (spatialWidth + table.tileWidthPixel - 1) / table.tileWidthPixel;
        const std::uint64_t tilesDown
            = (spatialHeight + table.tileHeightPixel - 1) / table.tileHeightPixel;
        valid = table.width >= tilesAcross && table.height >= tilesDown;
        for (const std::int32_t entry : table.entries)
            valid = valid && entry >= 0 && std::uint64_t(entry) < table.numTilesX * table.numTilesY;
    }
    if (!valid) {
        MIRAVEL_LOG(logger(), Severity::error)
            << L"Corrupt Lumf structure: synthesis table does not fit its tiles";
        return false;
    }
    spatialWidth = table.tileWidthPixel * table.numTilesX;
    spatialHeight = table.tileHeightPixel * table.numTilesY;
    synthLUT = std::move(table);
    return true;
}

std::uint64_t DfmfCPU::texelRow(const float* uv) const
{
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    nearestTexel(uv, getWidthPixel(), getHeightPixel(), flipVertically, x, y);
    if (!synthLUT.empty())
        synthLUT.atlasTexel(x, y, x, y);
    return y * spatialWidth + x;
}

void DfmfCPU::evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
    const float* uv, const float*) const
{
    if (alpha)
        *alpha = 1.0f;
    interpolate(values, light, view, uv);
}

// --- Dpvf ----------------------------------------------------------------------

bool DpvfCPU::supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const
{
    return dynamic_cast<const lumf::LumfDpvfNode*>(node) != nullptr;
}

bool DpvfCPU::createFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    if (!loadCommon(node, targetSpec, origin, progress, true))
        return false;
    const auto texels = std::uint64_t(getWidthPixel() * getHeightPixel());
    bool fits = texels > 0 && chunks.size() == 3 * numViews;
    for (const lumf::PcaFactorMatrices& chunk : chunks)
        fits = fits && chunk.rowsU == numLights && chunk.rowsSxV == texels;
    if (!fits) {
        MIRAVEL_LOG(logger(), Severity::error)
            << L"Corrupt Lumf structure: Dpvf chunks do not fit lights and texels";
    }
    return fits;
}

std::uint64_t DpvfCPU::texelRow(const float* uv) const
{
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    nearestTexel(uv, getWidthPixel(), getHeightPixel(), flipVertically, x, y);
    return y * std::uint64_t(getWidthPixel()) + x;
}

void DpvfCPU::evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
    const float* uv, const float*) const
{
    if (alpha)
        *alpha = 1.0f;
    interpolate(values, light, view, uv);
}

} // namespace MIRAVEL::decode
