/*
 * Shadow mapping for point lights with one depth cube map per light. A geometry shader copies each
 * triangle to all six faces, so the casters are drawn once per light instead of six times.
 * renderShadowMap stores the near and far planes in the map, and setUniforms later passes them on
 * with the cube textures, so a map has to be rendered before its uniforms are set.
 */
#include <miravel/mview/BasicPointLightShadowMapping.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/PointShadowProjection.h>
#include <miravel/mview/ShadowMap.h>
#include <miravel/mview/ShadowProgramBinder.h>
#include <miravel/mview/ShadowShaderCode.h>

#include <ov/base/Error.h>

#include <GL/glew.h>

#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

// Positions only: the stage before may be a vertex or a tessellation stage,
// whose other outputs differ in name, and the depth pass reads none of them.
// The shadow pass sets "m44_mvp" to the identity, so gl_Position arrives in
// world coordinates.
const char* const kLayeredGeometrySource = R"(#version 400
layout(triangles) in;
layout(triangle_strip, max_vertices = 18) out;
uniform mat4 m44_faces_mvp[6];
void main()
{
    for (int layer = 0; layer < 6; ++layer) {
        for (int i = 0; i < 3; ++i) {
            gl_Layer = layer;
            gl_Position = m44_faces_mvp[layer] * gl_in[i].gl_Position;
            EmitVertex();
        }
        EndPrimitive();
    }
}
)";

} // namespace

BasicPointLightShadowMapping::BasicPointLightShadowMapping(std::uint64_t mapSize)
    : ShadowMappingTechnique(mapSize)
    , m_layeredGeometryShader(GL_GEOMETRY_SHADER)
{
    // The source emits 6 faces times 3 corners, 18 vertices per triangle, which its max_vertices
    // has to cover.
    m_layeredGeometryShader.setSource(kLayeredGeometrySource);
}

std::shared_ptr<ShadowMap> BasicPointLightShadowMapping::createTextures()
{
    auto map = std::make_shared<PointLightShadowMap>();
    clearGLError("createTextures");
    glGenTextures(1, &map->depthTexture);
    checkGLError("Cannot generate shadow cube map texture");
    glActiveTexture(GL_TEXTURE0);
    checkGLError("Cannot switch to tex unit 0");
    glBindTexture(GL_TEXTURE_CUBE_MAP, map->depthTexture);
    checkGLError("Cannot bind shadow cube map texture");
    // Only level 0 gets storage below, and GL's default minifying filter expects mipmaps, without
    // which the cube map would be incomplete.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // A core context refuses GL_CLAMP.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    checkGLError("Set shadow cube map texture parameters");
    const auto size = static_cast<GLsizei>(getMapSize());
    // The face targets are consecutive, from +X, -X, +Y, -Y, +Z to -Z. The geometry shader's
    // gl_Layer counts in the same order, so the projection's faces must follow it too.
    for (GLenum face = 0; face < 6; ++face) {
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_DEPTH_COMPONENT24, size, size, 0,
            GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        checkGLError("Cannot create shadow cube map face");
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    checkGLError("Unbind cube texture");
    return map;
}

void BasicPointLightShadowMapping::renderShadowMap(
    const ShadowDrawCallback& draw, const ShadowBox& box, const Light& light, ShadowMap& map, bool)
{
    Vec3f position {};
    // A light that casts no point shadow leaves the map unchanged, its planes included.
    if (!pointShadowCaster(light, position))
        return;
    const PointShadowProjection projection = pointShadowProjection(box, position, getMapSize());
    map.nearPlane = projection.nearPlane;
    map.farPlane = projection.farPlane;
    ShadowProgramBinder binder(0, depthFragmentShader(), &m_layeredGeometryShader);
    binder.centerOfProjection = { position[0], position[1], position[2], 1 };
    // Entry i is the matrix for cube face i; the shader's array has exactly six.
    binder.faceMatrices.assign(projection.faces.begin(), projection.faces.end());
    const auto size = static_cast<float>(getMapSize());
    runShadowPass(
        map, 1.1f, 4.0f,
        [&] {
            draw(binder, { size, size });
        },
        "Set face as depth attachment");
}

ShadowFunctionCode BasicPointLightShadowMapping::getShaderCode(
    const std::vector<ShadowMap*>& shadowMaps) const
{
    return { kPointShadowFunction, pointShadowShaderCode(shadowMaps.size()) };
}

// Each map takes one texture unit, and textureUnit is moved past them for the next user: two maps
// starting at unit 5 take 5 and 6 and leave 7. Their planes are packed as near, far, near, far,
// one vec2 per map.
void BasicPointLightShadowMapping::setUniforms(
    const std::vector<ShadowMap*>& shadowMaps, GLSLShaderProgram& program, int& textureUnit)
{
    const int count = static_cast<int>(shadowMaps.size());
    std::vector<unsigned int> textures;
    // Sampler name 0 means no sampler object in GL, so the filters set on the texture apply.
    std::vector<unsigned int> samplers(shadowMaps.size(), 0);
    std::vector<float> nearFar;
    for (ShadowMap* map : shadowMaps) {
        // A null entry fails this cast as well. The throw comes before any uniform is set or
        // textureUnit is advanced.
        if (dynamic_cast<PointLightShadowMap*>(map) == nullptr)
            throw ov::ErrorOf<std::invalid_argument>(
                "Point light shadows: a map of another kind in the list");
        textures.push_back(map->getTexture());
        nearFar.push_back(map->nearPlane);
        nearFar.push_back(map->farPlane);
    }
    program.setTextures("shadowMapsPt", GL_TEXTURE_CUBE_MAP,
        GL_TEXTURE0 + static_cast<unsigned int>(textureUnit), textures.data(), samplers.data(),
        count);
    textureUnit += count;
    // With an empty list there are no planes to send, so the uniform is not looked up.
    if (count > 0)
        program.setUniform2fArray(
            program.getUniformLocation("v2ShadowPtNearFar"), nearFar.data(), count);
}

} // namespace MIRAVEL::mview
