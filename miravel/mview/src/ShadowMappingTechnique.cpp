#include <miravel/mview/ShadowMappingTechnique.h>

#include <miravel/mview/GLError.h>
#include <miravel/mview/ShadowMap.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {

ShadowMappingTechnique::ShadowMappingTechnique(std::uint64_t mapSize)
    : m_mapSize(mapSize)
{
    clearGLError("ShadowMappingTechnique");
    glGenFramebuffers(1, &m_framebuffer);
    checkGLError("Create framebuffer for shadow mapping");
}

ShadowMappingTechnique::~ShadowMappingTechnique()
{
    if (m_framebuffer != 0)
        glDeleteFramebuffers(1, &m_framebuffer);
}

void ShadowMappingTechnique::runShadowPass(
    const ShadowMap& map, float offsetFactor, float offsetUnits, const std::function<void()>& draw)
{
    clearGLError("runShadowPass");
    GLint previousFramebuffer = 0;
    GLint previousDrawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_DRAW_BUFFER, &previousDrawBuffer);
    const auto restore = [&] {
        glFramebufferTexture(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);
        glEnable(GL_CULL_FACE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
        checkGLError("Set frame buffer back to original value");
        glDrawBuffer(static_cast<GLenum>(previousDrawBuffer));
        checkGLError("Set draw buffer back to original value");
    };
    try {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
        checkGLError("Bind frame buffer for shadow map rendering");
        glFramebufferTexture(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, map.getTexture(), 0);
        glDrawBuffer(GL_NONE);
        checkGLError("Set draw buffer to none");
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(offsetFactor, offsetUnits);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        const auto size = static_cast<GLsizei>(m_mapSize);
        glViewport(0, 0, size, size);
        glClear(GL_DEPTH_BUFFER_BIT);
        draw();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace MIRAVEL::mview
