/*
 * Holds an environment as an OpenGL cube map that is filled in one of two ways. Either setLatLong
 * supplies a picture and upload() builds and sends the faces, or a caller runs createGL and then
 * uploadFace for each face and level. In the second case no host picture exists, so
 * createLatLongPyramid reads the faces back from GL. m_id tells whether a texture exists, and
 * m_internalFormat being 0 means that its format is still open.
 */
#include <miravel/mview/CubeMapFaces.h>
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/GLError.h>

#include <ov/base/Error.h>
#include <ov/image/Image.h>

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::mview {

CubeMapFormats cubeMapGLFormats(std::uint64_t channels)
{
    switch (channels) {
    case 1:
        return { GL_R32F, GL_RED, GL_FLOAT };
    case 2:
        return { GL_RG32F, GL_RG, GL_FLOAT };
    case 3:
        return { GL_RGB32F, GL_RGB, GL_FLOAT };
    case 4:
        return { GL_RGBA32F, GL_RGBA, GL_FLOAT };
    default:
        throw ov::ErrorOf<std::runtime_error>("Texture format not supported");
    }
}

CubeMapTexture::CubeMapTexture(float baseAngle)
    : CubeMapBase(baseAngle)
{
    m_target = GL_TEXTURE_CUBE_MAP;
}

CubeMapTexture::~CubeMapTexture() = default;

void CubeMapTexture::setLatLong(const utils::Texture<float>& picture)
{
    // upload() does nothing while m_id is set, so the old texture has to go before a new picture
    // can reach GL.
    releaseGL();
    CubeMapBase::setLatLong(picture);
}

std::unique_ptr<std::vector<utils::Texture<float>>> CubeMapTexture::createLatLongPyramid()
{
    // The read-back below is only for textures filled through uploadFace; with a host picture, or
    // with no texture, the base class does the work.
    if (m_id == 0 || m_latLong.getElementCount() != 0)
        return CubeMapBase::createLatLongPyramid();
    std::array<utils::Texture<float>, 6> faces;
    std::array<const utils::Texture<float>*, 6> facePointers {};
    for (int face = 0; face < 6; ++face) {
        readImage(faces[std::size_t(face)], 0, int(GL_TEXTURE_CUBE_MAP_POSITIVE_X) + face);
        facePointers[std::size_t(face)] = &faces[std::size_t(face)];
    }
    // A face edge of 600 gives a = 200 and a 1600 x 800 picture.
    const std::uint64_t a = m_faceEdge / 3;
    utils::Texture<float> picture(8 * a, 4 * a, 1, faces[0].getChannels());
    fillLatLongFromCube(picture, facePointers);
    const auto levels
        = std::max<std::size_t>(1, std::size_t(std::log(double(8 * a)) / std::log(2.0)));
    // Only level 0 gets pixels here; the other levels stay default-constructed. A width of 1600
    // has a base-2 logarithm of about 10.6, hence 10 levels.
    auto pyramid = std::make_unique<std::vector<utils::Texture<float>>>(levels);
    (*pyramid)[0] = std::move(picture);
    return pyramid;
}

void CubeMapTexture::dropGLTexture()
{
    releaseGL();
}

void CubeMapTexture::releaseGL()
{
    GLTexture::releaseGL();
    // Zero formats let chooseFormats pick anew from the channel count of the next upload.
    m_internalFormat = m_pixelFormat = m_componentType = 0;
}

void CubeMapTexture::release()
{
    dropGLTexture();
    clear();
}

bool CubeMapTexture::hasHostData() const
{
    // A texture alone counts too, since createLatLongPyramid can read its faces back.
    return m_id != 0 || m_latLong.getElementCount() != 0;
}

void CubeMapTexture::chooseFormats(std::uint64_t channels)
{
    // The first face uploaded after releaseGL fixes the format for the whole texture, so the faces
    // and levels that follow need the same channel count.
    if (m_internalFormat != 0)
        return;
    const CubeMapFormats formats = cubeMapGLFormats(channels);
    m_internalFormat = formats.internalFormat;
    m_pixelFormat = formats.format;
    m_componentType = formats.componentType;
}

void CubeMapTexture::createTexture(int levels)
{
    // Errors left by earlier GL calls are dropped first, so that the checks below report only this
    // method's own.
    clearGLError("CubeMapTexture");
    releaseGL();
    m_target = GL_TEXTURE_CUBE_MAP;
    glGenTextures(1, &m_id);
    checkGLError("Cannot generate cube map texture");
    m_magFilter = GL_LINEAR;
    m_minFilter = levels >= 2 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    m_wrapS = m_wrapT = m_wrapR = GL_CLAMP_TO_EDGE;
    const ScopedTextureBinding binding(*this, true);
    // GL expects a full mipmap chain by default; without this limit a shorter one would leave the
    // texture incomplete under the mipmap filter. A single level uses GL_LINEAR instead and needs
    // no limit.
    if (levels >= 2)
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GLint(m_minFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GLint(m_magFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GLint(m_wrapS));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GLint(m_wrapT));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GLint(m_wrapR));
    // Lets filtering blend across face borders, which would otherwise show as seams. This is state
    // of the whole context, not of this texture.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    checkGLError("Cannot set cube map texture parameters");
}

void CubeMapTexture::createGL(int levels)
{
    createTexture(levels);
}

void CubeMapTexture::uploadFace(int face, const ov::Image<float>& image, int level)
{
    chooseFormats(image.getChannels());
    // createLatLongPyramid sizes its picture from this edge, so level 0 has to be among the
    // uploaded levels.
    if (level == 0)
        m_faceEdge = image.getWidth();
    clearGLError("CubeMapTexture::uploadFace");
    const ScopedTextureBinding binding(*this, true);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), level,
        static_cast<GLint>(m_internalFormat), static_cast<GLsizei>(image.getWidth()),
        static_cast<GLsizei>(image.getHeight()), 0, m_pixelFormat, GL_FLOAT, image.getData());
    checkGLError("Cannot upload cube map face");
}

void CubeMapTexture::upload()
{
    if (m_id != 0 || m_latLong.getElementCount() == 0)
        return;
    // The built faces are kept, so an upload after dropGLTexture sends them again without
    // resampling the picture.
    if (!m_facesBuilt) {
        m_faces = buildCubeFaces(1536, nullptr);
        m_facesBuilt = true;
    }
    // Has to come before the first uploadFace: it creates the texture to bind and clears the
    // formats.
    createTexture(int(m_faces.size()));
    for (std::size_t level = 0; level < m_faces.size(); ++level)
        for (int face = 0; face < 6; ++face)
            uploadFace(face, m_faces[level][std::size_t(face)], int(level));
}

} // namespace MIRAVEL::mview
