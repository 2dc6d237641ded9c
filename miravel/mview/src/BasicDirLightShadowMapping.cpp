/*
 * Shadow mapping for directional lights with one depth texture per light. renderShadowMap draws
 * the casters and stores the light matrix in the map, so it has to run before a shader samples
 * that map with its matrix.
 */
#include <miravel/mview/BasicDirLightShadowMapping.h>
#include <miravel/mview/DirectionalShadowProjection.h>

#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/ShadowMap.h>
#include <miravel/mview/ShadowProgramBinder.h>
#include <miravel/mview/ShadowShaderCode.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {

std::shared_ptr<ShadowMap> BasicDirLightShadowMapping::createTextures()
{
    auto map = std::make_shared<DirLightShadowMap>();
    createComparingDepthTexture(*map, false);
    return map;
}

void BasicDirLightShadowMapping::renderShadowMap(
    const ShadowDrawCallback& draw, const ShadowBox& box, const Light& light, ShadowMap& map, bool)
{
    // Lights of another type return here, leaving the map's matrix and depth as they were.
    if (light.getType() != 4)
        return;
    const DirectionalShadowProjection projection
        = directionalShadowProjection(box, light.direction);
    map.lightMatrix = projection.lightMatrix;
    ShadowProgramBinder binder(4, depthFragmentShader(), nullptr);
    binder.mvp = projection.mvp;
    const auto size = static_cast<float>(getMapSize());
    runShadowPass(map, 1.0f, 2.0f, [&] { draw(binder, { size, size }); });
    // Leaves a slope factor of 1 and no constant offset in the GL state, which counts only while
    // polygon offset is enabled.
    glPolygonOffset(1.0f, 0.0f);
}

ShadowFunctionCode BasicDirLightShadowMapping::getShaderCode(
    const std::vector<ShadowMap*>& shadowMaps) const
{
    return { kDirectionalShadowFunction, directionalShadowShaderCode(shadowMaps.size()) };
}

void BasicDirLightShadowMapping::setUniforms(
    const std::vector<ShadowMap*>& shadowMaps, GLSLShaderProgram& program, int& textureUnit)
{
    setTexturesAndMatrices(shadowMaps, program, textureUnit, "shadowMapsDir", "m44MVPsShadowDir");
}

} // namespace MIRAVEL::mview
