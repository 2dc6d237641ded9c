#pragma once

#include <miravel/mview/ShadowMappingTechnique.h>

namespace MIRAVEL::mview {

/// Shadow maps of spot lights: one perspective 2-D depth map per light
/// (spotShadowProjection), compared in hardware; lookups beyond the map
/// are lit. The lookup widens its taps with the light size.
class BasicSpotLightShadowMapping final : public ShadowMappingTechnique {
public:
    using ShadowMappingTechnique::ShadowMappingTechnique;

    std::shared_ptr<ShadowMap> createTextures() override;
    /// Only spot lights into SpotLightShadowMaps render.
    void renderShadowMap(const ShadowDrawCallback& draw, const ShadowBox& box, const Light& light,
        ShadowMap& map, bool update) override;
    ShadowFunctionCode getShaderCode(const std::vector<ShadowMap*>& shadowMaps) const override;
    /// Throws std::invalid_argument for a map that is no SpotLightShadowMap.
    void setUniforms(const std::vector<ShadowMap*>& shadowMaps, GLSLShaderProgram& program,
        int& textureUnit) override;
};

} // namespace MIRAVEL::mview
