#pragma once

#include <miravel/mview/ShadowMappingTechnique.h>

namespace MIRAVEL::mview {

/// Shadow maps of directional lights: one orthographic 2-D depth map per
/// light, looked up with hardware depth comparison.
class BasicDirLightShadowMapping final : public ShadowMappingTechnique {
public:
    using ShadowMappingTechnique::ShadowMappingTechnique;

    std::shared_ptr<ShadowMap> createTextures() override;
    /// An orthographic view along the light's direction over `box`
    /// (directionalShadowProjection); only directional lights render.
    void renderShadowMap(const ShadowDrawCallback& draw, const ShadowBox& box, const Light& light,
        ShadowMap& map, bool update) override;
    ShadowFunctionCode getShaderCode(const std::vector<ShadowMap*>& shadowMaps) const override;
    void setUniforms(const std::vector<ShadowMap*>& shadowMaps, GLSLShaderProgram& program,
        int& textureUnit) override;
};

} // namespace MIRAVEL::mview
