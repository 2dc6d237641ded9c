#pragma once

#include <vector>

namespace MIRAVEL::mview {

class GLSLShaderProgram;
class ShadowMap;

/// The shadow mapping of one light kind. So far what the generated
/// programs' uniforms call: setting the technique's shadow uniforms and
/// binding its shadow textures for the maps of its kind.
class ShadowMappingTechnique {
public:
    virtual ~ShadowMappingTechnique() = default;

    /// `shadowMaps`: the scene's maps of this kind, in its order (owned by the
    /// scene). Textures take units from `textureUnit` (in/out).
    virtual void setUniforms(
        const std::vector<ShadowMap*>& shadowMaps, GLSLShaderProgram& program, int& textureUnit)
        = 0;
};

} // namespace MIRAVEL::mview
