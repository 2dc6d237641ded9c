#pragma once

#include <cstdint>
#include <vector>

namespace MIRAVEL::mview {

class GLSLShaderProgram;

/// The shadow mapping of one light kind. So far what the generated
/// programs' uniforms call: setting the technique's shadow uniforms and
/// binding its shadow textures for the maps of its kind.
class ShadowMappingTechnique {
public:
    virtual ~ShadowMappingTechnique() = default;

    /// `shadowMaps`: the indices of the lights of this kind that have shadow
    /// maps, in order. Textures take units from `textureUnit` (in/out).
    virtual void setUniforms(
        const std::vector<std::uint64_t>& shadowMaps, GLSLShaderProgram& program, int& textureUnit)
        = 0;
};

} // namespace MIRAVEL::mview
