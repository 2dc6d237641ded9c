/*
 * Decodes a material stored as clustered factor blocks and evaluates it on the CPU for one surface
 * position, view and light. Reading takes the header, then three bands of index tables and blocks
 * in file order, and checks the indices before the lookup tables are built. Evaluation finds the
 * cluster and row of a texel and of the neighbouring view-light pairs, then sums block products
 * weighted by the interpolation weights. It relies on the earlier check for its row numbers. One
 * set of index tables serves all three bands, and the methods for rendering back ends throw.
 */
#include <miravel/legacy/BwfReader.h>

#include <miravel/legacy/BinaryInput.h>
#include <miravel/utils/Logger.h>

#include <algorithm>
#include <istream>
#include <stdexcept>

namespace MIRAVEL::legacy::btfdecode {

namespace {

std::vector<std::uint32_t> readIndices(std::istream& stream, std::uint64_t count)
{
    // The byte check comes before the vector is sized, because the count derives from file values
    // and would otherwise set the allocation unchecked.
    common::requireBytes(stream, count, 4, "cluster indices");
    std::vector<std::uint32_t> indices(static_cast<std::size_t>(count));
    common::readBytes(stream, indices.data(), count * 4, "cluster indices");
    return indices;
}

// The noreturn mark lets the callers that have a return type end without a return statement.
[[noreturn]] void notImplemented()
{
    throw std::runtime_error("not implemented");
}

} // namespace

void bwf::read(std::istream& stream, const std::wstring& path, unsigned /*options*/,
    ov::ProgressListener* progress, double componentFraction)
{
    header.readSignatureAndHeader(stream, "!BWF08FCR");
    parseXml(path);
    const auto stored = common::readValue<std::uint32_t>(stream, "component count");
    spatialClusters = common::readValue<std::uint32_t>(stream, "spatial cluster count");
    angularClusters = common::readValue<std::uint32_t>(stream, "angular cluster count");
    colourModel = common::readValue<std::uint32_t>(stream, "colour model");
    // These twelve bytes are not kept, but the position must move past them because the first
    // band's index tables follow.
    common::skipBytes(stream, 12, "colour block");
    if (header.width == 0 || header.height == 0)
        throw std::runtime_error("Surface of zero width or height");
    // One limit holds for the blocks of all three bands; it is handed to each block as it is read.
    const std::uint64_t kept = keptComponents(stored, componentFraction);
    const std::uint64_t texels = std::uint64_t(header.width) * header.height;
    const std::uint64_t pairs = std::uint64_t(header.views.size()) * header.lights.size();
    // Blocks lie with the angular cluster running fastest: with 4 angular clusters, spatial
    // cluster 2 and angular cluster 3 meet in block 2 * 4 + 3 = 11. checkIndices and evaluate use
    // the same formula.
    const std::uint64_t blockCount = std::uint64_t(spatialClusters) * angularClusters;
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::info)
        << L"Load blocks per band...";
    for (int band = 0; band < 3; ++band) {
        std::vector<std::uint32_t> clusters = readIndices(stream, texels);
        std::vector<std::uint32_t> rows = readIndices(stream, texels);
        std::vector<std::uint32_t> angular = readIndices(stream, pairs);
        std::vector<std::uint32_t> angularRows = readIndices(stream, pairs);
        // Every stored block takes at least 13 bytes.
        common::requireBytes(stream, blockCount, 13, "factor blocks");
        bands[band].resize(static_cast<std::size_t>(blockCount));
        for (FactorBlock& block : bands[band])
            block.read(stream, kept);
        // The first block stands for the whole band here. Other blocks may hold fewer components,
        // which is why evaluate also limits the number by the block it uses.
        bandComponents[band]
            = blockCount == 0 ? 0 : static_cast<std::uint32_t>(bands[band].front().components);
        MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::info)
            << L"Band " << band << L" has " << bandComponents[band] << L" components";
        // The first band's tables become the shared ones. Later bands must repeat them exactly,
        // since evaluate looks up cluster and row once and applies them to every band.
        if (band == 0) {
            texelCluster = std::move(clusters);
            texelRow = std::move(rows);
            pairCluster = std::move(angular);
            pairRow = std::move(angularRows);
        } else if (clusters != texelCluster || rows != texelRow || angular != pairCluster
            || angularRows != pairRow) {
            throw std::runtime_error("Per-channel cluster indices not supported");
        }
        // The bands report 0.3, 0.6 and 0.9, which leaves the last tenth for the tables.
        if (progress)
            progress->setProgress(0.3 * (band + 1));
    }
    checkIndices();
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::info)
        << L"Prepare Lerp-tables...";
    buildTables(nullptr, nullptr);
    if (progress)
        progress->setProgress(1.0);
}

