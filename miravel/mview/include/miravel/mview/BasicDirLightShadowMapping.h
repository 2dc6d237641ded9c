#pragma once

#include <miravel/mview/ShadowMappingTechnique.h>

namespace MIRAVEL::mview {

/// Shadow maps of directional lights: one orthographic 2-D depth map per
/// light, looked up with hardware depth comparison.
class BasicDirLightShadowMapping final : public ShadowMappingTechnique {
public:
    using ShadowMappingTechnique::ShadowMappingTechnique;

    std::shared_ptr<ShadowMap> createTextures() override;
    void setUniforms(const std::vector<ShadowMap*>& shadowMaps, GLSLShaderProgram& program,
        int& textureUnit) override;
};

} // namespace MIRAVEL::mview
