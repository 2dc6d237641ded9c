#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/GLError.h>

#include <ov/image/Image.h>

#include <GL/glew.h>

#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

const GLenum kFloatInternal[5] = { 0, GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F };
const GLenum kPixelFormat[5] = { 0, GL_RED, GL_RG, GL_RGB, GL_RGBA };

} // namespace

void CubeMapTexture::createGL(int levels)
{
    releaseGL();
    m_target = GL_TEXTURE_CUBE_MAP;
    clearGLError("CubeMapTexture::createGL");
    glGenTextures(1, &m_id);
    glBindTexture(GL_TEXTURE_CUBE_MAP, m_id);
    checkGLError("Cannot generate cube map texture");
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER,
        levels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, levels > 0 ? levels - 1 : 0);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    checkGLError("Cannot set cube map texture parameters");
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void CubeMapTexture::uploadFace(int face, const ov::Image<float>& image, int level)
{
    const std::uint64_t channels = image.getChannels();
    if (channels < 1 || channels > 4)
        throw std::runtime_error("Texture format not supported");
    clearGLError("CubeMapTexture::uploadFace");
    glBindTexture(GL_TEXTURE_CUBE_MAP, m_id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), level,
        static_cast<GLint>(kFloatInternal[channels]), static_cast<GLsizei>(image.getWidth()),
        static_cast<GLsizei>(image.getHeight()), 0, kPixelFormat[channels], GL_FLOAT,
        image.getData());
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    checkGLError("Cannot upload cube map face");
}

void CubeMapTexture::upload()
{
    createGL(1);
}

} // namespace MIRAVEL::mview
