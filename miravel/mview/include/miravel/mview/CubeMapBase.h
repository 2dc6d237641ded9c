#pragma once

#include <miravel/utils/Texture.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace ov {
class ProgressListener;
}

namespace MIRAVEL::mview {

/// Six face pictures in GL face order.
using CubeFaceSet = std::array<utils::Texture<float>, 6>;

/// An environment as a float lat-long picture (row 0 at the +z pole of the
/// picture frame), a chain of prefiltered levels and the cube faces built
/// from them. One writer at a time.
class CubeMapBase {
public:
    /// `baseAngle`: Gaussian angle (degrees) of prefiltered level 0.
    explicit CubeMapBase(float baseAngle);
    virtual ~CubeMapBase();
    CubeMapBase(const CubeMapBase&) = delete;
    CubeMapBase& operator=(const CubeMapBase&) = delete;

    /// Copies the picture and drops the cube faces; the levels stay.
    virtual void setLatLong(const utils::Texture<float>& picture);
    /// A caller-owned pyramid of max(1, floor(log2(max(W, H)))) levels with
    /// level 0 a copy of the picture and the others empty until
    /// `buildLatLongPyramid`; null without pixels.
    virtual std::unique_ptr<std::vector<utils::Texture<float>>> createLatLongPyramid();
    /// Called before the picture data change.
    virtual void dropGLTexture();

    /// One face set per level (the picture, then each prefiltered level),
    /// level k of edge e0 >> k, with e0 = maxEdge below floor(3H/4) and
    /// max(floor(3H/4), 1) otherwise.
    std::vector<CubeFaceSet> buildCubeFaces(
        std::uint64_t maxEdge, ov::ProgressListener* progress) const;
    /// Frees the picture, the levels and the faces.
    void clear();

    /// Kinds of prefiltered environment maps.
    enum PrefilterKind : int {
        GaussianChain = 0,
        Diffuse = 1,
        GGXOffsetLow = 2,
        GGXOffsetHigh = 3
    };
    /// Replaces the picture (and for the Gaussian chain the levels) by the
    /// environment of level 0 of `sourcePyramid` convolved with the kind's
    /// lobe: a chain of Gaussians doubling from `baseAngle` (wide levels
    /// resampled unless `forceFilter`), or one 64 x 32 diffuse or GGX map.
    /// Levels above 0 of the chain and the other maps are read from cache
    /// files named after `cacheBase` when usable, else computed and written
    /// there (a failed write only logs); an empty base uses no files. The
    /// pyramid is completed when a level is computed. Another kind makes
    /// nothing. Passes on the errors of `sphericalFilter`.
    void prefilterEnvironment(std::vector<utils::Texture<float>>& sourcePyramid, int kind,
        const std::filesystem::path& cacheBase, bool forceFilter, ov::ProgressListener* progress);
    /// Deletes the cache files of a kind: for the chain those of every
    /// angle `baseAngle` 2^i, i < 31.
    void removePrefilteredCache(int kind, const std::filesystem::path& cacheBase) const;
    /// The cache file of a diffuse or GGX map, or of the chain level of
    /// `angle` degrees.
    static std::filesystem::path prefilteredCachePath(
        const std::filesystem::path& cacheBase, int kind, float angle);

    const utils::Texture<float>& getLatLong() const { return m_latLong; }
    std::vector<utils::Texture<float>>& getLevels() { return m_levels; }
    const std::vector<CubeFaceSet>& getFaces() const { return m_faces; }
    bool hasFaces() const { return m_facesBuilt; }
    std::uint64_t getFaceEdge() const { return m_faceEdge; }
    float getBaseAngle() const { return m_baseAngle; }

protected:
    utils::Texture<float> m_latLong;
    std::vector<utils::Texture<float>> m_levels;
    std::vector<CubeFaceSet> m_faces;
    bool m_facesBuilt = false;
    std::uint64_t m_faceEdge = 0;
    float m_baseAngle;
};

} // namespace MIRAVEL::mview
