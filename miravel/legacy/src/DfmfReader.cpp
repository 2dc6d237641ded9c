/*
 * Loads a factorised material and evaluates it for one texel, view and light. read takes the
 * header and three factor blocks from the stream, checks their row counts, then parses the XML,
 * settles the rendered size, caps the component counts and builds the direction tables. evaluate
 * maps a position to a rendered texel, storedTexel maps that to a stored one, and dot products of
 * angular and spatial rows are blended over nearby directions. With a synthesis map, header
 * describes the sheet of tiles and no longer the rendered surface.
 */
#include <miravel/legacy/DfmfReader.h>

#include "VertexPairBlend.h"

#include <miravel/legacy/BinaryInput.h>
#include <miravel/utils/Logger.h>
#include <miravel/utils/Progress.h>

#include <ov/base/ProgressListener.h>

#include <algorithm>
#include <istream>
#include <stdexcept>

namespace MIRAVEL::legacy::btfdecode {

namespace {
// Upper limits on the render components by quality level; levels 0 and 1 share the same values.
constexpr std::uint32_t dfmfQualityY[3] = { 36, 36, 100 };
constexpr std::uint32_t dfmfQualityUV[3] = { 4, 4, 8 };
} // namespace

void dfmf::read(std::istream& stream, const std::wstring& path, unsigned /*options*/,
    ov::ProgressListener* progress, double componentFraction)
{
    header.readSignatureAndHeader(stream, "!DFMF08FCR");
    const auto stored = common::readValue<std::uint32_t>(stream, "component count");
    colourModel = common::readValue<std::uint32_t>(stream, "colour model");
    common::readBytes(stream, colourExtra.data(), colourExtra.size(), "colour block");
    if (progress)
        progress->setActionText(L"Loading matrices");
    const std::uint64_t kept = keptComponents(stored, componentFraction);
    std::uint32_t* counts[3] = { &renderComponentsY, &renderComponentsU, &renderComponentsV };
    for (int band = 0; band < 3; ++band) {
        blocks[band].read(stream, kept);
        *counts[band] = static_cast<std::uint32_t>(blocks[band].components);
        if (progress)
            progress->setProgress(0.2 * (band + 1));
    }
    if (header.width == 0 || header.height == 0)
        throw std::runtime_error("Surface of zero width or height");
    const std::uint64_t pairs = std::uint64_t(header.views.size()) * header.lights.size();
    for (const FactorBlock& block : blocks) {
        // Each view and light pair needs an angular row and each texel a spatial row, since
        // FactorBlock::dot does not check its indices. pairs - 1 cannot wrap, as this branch is
        // taken only when pairs is above rowsA.
        if (block.rowsA < pairs)
            throwIndexOutOfRange("direction pair", pairs - 1, block.rowsA);
        if (block.rowsB < std::uint64_t(header.width) * header.height)
            throwIndexOutOfRange(
                "texel row", std::uint64_t(header.width) * header.height - 1, block.rowsB);
    }
    if (progress)
        progress->setActionText(L"Parsing XML");
    // updateRenderSize reads the synthesis map and tile sizes in metadata, and renderQuality is
    // read below, so the parsing comes first.
    parseXml(path);
    updateRenderSize();

    // Clamping keeps the limit arrays in bounds whatever number the metadata holds: -1 becomes 0
    // and 7 becomes 2. A Y block with 50 components is then cut to 36 at level 1 and stays at 50
    // at level 2.
    const int quality = std::clamp(metadata.renderQuality, 0, 2);
    renderComponentsY = std::min(renderComponentsY, dfmfQualityY[quality]);
    renderComponentsU = std::min(renderComponentsU, dfmfQualityUV[quality]);
    renderComponentsV = std::min(renderComponentsV, dfmfQualityUV[quality]);
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::info)
        << L"Render components " << renderComponentsY << L", " << renderComponentsU << L", "
        << renderComponentsV;
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::info)
        << L"Prepare Lerp-tables...";
    // The tables report through sub-ranges when the listener is the
    // program's own kind, which the proxies need as their parent.
    if (auto* parent = dynamic_cast<utils::ProgressListener*>(progress)) {
        // The three blocks have reported up to 0.6, so the two tables share the rest. Another kind
        // of listener hears nothing more until the final 1.0.
        utils::SubProgressListenerProxy viewProgress(parent, 0.6, 0.8);
        utils::SubProgressListenerProxy lightProgress(parent, 0.8, 1.0);
        buildTables(&viewProgress, &lightProgress);
    } else {
        buildTables(nullptr, nullptr);
    }
    if (progress)
        progress->setProgress(1.0);
}

bool dfmf::hasSynthMap() const
{
    return metadata.synthMap.getElementCount() != 0;
}

