#pragma once

#include <miravel/mview/ShadowMappingTechnique.h>

namespace MIRAVEL::mview {

/// Shadow maps of point lights (and area lights, from their corners' mean):
/// one depth cube map per light, rendered in a single pass whose geometry
/// stage copies each triangle into the six faces. The lookup compares the
/// stored depths itself, so the maps have no comparison mode.
class BasicPointLightShadowMapping final : public ShadowMappingTechnique {
public:
    explicit BasicPointLightShadowMapping(std::uint64_t mapSize);

    std::shared_ptr<ShadowMap> createTextures() override;
    void renderShadowMap(const ShadowDrawCallback& draw, const ShadowBox& box, const Light& light,
        ShadowMap& map, bool update) override;
    ShadowFunctionCode getShaderCode(const std::vector<ShadowMap*>& shadowMaps) const override;
    /// Throws std::invalid_argument for a map that is no PointLightShadowMap.
    void setUniforms(const std::vector<ShadowMap*>& shadowMaps, GLSLShaderProgram& program,
        int& textureUnit) override;

private:
    GLSLShader m_layeredGeometryShader;
};

} // namespace MIRAVEL::mview
