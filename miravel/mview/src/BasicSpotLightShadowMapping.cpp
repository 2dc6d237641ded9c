/*
 * Renders the shadow maps of spot lights and feeds them to the lighting shader. A map made by
 * createTextures is filled by renderShadowMap, which stores the projection values in it beside the
 * depth image. setUniforms later reads those values back for the program that uses the text from
 * getShaderCode. The map object thus carries the state from the depth pass to the lighting pass,
 * so it has to be rendered before its values mean anything.
 */
#include <miravel/mview/BasicSpotLightShadowMapping.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/ShadowMap.h>
#include <miravel/mview/ShadowProgramBinder.h>
#include <miravel/mview/ShadowShaderCode.h>
#include <miravel/mview/SpotShadowProjection.h>

#include <ov/base/Error.h>

#include <stdexcept>

namespace MIRAVEL::mview {

std::shared_ptr<ShadowMap> BasicSpotLightShadowMapping::createTextures()
{
    auto map = std::make_shared<SpotLightShadowMap>();
    createComparingDepthTexture(*map, true);
    return map;
}

void BasicSpotLightShadowMapping::renderShadowMap(
    const ShadowDrawCallback& draw, const ShadowBox& box, const Light& light, ShadowMap& map, bool)
{
    auto* spotMap = dynamic_cast<SpotLightShadowMap*>(&map);
    // Other light types and other kinds of map are passed over silently here, whereas setUniforms
    // throws for a map of another kind.
    if (light.getType() != 1 || spotMap == nullptr)
        return;
    const SpotShadowProjection projection = spotShadowProjection(
        box, light.position, light.direction, light.falloffAngle, getMapSize());
    // These values and the mvp used for drawing come from one projection, so that lookups in the
    // shader agree with the stored depths.
    spotMap->lightMatrix = projection.lightMatrix;
    spotMap->nearPlane = projection.nearPlane;
    spotMap->farPlane = projection.farPlane;
    spotMap->nearWidth = projection.nearWidth;
    ShadowProgramBinder binder(1, depthFragmentShader(), nullptr);
    binder.mvp = projection.mvp;
    binder.centerOfProjection = { light.position[0], light.position[1], light.position[2], 1 };
    const auto size = static_cast<float>(getMapSize());
    runShadowPass(
        map, 1.1f, 4.0f,
        [&] {
            draw(binder, { size, size });
        },
        "Cannot bind shadow map to frame buffer");
}

ShadowFunctionCode BasicSpotLightShadowMapping::getShaderCode(
    const std::vector<ShadowMap*>& shadowMaps) const
{
    return { kSpotShadowFunction, spotShadowShaderCode(shadowMaps.size()) };
}

void BasicSpotLightShadowMapping::setUniforms(
    const std::vector<ShadowMap*>& shadowMaps, GLSLShaderProgram& program, int& textureUnit)
{
    std::vector<float> nearFarWidth;
    for (ShadowMap* map : shadowMaps) {
        const auto* spotMap = dynamic_cast<SpotLightShadowMap*>(map);
        if (spotMap == nullptr)
            throw ov::ErrorOf<std::invalid_argument>(
                "Spot light shadows: a map of another kind in the list");
        // Three floats per map, in list order. The near width is sent as its reciprocal, 0.5
        // becoming 2.0, so it must not be zero.
        nearFarWidth.insert(nearFarWidth.end(),
            { spotMap->nearPlane, spotMap->farPlane, 1.0f / spotMap->nearWidth });
    }
    setTexturesAndMatrices(shadowMaps, program, textureUnit, "shadowMapsSp", "m44MVPsShadowSp");
    if (!shadowMaps.empty())
        program.setUniform3fArray(program.getUniformLocation("v3NearFarWNearShadowSp"),
            nearFarWidth.data(), static_cast<int>(shadowMaps.size()));
}

} // namespace MIRAVEL::mview
