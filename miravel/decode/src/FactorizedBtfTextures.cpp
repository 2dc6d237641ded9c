/*
 * Turns factorised BTF data into half-float textures and uniforms for the shaders. Factors come
 * either from the node or from a CPU decoder that already holds them; both ways meet in
 * loadCommon, which resets the state and fills the hemisphere tables, and then in loadChunks,
 * which the two kinds implement themselves. Components are packed four to a texel, with further
 * groups placed in layers or tiles. Angular factors are resampled onto a regular grid of
 * directions with the table weights already applied, while spatial factors are copied texel by
 * texel.
 */
#include "EmbeddedShaderTargets.h"
#include "FactorizedBtfLoading.h"

#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>

#include <miravel/utils/Logger.h>

#include <cmath>
#include <memory>
#include <string>

namespace MIRAVEL::decode {

namespace {

using Severity = base::logging::Severity;
using Cell = MIRAVEL::utils::ScatteredDataInterpolator::Cell;
using Interpolator = MIRAVEL::utils::ScatteredDataInterpolator;
using HalfTexture = MIRAVEL::utils::Texture<Imath::half>;
namespace gl = lumf::decoding::v1_9::detail::gl;

/// The cell of the pmap grid point (u, v); an empty table stands for the
/// only sample.
const Cell& gridCell(const Interpolator& table, std::uint64_t u, std::uint64_t v)
{
    if (table.cells.empty())
        return kSingleSample;
    // Samples at cell centres: at a resolution of 8, grid point 0 is looked up at 0.0625 and point
    // 7 at 0.9375.
    const float n = float(pmapResolution);
    return table.cellAt((float(u) + 0.5f) / n, (float(v) + 0.5f) / n);
}

/// Components 4g .. 4g + 3 of `row` of `matrix` (of `rank` columns) into
/// `out`, scaled by `weight` and added; a group reaching past the rank adds
/// nothing.
void addGroup(const std::vector<float>& matrix, std::uint64_t rank, std::uint64_t row,
    std::uint64_t group, float weight, float* out)
{
    // With rank 6, group 0 is used, but group 1 would need component 7 and is skipped whole, so
    // components 4 and 5 are not used either. Callers may thus ask for more groups than the data
    // has and get zeros.
    if (4 * group + 3 >= rank)
        return;
    // Rows are stored one after another, `rank` values each.
    const float* values = matrix.data() + row * rank + 4 * group;
    for (int c = 0; c < 4; ++c)
        out[c] += weight * values[c];
}

void storeTexel(
    HalfTexture& image, std::uint64_t x, std::uint64_t y, std::uint64_t z, const float* values)
{
    // Values are narrowed to 16-bit floats here; magnitudes from 65520 on become infinite.
    for (std::uint64_t c = 0; c < 4; ++c)
        image(x, y, z, c) = Imath::half(values[c]);
}

/// Reverses the rows of every layer.
void flipRows(HalfTexture& image)
{
    // Swapping up to half the height restores nothing twice. With 5 rows, 0 and 4 as well as 1 and
    // 3 change places and row 2 stays.
    const std::uint64_t height = image.getHeight();
    for (std::uint64_t z = 0; z < image.getDepth(); ++z)
        for (std::uint64_t y = 0; y < height / 2; ++y)
            for (std::uint64_t x = 0; x < image.getWidth(); ++x)
                for (std::uint64_t c = 0; c < image.getChannels(); ++c)
                    std::swap(image(x, y, z, c), image(x, height - 1 - y, z, c));
}

/// Layers 2 k and 2 k + 1 of `image` (r x r x 4 x 3) become the unitised
/// indices (index + 0.5) / count and the weights of `table`, from its float
/// tables, so that indices above 255 stay what they are.
void storeLookupLayers(
    const Interpolator& table, std::uint64_t count, HalfTexture& image, std::uint64_t k)
{
    std::vector<float> indices;
    std::vector<float> weights;
    table.toFloatTables(indices, weights);
    const auto r = std::uint64_t(table.resolution);
    for (std::uint64_t y = 0; y < r; ++y)
        for (std::uint64_t x = 0; x < r; ++x)
            for (std::uint64_t c = 0; c < 3; ++c) {
                // The float tables hold three values per grid point, row by row, one for each
                // corner of the cell.
                const std::size_t at = std::size_t((y * r + x) * 3 + c);
                // Half a step is added so that the stored value points to the middle of the
                // indexed row when used as a texture coordinate: index 3 of 8 becomes 0.4375.
                image(x, y, 2 * k, c) = Imath::half((indices[at] + 0.5f) / float(count));
                image(x, y, 2 * k + 1, c) = Imath::half(weights[at]);
            }
}

} // namespace

MIRAVEL::utils::Texture<Imath::half> buildViewLookupTexture(
    const MIRAVEL::utils::ScatteredDataInterpolator& table, std::uint64_t numViews)
{
    // Indices from the float tables: 8 bits would wrap beyond 255 views.
    const auto r = std::uint64_t(std::max(table.resolution, 0));
    std::vector<float> indices;
    std::vector<float> weights;
    table.toFloatTables(indices, weights);
    // Both halves share one texture, so the height is twice the resolution. A resolution of 0
    // gives a texture without texels, and the loops below do not run.
    HalfTexture lookup(r, 2 * r, 1, 3);
    for (std::uint64_t y = 0; y < r; ++y)
        for (std::uint64_t x = 0; x < r; ++x)
            for (std::uint64_t c = 0; c < 3; ++c) {
                const std::size_t at = std::size_t((y * r + x) * 3 + c);
                // The value is a texture coordinate at the middle of the view's share of the
                // range: view 2 of 5 gives 0.5. Its weight sits at the same x, r rows further
                // down.
                lookup(x, y, 0, c) = Imath::half((indices[at] + 0.5f) / float(numViews));
                lookup(x, r + y, 0, c) = Imath::half(weights[at]);
            }
    return lookup;
}

// Resamples the angular factors of one plane onto a grid of directions. A layer belongs to one
// light grid point, and inside it the view grid is repeated once per component group, the copies
// set side by side as tiles. The blend over three views and three lights is done here, so a texel
// already holds interpolated components.
HalfTexture buildPmapAngularTexture(const lumf::PcaFactorMatrices& chunk, std::uint64_t groups,
    const lumf::decoding::HemisphereLerpLUTData& data)
{
    const std::uint64_t n = pmapResolution;
    // The tile side is the whole part of the root, so `groups` should be a square number: 9 groups
    // fill 3 x 3 tiles, whereas 5 would give 2 x 2 and leave group 4 without a place.
    const auto tiles = std::uint64_t(std::sqrt(float(groups)));
    HalfTexture image(n * tiles, n * tiles, n * n, 4);
    for (std::uint64_t lv = 0; lv < n; ++lv)
        for (std::uint64_t lu = 0; lu < n; ++lu) {
            // The light cell is constant over a layer and is looked up once for it.
            const Cell& light = gridCell(data.lightInterpolator, lu, lv);
            for (std::uint64_t vv = 0; vv < n; ++vv)
                for (std::uint64_t vu = 0; vu < n; ++vu) {
                    const Cell& view = gridCell(data.viewInterpolator, vu, vv);
                    for (std::uint64_t g = 0; g < tiles * tiles; ++g) {
                        float values[4] = {};
                        for (int i = 0; i < 3; ++i) {
                            const auto vi = std::uint64_t(view.indices[i]);
                            // An index outside the measured views is skipped, as it would name a
                            // row beyond the matrix; the lights below are treated alike.
                            if (view.indices[i] < 0 || vi >= data.numViews)
                                continue;
                            float sum[4] = {};
                            for (int j = 0; j < 3; ++j) {
                                const auto lj = std::uint64_t(light.indices[j]);
                                if (light.indices[j] < 0 || lj >= data.numLights)
                                    continue;
                                // Rows run through the lights first: with 3 lights, view 2 and
                                // light 1 share row 2 * 3 + 1 = 7.
                                addGroup(chunk.matrixU, chunk.rank, vi * data.numLights + lj, g,
                                    light.weights[j], sum);
                            }
                            for (int c = 0; c < 4; ++c)
                                values[c] += view.weights[i] * sum[c];
                        }
                        // Group g goes to tile column g % tiles and row g / tiles. With 3 x 3
                        // tiles and a grid of 8, group 4 starts at texel (8, 8).
                        storeTexel(
                            image, (g % tiles) * n + vu, (g / tiles) * n + vv, lv * n + lu, values);
                    }
                }
        }
    return image;
}

// --- shared -------------------------------------------------------------------

const std::string& FactorizedBtfTextures::typeKey() const
{
    static const std::string none;
    // The key is compared as a local copy, so the function returns one of the static strings
    // instead of a reference to it. Any other key gives the empty static one.
    const std::string key = getRepresentationTypeKey();
    return key == dfmfTypeKey() ? dfmfTypeKey() : key == dpvfTypeKey() ? dpvfTypeKey() : none;
}

// Checks the node kind, prepares the shared state, reads the factors from the file and builds the
// textures. The steps are chained, so the first refusal ends the load.
bool FactorizedBtfTextures::loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener*)
{
    auto* chunked = dynamic_cast<lumf::LumfChunkedDataNode*>(node);
    if (!chunked || !acceptsNode(node)) {
        MIRAVEL_LOG(logger(), Severity::error)
            << L"Corrupt Lumf structure: expected TypeKey " << typeKey().c_str() << L" not found";
        return false;
    }
    // Hemisphere data first: the per-view reader needs the view count.
    if (!loadCommon(*chunked, targetSpec, origin, shaderTarget))
        return false;
    // The factors are needed only while the textures are built, which copy what they use, and are
    // released on return.
    std::vector<lumf::PcaFactorMatrices> chunks;
    return readChunks(*chunked, chunks)
        && loadChunks(*chunked, chunks, targetSpec, origin, shaderTarget);
}