// Rejects values that would make storedTexel divide by zero or step outside the stored sheet. It
// compares with the size in header, so updateRenderSize runs it before overwriting that size.
void dfmf::checkSynthMap() const
{
    const common::XmlMetaData& m = metadata;
    if (m.tileWidth <= 0 || m.tileHeight <= 0)
        throw std::runtime_error("Synthesis map with a tile size of zero");
    const std::uint64_t tiles = std::uint64_t(m.numTilesX) * m.numTilesY;
    if (m.numTilesX == 0 || m.numTilesY == 0)
        throw std::runtime_error("Synthesis map without tiles");
    if (std::uint64_t(m.tileWidth) * m.numTilesX > header.width)
        throwIndexOutOfRange(
            "tile column end", std::uint64_t(m.tileWidth) * m.numTilesX, header.width);
    if (std::uint64_t(m.tileHeight) * m.numTilesY > header.height)
        throwIndexOutOfRange(
            "tile row end", std::uint64_t(m.tileHeight) * m.numTilesY, header.height);
    const unsigned char* map = m.synthMap.getData();
    for (std::uint64_t i = 0; i < m.synthMap.getElementCount(); ++i)
        if (map[i] >= tiles)
            throwIndexOutOfRange("tile index", map[i], tiles);
}

void dfmf::updateRenderSize()
{
    if (!hasSynthMap()) {
        renderWidth = header.width;
        renderHeight = header.height;
        return;
    }
    checkSynthMap();
    const std::uint64_t width = metadata.synthMap.getWidth() * std::uint64_t(metadata.tileWidth);
    const std::uint64_t height = metadata.synthMap.getHeight() * std::uint64_t(metadata.tileHeight);
    // Both products are formed in 64 bits, so an oversized surface is caught before the narrowing
    // casts could wrap it.
    constexpr std::uint64_t largest = 0xffffffffu;
    if (width > largest)
        throwIndexOutOfRange("rendered width", width, largest);
    if (height > largest)
        throwIndexOutOfRange("rendered height", height, largest);
    renderWidth = static_cast<std::uint32_t>(width);
    renderHeight = static_cast<std::uint32_t>(height);
    // From here on header holds the size of the tile sheet. checkSynthMap made sure this is no
    // larger than the stored size, so the row check in read still covers it.
    header.width = metadata.tileWidth * metadata.numTilesX;
    header.height = metadata.tileHeight * metadata.numTilesY;
}

void dfmf::renderComponents(int counts[3]) const
{
    counts[0] = int(renderComponentsY);
    counts[1] = int(renderComponentsU);
    counts[2] = int(renderComponentsV);
}

void dfmf::storedTexel(std::uint32_t x, std::uint32_t y, std::uint32_t& sx, std::uint32_t& sy) const
{
    if (!hasSynthMap()) {
        sx = x;
        sy = y;
        return;
    }
    const auto tw = std::uint32_t(metadata.tileWidth);
    const auto th = std::uint32_t(metadata.tileHeight);
    // With 64 x 64 tiles, four to a sheet row, texel (130, 70) lies in map cell (2, 1). If that
    // cell holds tile 5, the stored texel is (2 + 64 * 1, 6 + 64 * 1) = (66, 70).
    const std::uint32_t tile = *metadata.synthMap.texel(x / tw, y / th, 0);
    sx = x % tw + tw * (tile % metadata.numTilesX);
    sy = y % th + th * (tile / metadata.numTilesX);
}

void dfmf::evaluate(float* colourOut, float* alphaOut, const float* view, const float* light,
    const float* position, bool fast, int kind) const
{
    if (alphaOut)
        *alphaOut = 1.0f;
    colourOut[0] = colourOut[1] = colourOut[2] = 0.0f;
    if (renderWidth == 0 || renderHeight == 0)
        return;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    texelAt(position, renderWidth, renderHeight, x, y);
    std::uint32_t sx = 0;
    std::uint32_t sy = 0;
    storedTexel(x, y, sx, sy);
    const std::uint64_t texel = std::uint64_t(sy) * header.width + sx;

    int iv[3];
    float wv[3];
    int il[3];
    float wl[3];
    parabolicVertices(view, light, kind, iv, wv, il, wl);
    const std::uint64_t viewCount = header.views.size();
    const std::uint64_t lightCount = header.lights.size();
    // The fast path halves the Y count only; U and V keep theirs.
    const std::uint64_t counts[3] = { fast ? renderComponentsY / 2 : renderComponentsY,
        renderComponentsU, renderComponentsV };
    blendVertexPairs(iv, wv, viewCount, il, wl, lightCount, colourModel, colourOut,
        [&](std::uint64_t viewIndex, std::uint64_t lightIndex, float yuv[3]) {
            // Angular rows run through all lights of one view before the next view starts: with
            // 151 lights, view 2 and light 5 give row 307.
            const std::uint64_t pair = viewIndex * lightCount + lightIndex;
            for (int band = 0; band < 3; ++band)
                yuv[band] = blocks[band].dot(pair, texel, counts[band]);
        });
}

} // namespace MIRAVEL::legacy::btfdecode
