/*
 * Keeps a latitude-longitude picture with optional further levels and resamples them into the six
 * faces of a cube map. Replacing or clearing the picture drops the stored faces and resets
 * m_facesBuilt, so that old faces are not taken for current ones. buildCubeFaces returns its
 * result without storing it.
 */
#include <miravel/mview/CubeMapBase.h>
#include <miravel/mview/CubeMapFaces.h>

#include <ov/base/ProgressListener.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::mview {

CubeMapBase::CubeMapBase(float baseAngle)
    : m_baseAngle(baseAngle)
{
}

CubeMapBase::~CubeMapBase() = default;

void CubeMapBase::setLatLong(const utils::Texture<float>& picture)
{
    m_latLong = picture;
    m_faces.clear();
    m_facesBuilt = false;
}

std::unique_ptr<std::vector<utils::Texture<float>>> CubeMapBase::createLatLongPyramid()
{
    if (m_latLong.getElementCount() == 0)
        return nullptr;
    const double largest = double(std::max(m_latLong.getWidth(), m_latLong.getHeight()));
    // The level count is the logarithm to base 2 rounded down, at least 1: a 1000 x 500 picture
    // gives 9. Only entry 0 is filled here; the others stay empty.
    const auto levels = std::max<std::size_t>(1, std::size_t(std::log(largest) / std::log(2.0)));
    auto pyramid = std::make_unique<std::vector<utils::Texture<float>>>(levels);
    (*pyramid)[0] = m_latLong;
    return pyramid;
}

void CubeMapBase::dropGLTexture()
{
}

std::vector<CubeFaceSet> CubeMapBase::buildCubeFaces(
    std::uint64_t maxEdge, ov::ProgressListener* progress) const
{
    const std::size_t levels = 1 + m_levels.size();
    const std::uint64_t threeQuarters = 3 * m_latLong.getHeight() / 4;
    // The edge is three quarters of the picture's height, capped by maxEdge: height 512 gives 384,
    // or 256 with that cap.
    const std::uint64_t edge0
        = maxEdge < threeQuarters ? maxEdge : std::max<std::uint64_t>(threeQuarters, 1);
    const std::uint64_t channels = m_latLong.getChannels();
    std::vector<CubeFaceSet> faces(levels);
    std::size_t done = 0;
    for (std::size_t k = 0; k < levels; ++k) {
        const utils::Texture<float>& source = k == 0 ? m_latLong : m_levels[k - 1];
        // Halves per level, as mipmaps require, and stops at one texel: 256, 128, 64.
        const std::uint64_t edge = std::max<std::uint64_t>(edge0 >> k, 1);
        for (int face = 0; face < 6; ++face) {
            utils::Texture<float>& picture = faces[k][std::size_t(face)];
            picture = utils::Texture<float>(edge, edge, 1, channels);
            const CubeFaceAxes& axes = cubeFaceAxes(face);
            fillCubeFace(picture, axes.forward, axes.up, source);
            if (progress)
                progress->setProgress(double(++done) / double(6 * levels));
        }
    }
    return faces;
}

void CubeMapBase::clear()
{
    m_latLong.clear();
    m_levels.clear();
    m_faces.clear();
    m_facesBuilt = false;
}

} // namespace MIRAVEL::mview