// Builds the same textures from factors a CPU decoder holds in memory, which saves reading them
// again. They are borrowed, so the decoder must stay alive and unchanged during the call.
bool FactorizedBtfTextures::loadFromCpuDecoder(lumf::LumfRepresentationNode* node,
    lumf::decoding::v1_9::detail::CPUDecoderInterface* decoder, int shaderTarget,
    ov::ProgressListener*)
{
    const std::vector<lumf::PcaFactorMatrices>* chunks = cpuChunks(decoder);
    // A decoder of another kind, or none at all, is declined without an error message, and
    // createTextureDecoderWithFallback then loads from the node. Past this point the decoder is
    // known not to be null.
    if (!chunks)
        return false;
    auto* chunked = dynamic_cast<lumf::LumfChunkedDataNode*>(node);
    if (!chunked || !acceptsNode(node)) {
        MIRAVEL_LOG(logger(), Severity::error)
            << L"Corrupt Lumf structure: expected TypeKey " << typeKey().c_str() << L" not found";
        return false;
    }
    // The CPU decoder's own target and origin are used, so both decoders describe the material in
    // the same colours and orientation.
    const ColorSpecPtr target = decoder->getTargetColorSpec();
    const lumf::ImageOrigin origin = decoder->getTextureOrigin();
    return loadCommon(*chunked, target, origin, shaderTarget)
        && loadChunks(*chunked, *chunks, target, origin, shaderTarget);
}

