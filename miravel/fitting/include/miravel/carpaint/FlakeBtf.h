#pragma once

#include <miravel/utils/ScatteredDataInterpolator.h>
#include <miravel/utils/Texture.h>

#include <lumf/ImageOrigin.h>

#include <ov/image/Half.h>

#include <cstdint>
#include <iosfwd>
#include <set>
#include <utility>
#include <vector>

namespace lumf {
class LumfCarpaintFlakesNode;
}

namespace MIRAVEL::utils {
class ProgressListener;
}

namespace MIRAVEL::carpaint {

/// Which patch covers each tile of the flake texture for one pair of a view
/// and a light: row-major patch indices, `width` x `height` tiles.
struct SynthMap {
    std::vector<std::uint32_t> indices;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

/// Where a texel of the flake texture is found: up to four tiles with an
/// in-patch position (x, y) each and their bilinear weights. Without bilinear
/// filtering only entry 0 is set.
struct FlakeTexelLookup {
    std::int64_t tiles[4] {};
    std::int64_t positions[4][2] {};
    float weights[4] {};
};

/// The flake BTF of the first car-paint generation: measured half-precision
/// patches and, for every pair of a measured view and light, the synthesis
/// map that tiles a larger flake texture with them.
///
/// Filled by a loader (the legacy chunk readers, or `loadFromNode`),
/// prepared once (`precompute`), then only read: evaluation, lookups and the
/// packing into textures may run on several threads at once. Indices taken
/// from files are not trusted: a patch index at or beyond the patch count
/// reads as black, a light index outside the light list adds nothing.
class FlakeBtf {
public:
    using Patch = utils::Texture<Imath::half>;
    /// A patch's index and the standard deviation of its values.
    using RankEntry = std::pair<std::int32_t, float>;

    FlakeBtf();

    // --- the record ---
    std::uint64_t m_channels = 0;
    /// Unit directions, three floats each; views by increasing polar angle.
    std::vector<float> m_viewDirections;
    std::vector<float> m_lightDirections;
    /// acos(z) of every view, filled by `precompute`.
    std::vector<float> m_viewPolarAngles;
    /// Over the parabolic points of the lights.
    utils::ScatteredDataInterpolator m_lightInterpolator;
    /// Parabolic points (u, v) of views and lights, two floats each.
    std::vector<float> m_viewPoints;
    std::vector<float> m_lightPoints;
    /// patch width x patch height x 1 x channels each.
    std::vector<Patch> m_patches;
    /// One list of halved patches per mip level 1, 2, ...
    std::vector<std::vector<Patch>> m_patchMipLevels;
    /// By decreasing deviation, filled by `precompute`.
    std::vector<RankEntry> m_patchRanking;
    bool m_foreshortening = false;
    /// Map of (view, light) at view * light count + light.
    std::vector<SynthMap> m_synthMaps;
    /// The map height in tiles of each view.
    std::vector<std::uint64_t> m_rowsPerView;
    /// The foreshortening factor of each view.
    std::vector<float> m_rowScales;
    std::uint64_t m_synthWidth = 0;
    std::uint64_t m_synthHeight = 0;
    std::uint64_t m_synthTilesX = 0;
    std::uint64_t m_synthTilesY = 0;
    std::uint64_t m_patchWidth = 0;
    std::uint64_t m_patchHeight = 0;
    /// 300 per inch by default.
    float m_texelsPerMillimetre = 11.811024f;
    bool m_viewInterpolation = true;
    bool m_bilinear = false;
    float m_patchWidthFloat = 0.0f;
    float m_patchHeightFloat = 0.0f;
    /// Multiplies the texture coordinates (edit parameter "Spatial_Scale").
    float m_spatialScale = 1.0f;
    /// Divides the half vector's polar angle in the binder ("Rough_Scale").
    float m_roughScale = 1.0f;

    std::size_t viewCount() const { return m_viewDirections.size() / 3; }
    std::size_t lightCount() const { return m_lightDirections.size() / 3; }

    // --- setting up ---
    /// Zeroes channels, sizes and the foreshortening flag, empties the
    /// direction, point, polar-angle and map lists, drops the patches and
    /// sets both scales to 1. Everything else keeps its contents.
    void reset();
    /// Reset, then the file header's values; the tile counts are the
    /// synthesis size over the patch size (0 without a synthesis width or
    /// patch size).
    void initialize(std::uint64_t channels, std::uint64_t patchWidth, std::uint64_t patchHeight,
        std::uint64_t synthWidth, std::uint64_t synthHeight, float texelsPerMillimetre,
        bool foreshortening);
    /// Rows and row scale of every view: ceil(tiles down * scale), the scale
    /// the view's cos(theta) with foreshortening, else 1.
    void computeRowsPerView();
    /// Installs the patches (an image of another channel count is spread from
    /// its first channel) and cuts `table` into the maps in map order. Throws
    /// CarPaintErrorOf<std::runtime_error> "Wrong synth table size" when the
    /// table does not hold exactly the maps' entries; nothing is read past it.
    void setPatches(const std::vector<Patch>& images, const std::vector<std::uint32_t>& table);
    /// The record without flakes: one view, one light, one black 1 x 1 patch
    /// of `channels` values.
    void makeEmpty(std::uint64_t channels);
    /// No patch, or a single 1 x 1 x 1 patch with pixel data that is all 0.
    bool hasNoFlakes() const;

