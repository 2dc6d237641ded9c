#pragma once

#include <miravel/utils/Texture.h>

#include <array>
#include <cstdint>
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