bool FactorizedBtfTextures::loadCommon(lumf::LumfChunkedDataNode& node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget)
{
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Loading data for Lumf representation " << node.getName().c_str() << L": "
        << lumf::getRepresentationClass(node, true).wstring() << L" (" << typeKey().c_str() << L")";
    // Cleared before anything is loaded, because records are appended: a second attempt on this
    // object would otherwise keep the textures of the first.
    m_textures.clear();
    m_uniforms.clear();
    // The base load runs before the hemisphere tables are filled into this object. On success
    // `numViews` and `numLights` are set, which the chunk readers and checks depend on.
    return TextureDecoder::loadFromRepresentationNode(
               &node, targetSpec, origin, shaderTarget, nullptr)
        && loadFactorizedHemisphere(node, targetSpec, origin, *this, logger());
}

void FactorizedBtfTextures::setColorMatrixUniform()
{
    // Keeps the row order of the CPU evaluation, where row r holds what plane r adds to the output
    // channels.
    std::vector<float> rowMajor;
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            rowMajor.push_back(colorMatrix(r, c));
    uniformEntry(m_uniforms, "m33_yuv2rgb") = makeFloatVectorUniform(rowMajor);
}

// Appends one texture with its sampling state and takes over the image. `repeat` applies to the
// two image directions; the layer direction is clamped in any case. `tile` asks for a physical
// size and is set for the spatial textures.
TextureRecord& FactorizedBtfTextures::addRecord(const char* name, HalfTexture&& image, bool array,
    std::uint32_t minFilter, std::uint32_t magFilter, bool repeat, bool tile)
{
    TextureRecord& record = m_textures.emplace_back();
    record.name = name;
    record.minFilter = minFilter;
    record.magFilter = magFilter;
    record.wrapS = record.wrapT = repeat ? gl::repeat : gl::clampToEdge;
    record.wrapR = gl::clampToEdge;
    record.isTextureArray = array;
    if (tile && getWidthPixel() > 0 && getHeightPixel() > 0) {
        // The material's size is scaled by the pixel ratio, since an atlas or a single tile
        // differs from the material. For a material 256 pixels and 20 mm wide, an image 512 wide
        // gets 40 mm and one 64 wide gets 5 mm.
        record.widthMM = getWidthMM() * float(image.getWidth()) / float(getWidthPixel());
        record.heightMM = getHeightMM() * float(image.getHeight()) / float(getHeightPixel());
    }
    // Moved in last, as the sizes above are still read from `image`.
    record.halfImages.push_back(std::move(image));
    return record;
}

