/*
 * Evaluates factorised BTF data on the CPU. Loading checks the node kind, runs the base load,
 * fills the hemisphere tables and reads the factor chunks, after which each kind verifies that the
 * chunks match its view, light and texel counts. Evaluation blends three measured views and three
 * measured lights: it rebuilds a luminance-chroma triple per pair from the factors and converts
 * the blend with the colour matrix. Indices are not checked again while evaluating, so a decoder
 * whose load failed must not be evaluated.
 */
#include "FactorizedBtfLoading.h"

#include <lumf/loaders/PcaFactorMatrices.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>

#include <miravel/utils/Logger.h>

#include <cmath>
#include <string>

namespace MIRAVEL::decode {

namespace {

using Severity = base::logging::Severity;
using Cell = MIRAVEL::utils::ScatteredDataInterpolator::Cell;
using Interpolator = MIRAVEL::utils::ScatteredDataInterpolator;

// Maps a unit direction to table coordinates in the unit square: straight up gives (0.5, 0.5), and
// (1, 0, 0) on the horizon gives (1, 0.5). The z component must be above -1, as 1 + z is the
// divisor.
const Cell& cellOf(const Interpolator& table, const float* direction)
{
    if (table.cells.empty())
        return kSingleSample;
    const float scale = 0.5f / (1.0f + direction[2]);
    return table.cellAt(direction[0] * scale + 0.5f, direction[1] * scale + 0.5f);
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

// Sends a material texel to its texel in the tile atlas. With 8 x 8 tiles and 4 tiles across the
// atlas, texel (19, 5) lies in material tile (2, 0); if its entry is 6, the atlas tile is column
// 2, row 1 and the result is (19, 13). The inputs are copies, so the outputs may be the caller's
// same variables.
void SynthesisTable::atlasTexel(
    std::uint64_t x, std::uint64_t y, std::uint64_t& ax, std::uint64_t& ay) const
{
    const auto tile = std::uint64_t(entries[(y / tileHeightPixel) * width + x / tileWidthPixel]);
    ax = x % tileWidthPixel + tileWidthPixel * (tile % numTilesX);
    ay = y % tileHeightPixel + tileHeightPixel * (tile / numTilesX);
}

// The `perView` flag must match the derived class: it picks the chunk reader and the logged key,
// while the node type is tested by the class's own supportsRepresentationNode.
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
    // The decoder is itself the hemisphere data being filled. This has to precede the factors,
    // because readPerViewFactors needs `numViews`.
    if (!loadFactorizedHemisphere(*chunked, targetSpec, origin, *this, logger()))
        return false;
    return perView ? lumf::readPerViewFactors(numViews, *chunked, chunks)
                   : lumf::readFullMatrixFactors(*chunked, chunks);
}

void FactorizedBtfCPU::interpolate(
    float* values, const float* light, const float* view, const float* uv) const
{
    const float straightUp[3] = { 0.0f, 0.0f, 1.0f };
    // A null view or light direction means straight up, the surface normal.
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
                // With this encoding set, luminance is stored as its square root and chroma
                // relative to luminance. The order matters, as chroma needs the squared value:
                // (0.5, 0.4, 0.2) becomes (0.25, 0.1, 0.05). It is undone per sample, before
                // blending, because squaring a blend gives another result.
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
    // The blended triple is multiplied as a row vector, so matrix row k holds what plane k adds to
    // the three output channels.
    for (int c = 0; c < 3; ++c)
        values[c] = yuv[0] * colorMatrix(0, std::size_t(c))
            + yuv[1] * colorMatrix(1, std::size_t(c)) + yuv[2] * colorMatrix(2, std::size_t(c));
}

// Writes a whole image for one measured pair, without interpolation. `values` must hold three
// floats and `alpha`, when given, one float per texel row of the chunk. With a synthesis table
// these are the atlas texels, not the material's.
bool FactorizedBtfCPU::evaluateAtMeasurementGeometry(
    float* values, float* alpha, const NamedParameters& parameters) const
{
    const int camera = getNamedIntParameter(parameters, "CameraID");
    const int lamp = getNamedIntParameter(parameters, "LampID");
    // The IDs count from 1, so CameraID 2 and LampID 3 mean view 1 and light 2. Testing for values
    // below 1 first keeps negative numbers away from the unsigned conversion.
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
    auto& chunked = static_cast<lumf::LumfChunkedDataNode&>(*node);
    if (!readSynthesisTable(chunked, spatialWidth, spatialHeight, synthLUT, logger()))
        return false;
    // With a synthesis table the texel rows cover the atlas and not the material, so the spatial
    // size has to change before the chunks are compared with it.
    if (!synthLUT.empty()) {
        spatialWidth = synthLUT.tileWidthPixel * synthLUT.numTilesX;
        spatialHeight = synthLUT.tileHeightPixel * synthLUT.numTilesY;
    }
    if (!dfmfChunksFit(chunks, *this, spatialWidth * spatialHeight, logger()))
        return false;
    return spatialWidth > 0 && spatialHeight > 0;
}

std::uint64_t DfmfCPU::texelRow(const float* uv) const
{
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    // Wrapping and flipping use the material's size, and the atlas is applied afterwards. The row
    // is then counted with `spatialWidth`, which is the atlas width when there is a table.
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

// No synthesis table is read for this kind, so the texel rows must match the material's own pixel
// count.
bool DpvfCPU::createFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    if (!loadCommon(node, targetSpec, origin, progress, true))
        return false;
    return dpvfChunksFit(
        chunks, *this, std::uint64_t(getWidthPixel() * getHeightPixel()), logger());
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