    // --- evaluation ---
    /// The texel (and with bilinear filtering its three neighbours) of
    /// texture coordinates (u, v) in the maps of view `view`; coordinates wrap.
    void lookupTexel(float u, float v, FlakeTexelLookup& lookup, std::size_t view) const;
    /// The tile of texel (x, y) and the position inside its patch, transposed
    /// and mirrored by the tile number.
    void mapTexel(std::int64_t x, std::int64_t y, std::int64_t& tile, std::int64_t* position,
        std::size_t view) const;
    /// `out` (channel count floats): the texel of the lookup in `map`, or the
    /// bilinear blend of its four entries. Tiles and patches that do not exist
    /// read as zero.
    void fetchTexel(const SynthMap& map, const FlakeTexelLookup& lookup, float* out) const;
    /// The flake value (channel count floats) for a view and a light outside
    /// the coat, texture coordinates (u, v) and the binder index `eta`; v is
    /// negated for a BOTTOM_LEFT `origin`. Needs a prepared record.
    void evaluate(float* out, const float* view, const float* light, float u, float v,
        const lumf::ImageOrigin* origin, float eta) const;

    // --- preparation ---
    /// Light interpolator (when it has no rows yet), view polar angles, the
    /// deviation ranking (a guarded parallel loop, "Precompute Stddev") and,
    /// with `buildMipLevels`, the halved patches of every mip level (dropped
    /// without it). `progress` may be null.
    void precompute(bool buildMipLevels, utils::ProgressListener* progress);
    /// The patches whose deviation reaches `threshold`, in ranking order;
    /// every patch in index order for a threshold of 0 or below or without
    /// flakes.
    void selectPatches(float threshold, std::vector<std::uint32_t>& selection) const;
    /// Lays the selection out on an atlas with one spare (black) tile, which
    /// every unselected patch gets. `positions` receives (column, row) per
    /// patch and, after them, the spare tile; the result is the atlas size in
    /// texels.
    std::pair<std::uint64_t, std::uint64_t> layoutPatchAtlas(
        const std::vector<std::uint32_t>& selection, bool powerOfTwoOnly,
        std::vector<std::pair<std::int64_t, std::int64_t>>& positions) const;

    // --- legacy chunks ---
    /// Reads a chunk body of `size` bytes from `in`: kind 1 "SMPL", 2 "SYNT",
    /// 3 "PTCH", 4 "LIPL"; other kinds are ignored. Throws
    /// CarPaintErrorOf<std::runtime_error> with the chunk's message for a
    /// body of the wrong size or content, and "Unexpected end of chunk data"
    /// when the stream ends early.
    void readChunk(int kind, std::istream& in, std::uint64_t size);
    void readSynthChunk(std::istream& in, std::uint64_t size);
    /// In the most frontal view, every ring of lights around the most frontal
    /// light shows the map of the ring's lowest light.
    void unifyTopViewSynthMaps();

    // --- material file ---
    /// Replaces the flake data with that of a flakes node (null: a reset,
    /// empty record). Throws CarPaintErrorOf<std::runtime_error> "Wrong synth
    /// table size" for a "SynthMap" that does not fit the synthesis size, the
    /// rows per view or its own length, and "Cannot read flake patches" for a
    /// failed patch read.
    void loadFromNode(const lumf::LumfCarpaintFlakesNode* node);

private:
    void readSampleChunk(std::istream& in, std::uint64_t size);
    void readPatchChunk(std::istream& in, std::uint64_t size);
    void readLightInterpolationChunk(std::istream& in, std::uint64_t size);
    /// Adds w * the map's texel of `lookup` for light `light` of view `view`
    /// to `out`; nothing for a light or map that does not exist.
    void addLightTexel(float* out, float w, std::size_t view, std::int64_t light,
        const FlakeTexelLookup& lookup) const;
};

/// `neighbours` becomes the set of the other two corners of every triangle
/// (index triples) that has a corner in `vertices`.
void collectTriangleNeighbours(const std::vector<std::int32_t>& triangles,
    const std::set<std::int32_t>& vertices, std::set<std::int32_t>& neighbours);

/// Sets the cells of an N x N parabolic grid clipped to the unit disk: the
/// row table is derived from N, `cells` are taken as they are.
void setDiskCells(utils::ScatteredDataInterpolator& interpolator, std::int32_t resolution,
    std::vector<utils::ScatteredDataInterpolator::Cell> cells);

} // namespace MIRAVEL::carpaint