// --- Dfmf ---------------------------------------------------------------------

namespace {

/// The Dfmf image builders over one plane's chunk.
struct DfmfPlane {
    // Held by reference, so the chunk must outlive the plane object; both are used within one
    // loadChunks call.
    const lumf::PcaFactorMatrices& chunk;
    // The number of four-component groups to build. It may exceed what the rank provides, in which
    // case the surplus groups stay zero.
    std::uint64_t groups;

    // Copies the spatial factors with one layer per group. Texel (x, y) comes from row y * width +
    // x, the same numbering that DfmfCPU::texelRow uses, so `width` must be the atlas width when
    // there is one.
    HalfTexture spatial(std::uint64_t width, std::uint64_t height) const
    {
        HalfTexture image(width, height, groups, 4);
        for (std::uint64_t g = 0; g < groups; ++g)
            for (std::uint64_t y = 0; y < height; ++y)
                for (std::uint64_t x = 0; x < width; ++x) {
                    float values[4] = {};
                    addGroup(chunk.matrixSxV, chunk.rank, y * width + x, g, 1.0f, values);
                    storeTexel(image, x, y, g, values);
                }
        return image;
    }

    /// The atlas cut into its tiles, tile t owning layers t G .. t G + G - 1.
    HalfTexture tiled(const HalfTexture& atlas, const SynthesisTable& table) const
    {
        const std::uint64_t w = table.tileWidthPixel;
        const std::uint64_t h = table.tileHeightPixel;
        // All tiles become layers of one tile-sized image. With 9 groups and 3 tiles across, tile
        // (1, 1) is number 4, and its group 2 lands in layer 4 * 9 + 2 = 38.
        HalfTexture image(w, h, groups * table.numTilesX * table.numTilesY, 4);
        for (std::uint64_t ty = 0; ty < table.numTilesY; ++ty)
            for (std::uint64_t tx = 0; tx < table.numTilesX; ++tx)
                for (std::uint64_t g = 0; g < groups; ++g)
                    for (std::uint64_t y = 0; y < h; ++y)
                        for (std::uint64_t x = 0; x < w; ++x)
                            for (std::uint64_t c = 0; c < 4; ++c)
                                image(x, y, (ty * table.numTilesX + tx) * groups + g, c)
                                    = atlas(tx * w + x, ty * h + y, g, c);
        return image;
    }

    /// The angular factors per measured pair: texel (light, view).
    HalfTexture perPair(const lumf::decoding::HemisphereLerpLUTData& data) const
    {
        // Nothing is interpolated here: lights run across, views run down, and groups fill the
        // layers, matching the view-major rows of the U matrix.
        HalfTexture image(data.numLights, data.numViews, groups, 4);
        for (std::uint64_t g = 0; g < groups; ++g)
            for (std::uint64_t v = 0; v < data.numViews; ++v)
                for (std::uint64_t l = 0; l < data.numLights; ++l) {
                    float values[4] = {};
                    addGroup(chunk.matrixU, chunk.rank, v * data.numLights + l, g, 1.0f, values);
                    storeTexel(image, l, v, g, values);
                }
        return image;
    }
};

} // namespace

bool DfmfTextures::acceptsNode(const lumf::LumfRepresentationNode* node) const
{
    return dynamic_cast<const lumf::LumfDfmfNode*>(node) != nullptr;
}

