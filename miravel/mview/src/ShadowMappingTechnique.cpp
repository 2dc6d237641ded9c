/*
 * Holds the GL work shared by the shadow techniques: creating a depth texture that compares on
 * lookup, rendering casters into a map, and passing maps and light matrices to a shading program.
 * A single framebuffer, made in the constructor, serves all passes; a map is attached to it only
 * while its pass runs. A GL context must be current from construction through destruction.
 */
#include <miravel/mview/ShadowMappingTechnique.h>

#include <miravel/mview/GLError.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/ShadowMap.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {

ShadowMappingTechnique::ShadowMappingTechnique(std::uint64_t mapSize)
    : m_mapSize(mapSize)
    , m_depthFragmentShader(GL_FRAGMENT_SHADER)
{
    // Depth is written without any help from the fragment stage, so an empty main is enough for a
    // depth-only pass.
    m_depthFragmentShader.setSource("#version 400\nvoid main() {}");
    clearGLError("ShadowMappingTechnique");
    glGenFramebuffers(1, &m_framebuffer);
    checkGLError("Create framebuffer for shadow mapping");
}

ShadowMappingTechnique::~ShadowMappingTechnique()
{
    if (m_framebuffer != 0)
        glDeleteFramebuffers(1, &m_framebuffer);
}

// litBeyondEdge decides what lookups outside the map see: a border at the farthest depth, which
// counts as lit, or the depth of the nearest edge texel.
void ShadowMappingTechnique::createComparingDepthTexture(ShadowMap& map, bool litBeyondEdge) const
{
    clearGLError("createTextures");
    glGenTextures(1, &map.depthTexture);
    checkGLError("Create shadow texture");
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, map.depthTexture);
    checkGLError("Bind shadow texture");
    const auto size = static_cast<GLsizei>(m_mapSize);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
        GL_FLOAT, nullptr);
    checkGLError("Create shadow texture image");
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // A core context refuses GL_CLAMP; clamping to the edge keeps lookups
    // outside the map at the border depth just the same.
    const GLint wrap = litBeyondEdge ? GL_CLAMP_TO_BORDER : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (litBeyondEdge) {
        // With GL_LEQUAL, a border depth of 1 lets a reference depth of 0.7, or any other up to 1,
        // pass as lit.
        const GLfloat far[4] = { 1, 1, 1, 1 };
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // Lookups now return the result of comparing a reference depth with the stored one, as
    // sampler2DShadow expects, instead of the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    checkGLError("Set shadow texture parameters");
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Takes one texture unit per map and moves textureUnit past them: starting at 3 with two maps,
// units 3 and 4 are used and the caller continues at 5.
void ShadowMappingTechnique::setTexturesAndMatrices(const std::vector<ShadowMap*>& shadowMaps,
    GLSLShaderProgram& program, int& textureUnit, const char* samplers, const char* matrices)
{
    const int count = static_cast<int>(shadowMaps.size());
    std::vector<unsigned int> textures;
    // Sampler name 0 means no sampler object, so the filter and compare settings stored in each
    // texture stay in force.
    std::vector<unsigned int> samplerObjects(shadowMaps.size(), 0);
    std::vector<float> values;
    textures.reserve(shadowMaps.size());
    values.reserve(16 * shadowMaps.size());
    for (const ShadowMap* map : shadowMaps) {
        textures.push_back(map->getTexture());
        // Matrices follow one another in the order of the textures, 16 floats each, so one shader
        // index selects both the map and its matrix.
        values.insert(values.end(), map->lightMatrix.begin(), map->lightMatrix.end());
    }
    program.setTextures(samplers, GL_TEXTURE_2D,
        GL_TEXTURE0 + static_cast<unsigned int>(textureUnit), textures.data(),
        samplerObjects.data(), count);
    textureUnit += count;
    if (count > 0)
        program.setUniformMatrix4fArray(
            program.getUniformLocation(matrices), values.data(), count, true);
}

// Runs draw with the map as the only render target. Framebuffer, draw buffer and depth mask return
// to their values on entry, also when draw throws; culling ends enabled and polygon offset
// disabled whatever they were before.
void ShadowMappingTechnique::runShadowPass(const ShadowMap& map, float offsetFactor,
    float offsetUnits, const std::function<void()>& draw, const char* attachCheck)
{
    clearGLError("runShadowPass");
    GLint previousFramebuffer = 0;
    GLint previousDrawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_DRAW_BUFFER, &previousDrawBuffer);
    GLboolean previousDepthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &previousDepthMask);
    const auto restore = [&] {
        glDepthMask(previousDepthMask);
        glFramebufferTexture(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);
        glEnable(GL_CULL_FACE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
        checkGLError("Set frame buffer back to original value");
        // The draw buffer is state of the bound framebuffer, so the previous framebuffer has to be
        // bound again before this call.
        glDrawBuffer(static_cast<GLenum>(previousDrawBuffer));
        checkGLError("Set draw buffer back to original value");
    };
    try {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
        checkGLError("Bind frame buffer for shadow map rendering");
        // A cube map is attached whole, as a layered target.
        glFramebufferTexture(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, map.getTexture(), 0);
        checkGLError(attachCheck);
        glDrawBuffer(GL_NONE);
        checkGLError("Set draw buffer to none");
        // The offset shifts stored depths relative to the surface, which counters surfaces
        // shadowing themselves. Culling is off so that triangles cast shadows whichever side faces
        // the light.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(offsetFactor, offsetUnits);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        // A pass of transparent surfaces may have left depth writes off; the
        // clear and the map need them.
        glDepthMask(GL_TRUE);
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