void bwf::checkIndices() const
{
    // Each pair's row must exist in the blocks of all spatial clusters, as any texel can be
    // combined with any pair. The cluster number is tested first because it is part of the block
    // index below.
    const std::uint64_t a = angularClusters;
    for (std::uint64_t p = 0; p < pairCluster.size(); ++p) {
        if (pairCluster[p] >= a)
            throwIndexOutOfRange("angular cluster", pairCluster[p], a);
        for (const std::vector<FactorBlock>& blocks : bands)
            for (std::uint64_t s = 0; s < spatialClusters; ++s) {
                const FactorBlock& block = blocks[s * a + pairCluster[p]];
                if (pairRow[p] >= block.rowsA)
                    throwIndexOutOfRange("pair row", pairRow[p], block.rowsA);
            }
    }
    // A texel of a cluster beyond the stored ones renders black.
    for (std::uint64_t t = 0; t < texelCluster.size(); ++t) {
        if (texelCluster[t] >= spatialClusters)
            continue;
        // The same in the other direction: a texel's row must exist in the blocks of all angular
        // clusters of its spatial cluster.
        for (const std::vector<FactorBlock>& blocks : bands)
            for (std::uint64_t c = 0; c < a; ++c) {
                const FactorBlock& block = blocks[texelCluster[t] * a + c];
                if (texelRow[t] >= block.rowsB)
                    throwIndexOutOfRange("texel row", texelRow[t], block.rowsB);
            }
    }
}

void bwf::renderComponents(int counts[3]) const
{
    for (int i = 0; i < 3; ++i)
        counts[i] = int(bandComponents[i]);
}

void bwf::evaluate(float* colourOut, float* alphaOut, const float* view, const float* light,
    const float* position, bool fast, int kind) const
{
    if (alphaOut)
        *alphaOut = 1.0f;
    // Black is written first, so the early returns below leave a defined colour and an alpha of 1.
    colourOut[0] = colourOut[1] = colourOut[2] = 0.0f;
    if (header.width == 0 || header.height == 0 || texelCluster.empty())
        return;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    texelAt(position, header.width, header.height, x, y);
    const std::uint64_t texel = std::uint64_t(y) * header.width + x;
    const std::uint32_t cluster = texelCluster[texel];
    // Such a cluster has no blocks; checkIndices lets it pass because this return keeps it from
    // being used as an index.
    if (cluster >= spatialClusters)
        return;
    const std::uint64_t row = texelRow[texel];

    int iv[3];
    float wv[3];
    int il[3];
    float wl[3];
    parabolicVertices(view, light, kind, iv, wv, il, wl);
    const std::uint64_t viewCount = header.views.size();
    const std::uint64_t lightCount = header.lights.size();
    float value[3] = { 0.0f, 0.0f, 0.0f };
    for (int band = 0; band < 3; ++band) {
        // The fast mode halves the components of band 0 alone, rounding down: 9 become 4. The
        // other two bands keep their full number.
        const std::uint64_t wanted
            = band == 0 && fast ? bandComponents[0] / 2 : bandComponents[band];
        float sum = 0.0f;
        for (int a = 0; a < 3; ++a) {
            // A vertex outside the measured directions adds nothing, and the remaining weights are
            // not rescaled.
            if (iv[a] < 0 || std::uint64_t(iv[a]) >= viewCount)
                continue;
            float viewSum = 0.0f;
            for (int b = 0; b < 3; ++b) {
                if (il[b] < 0 || std::uint64_t(il[b]) >= lightCount)
                    continue;
                // Pairs are stored with the light running fastest: with 151 lights, view 2 and
                // light 5 give pair 2 * 151 + 5 = 307.
                const std::uint64_t pair = std::uint64_t(iv[a]) * lightCount + std::uint64_t(il[b]);
                const FactorBlock& block
                    = bands[band][std::uint64_t(cluster) * angularClusters + pairCluster[pair]];
                viewSum += wl[b]
                    * block.dot(
                        pairRow[pair], row, std::min<std::uint64_t>(wanted, block.components));
            }
            sum += wv[a] * viewSum;
        }
        value[band] = sum;
    }
    // Negative values stay, unlike in the per-band formats.
    yuvToRgb(value, colourModel == 1 ? 1 : 0, colourOut);
}

int bwf::numTextures(RenderBackEnd) const
{
    notImplemented();
}
void bwf::getTexture(int, RenderBackEnd, DecodedTexture&, UniformMap&)
{
    notImplemented();
}
void bwf::setUniforms(UniformMap&, RenderBackEnd) const
{
    notImplemented();
}
std::string bwf::shaderCode(RenderBackEnd) const
{
    notImplemented();
}

} // namespace MIRAVEL::legacy::btfdecode