bool DfmfTextures::readChunks(
    lumf::LumfChunkedDataNode& node, std::vector<lumf::PcaFactorMatrices>& chunks) const
{
    return lumf::readFullMatrixFactors(node, chunks);
}

const std::vector<lumf::PcaFactorMatrices>* DfmfTextures::cpuChunks(
    lumf::decoding::v1_9::detail::CPUDecoderInterface* decoder) const
{
    // The cast also yields null for a null pointer, so both a missing decoder and one of another
    // kind lead to the refusal in loadFromCpuDecoder.
    const auto* cpu = dynamic_cast<const DfmfCPU*>(decoder);
    return cpu ? &cpu->chunks : nullptr;
}

// Fixes the spatial size, verifies the factors against it and then fills uniforms and textures.
// The refusals come before the first uniform or texture is added here. The chunks are only read,
// as they may belong to a CPU decoder.
bool DfmfTextures::loadChunks(lumf::LumfChunkedDataNode& node,
    const std::vector<lumf::PcaFactorMatrices>& chunks, const ColorSpecPtr&,
    const lumf::ImageOrigin&, int shaderTarget)
{
    spatialWidth = std::uint64_t(getWidthPixel());
    spatialHeight = std::uint64_t(getHeightPixel());
    SynthesisTable synthesis;
    if (!readSynthesisTable(node, spatialWidth, spatialHeight, synthesis, logger()))
        return false;
    useSynthLookup = !synthesis.empty();
    if (useSynthLookup) {
        // The shader gets a single side length, `i_size_synth_map`, so a table of unequal sides
        // cannot be described to it.
        if (synthesis.width != synthesis.height) {
            MIRAVEL_LOG(logger(), Severity::error)
                << L"Corrupt Lumf structure: expected quadratic 2D dataset 'SynthLUT'";
            return false;
        }
        // The factors cover the atlas in this case, so the check below must compare against the
        // atlas size.
        spatialWidth = synthesis.tileWidthPixel * synthesis.numTilesX;
        spatialHeight = synthesis.tileHeightPixel * synthesis.numTilesY;
    }
    if (!dfmfChunksFit(chunks, *this, spatialWidth * spatialHeight, logger()))
        return false;
    usePmap = true;
    // Target 0 additionally gets the factors per measured pair and the joined look-up texture
    // built further down.
    useBdi = shaderTarget == 0;
    if (useBdi && viewInterpolator.resolution != lightInterpolator.resolution) {
        // The joined look-up texture holds both tables at one resolution.
        MIRAVEL_LOG(logger(), Severity::error)
            << L"Corrupt Lumf structure: light and view tables of different resolutions";
        return false;
    }

    // The renderer's target sizes the groups by the data; the others
    // always take the full luminance limit.
    const std::uint64_t lumaLimit = 36;
    // The limit of 36 makes 9 groups and so a 3 x 3 tile layout. Targets that take the full limit
    // may have fewer components in the data; addGroup leaves the groups beyond the rank at zero.
    const std::uint64_t lumaUsable = chunks[0].usableComponents(lumaLimit);
    const std::uint64_t numComponents = shaderTarget == ID_MIRAVEL_GLSL ? lumaUsable : lumaLimit;
    const std::uint64_t lumaGroups = numComponents / 4;
    const auto componentTiles = int(std::sqrt(float(lumaGroups)));
    chunks[1].usableComponents(4);
    chunks[2].usableComponents(4);

    uniformEntry(m_uniforms, "i_num_components") = int(numComponents);
    setColorMatrixUniform();
    // The embedded targets receive the resolution as a float under a name of its own, the others
    // as an integer.
    if (isEmbeddedShaderTarget(shaderTarget))
        uniformEntry(m_uniforms, "f_pmap_resolution") = float(pmapResolution);
    else
        uniformEntry(m_uniforms, "i_pmap_resolution") = int(pmapResolution);
    uniformEntry(m_uniforms, "i_num_comp_tiles_x") = componentTiles;
    uniformEntry(m_uniforms, "i_num_comp_tiles_y") = componentTiles;
    if (useSynthLookup) {
        uniformEntry(m_uniforms, "i_size_synth_map") = int(synthesis.width);
        uniformEntry(m_uniforms, "i_num_synth_tiles")
            = int(synthesis.numTilesX * synthesis.numTilesY);
    }

    // Chroma planes use one group, that is four components, which dfmfChunksFit has made sure they
    // have.
    const DfmfPlane planes[3] = { { chunks[0], lumaGroups }, { chunks[1], 1 }, { chunks[2], 1 } };
    const char* const spatialNames[3]
        = { "SpatialComponentsY", "SpatialComponentsU", "SpatialComponentsV" };
    for (int p = 0; p < 3; ++p) {
        // The atlas is copied first, then cut into tiles, then flipped. Flipping last turns the
        // rows within a tile and leaves the tile order of the layers untouched; flipping the atlas
        // earlier would also reorder the tiles.
        HalfTexture image = planes[p].spatial(spatialWidth, spatialHeight);
        if (useSynthLookup)
            image = planes[p].tiled(image, synthesis);
        if (flipVertically)
            flipRows(image);
        // Luminance is an array even with a single layer. A chroma plane has one group, so it
        // becomes an array only when a synthesis table brings more than one tile.
        const bool array = p == 0 || image.getDepth() > 1;
        addRecord(spatialNames[p], std::move(image), array, gl::linearMipmapLinear, gl::linear,
            true, true);
    }
    const char* const angularNames[3]
        = { "AngularComponentsY", "AngularComponentsU", "AngularComponentsV" };
    // Clamped and without mipmap levels: the component tiles touch each other, and coarser levels
    // would mix different components.
    for (int p = 0; p < 3; ++p)
        addRecord(angularNames[p],
            buildPmapAngularTexture(planes[p].chunk, planes[p].groups, *this), false, gl::linear,
            gl::linear, false, false);
    if (useBdi) {
        // Luminance uses the groups present in the data and not the padded count, so no layers are
        // spent on zeros.
        const DfmfPlane measured[3]
            = { { chunks[0], lumaUsable / 4 }, { chunks[1], 1 }, { chunks[2], 1 } };
        const char* const names[3]
            = { "AngularComponentsBdiY", "AngularComponentsBdiU", "AngularComponentsBdiV" };
        // Neighbouring texels are unrelated measured pairs, so they are fetched with nearest
        // filtering; the shader has to blend them by the look-up weights.
        for (int p = 0; p < 3; ++p)
            addRecord(names[p], measured[p].perPair(*this), p == 0, gl::nearest, gl::nearest, false,
                false);
        // One resolution serves both tables, which were compared above.
        const auto r = std::uint64_t(std::max(viewInterpolator.resolution, 0));
        HalfTexture lookup(r, r, 4, 3);
        // The light table takes layers 0 and 1 (indices, weights), the view table layers 2 and 3.
        storeLookupLayers(lightInterpolator, numLights, lookup, 0);
        storeLookupLayers(viewInterpolator, numViews, lookup, 1);
        addRecord("AngularIplIndicesWeightsLightView", std::move(lookup), true, gl::nearest,
            gl::nearest, false, false);
    }
    if (useSynthLookup) {
        // Entries are stored as plain tile numbers, not scaled to 0 .. 1; a half holds whole
        // numbers exactly up to 2048. Nearest filtering is needed, since a blend of two numbers
        // would name a third tile.
        HalfTexture map(synthesis.width, synthesis.height, 1, 1);
        for (std::uint64_t y = 0; y < synthesis.height; ++y)
            for (std::uint64_t x = 0; x < synthesis.width; ++x)
                map(x, y, 0, 0)
                    = Imath::half(float(synthesis.entries[std::size_t(y * synthesis.width + x)]));
        addRecord("SynthMap", std::move(map), false, gl::nearest, gl::nearest, true, false);
    }
    return true;
}

// --- Dpvf ---------------------------------------------------------------------

bool DpvfTextures::acceptsNode(const lumf::LumfRepresentationNode* node) const
{
    return dynamic_cast<const lumf::LumfDpvfNode*>(node) != nullptr;
}

bool DpvfTextures::readChunks(
    lumf::LumfChunkedDataNode& node, std::vector<lumf::PcaFactorMatrices>& chunks) const
{
    // `numViews` must already be set, which loadCommon does before this is called.
    return lumf::readPerViewFactors(numViews, node, chunks);
}

const std::vector<lumf::PcaFactorMatrices>* DpvfTextures::cpuChunks(
    lumf::decoding::v1_9::detail::CPUDecoderInterface* decoder) const
{
    const auto* cpu = dynamic_cast<const DpvfCPU*>(decoder);
    return cpu ? &cpu->chunks : nullptr;
}

// Builds the per-view textures. All views share one array texture per plane, for the angular as
// well as the spatial factors, with the layers ordered by view and then by group.
bool DpvfTextures::loadChunks(lumf::LumfChunkedDataNode&,
    const std::vector<lumf::PcaFactorMatrices>& chunks, const ColorSpecPtr&,
    const lumf::ImageOrigin&, int)
{
    const auto width = std::uint64_t(getWidthPixel());
    const auto height = std::uint64_t(getHeightPixel());
    if (!dpvfChunksFit(chunks, *this, width * height, logger()))
        return false;
    uniformEntry(m_uniforms, "i_num_components") = 8;
    uniformEntry(m_uniforms, "i_num_view_factors") = int(numViews);
    setColorMatrixUniform();

    addRecord("AngularIplLookupWeights", buildViewLookupTexture(viewInterpolator, numViews), false,
        gl::nearest, gl::nearest, false, false);

    const std::uint64_t limits[3] = { 8, 4, 4 };
    std::uint64_t groups[3] = {};
    // The first view's three chunks set the group counts for all views, because the layers need
    // one stride. With enough components this gives 2, 1 and 1 groups. A later view of lower rank
    // gets zeros in the missing groups, and one of higher rank leaves its surplus unused.
    for (int p = 0; p < 3; ++p)
        groups[p] = chunks[std::size_t(p)].usableComponents(limits[p]) / 4;
    const std::uint64_t n = pmapResolution;
    const char* const angularNames[3]
        = { "AngularComponentsY", "AngularComponentsU", "AngularComponentsV" };
    for (int p = 0; p < 3; ++p) {
        const std::uint64_t g = groups[p];
        // View v owns layers v g to v g + g - 1: with two groups, group 1 of view 3 is layer 7.
        // The view blend is left to the shader through the look-up texture, so only the lights are
        // interpolated here.
        HalfTexture image(n, n, numViews * g, 4);
        for (std::uint64_t v = 0; v < numViews; ++v) {
            const lumf::PcaFactorMatrices& chunk = chunks[std::size_t(3 * v + std::uint64_t(p))];
            for (std::uint64_t lv = 0; lv < n; ++lv)
                for (std::uint64_t lu = 0; lu < n; ++lu) {
                    const Cell& light = gridCell(lightInterpolator, lu, lv);
                    for (std::uint64_t k = 0; k < g; ++k) {
                        float values[4] = {};
                        // The unsigned conversion turns a negative index such as -1 into
                        // 4294967295, so a single comparison drops both negative and too large
                        // indices.
                        for (int j = 0; j < 3; ++j)
                            if (std::uint32_t(light.indices[j]) < numLights)
                                addGroup(chunk.matrixU, chunk.rank, std::uint64_t(light.indices[j]),
                                    k, light.weights[j], values);
                        storeTexel(image, lu, lv, v * g + k, values);
                    }
                }
        }
        addRecord(angularNames[p], std::move(image), true, gl::linear, gl::linear, false, false);
    }
    const char* const spatialNames[3]
        = { "SpatialComponentsY", "SpatialComponentsU", "SpatialComponentsV" };
    for (int p = 0; p < 3; ++p) {
        const std::uint64_t g = groups[p];
        // Uses the same layer order as the angular texture, so one layer number selects matching
        // angular and spatial groups.
        HalfTexture image(width, height, numViews * g, 4);
        for (std::uint64_t v = 0; v < numViews; ++v) {
            const lumf::PcaFactorMatrices& chunk = chunks[std::size_t(3 * v + std::uint64_t(p))];
            for (std::uint64_t k = 0; k < g; ++k)
                for (std::uint64_t y = 0; y < height; ++y)
                    for (std::uint64_t x = 0; x < width; ++x) {
                        float values[4] = {};
                        // The row number matches DpvfCPU::texelRow, and the weight of 1 makes this
                        // a plain copy into the zeroed values.
                        addGroup(chunk.matrixSxV, chunk.rank, y * width + x, k, 1.0f, values);
                        storeTexel(image, x, y, v * g + k, values);
                    }
        }
        // Flipping works inside a layer, so the assignment of layers to views is unaffected.
        if (flipVertically)
            flipRows(image);
        addRecord(spatialNames[p], std::move(image), true, gl::linearMipmapLinear, gl::linear, true,
            true);
    }
    return true;
}

} // namespace MIRAVEL::decode
