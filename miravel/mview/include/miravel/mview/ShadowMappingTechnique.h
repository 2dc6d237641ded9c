#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace MIRAVEL::mview {

class GLSLShaderProgram;
class ShadowMap;

/// The shadow mapping of one light kind: makes the maps of its lights and,
/// for a material program, binds them and sets their uniforms.
class ShadowMappingTechnique {
public:
    /// `mapSize`: edge of every map in texels. Creates the framebuffer the
    /// maps are rendered through (GL thread).
    explicit ShadowMappingTechnique(std::uint64_t mapSize);
    virtual ~ShadowMappingTechnique();
    ShadowMappingTechnique(const ShadowMappingTechnique&) = delete;
    ShadowMappingTechnique& operator=(const ShadowMappingTechnique&) = delete;

    std::uint64_t getMapSize() const { return m_mapSize; }

    /// A new map of this kind with its depth texture (GL thread).
    virtual std::shared_ptr<ShadowMap> createTextures() = 0;

    /// `shadowMaps`: the scene's maps of this kind, in its order (owned by the
    /// scene). Textures take units from `textureUnit` (in/out).
    virtual void setUniforms(
        const std::vector<ShadowMap*>& shadowMaps, GLSLShaderProgram& program, int& textureUnit)
        = 0;

protected:
    /// Renders `draw` into the depth texture of `map` through the framebuffer
    /// with the given polygon offset, then restores the caller's framebuffer
    /// and draw buffer, also when `draw` throws (the exception passes on).
    void runShadowPass(const ShadowMap& map, float offsetFactor, float offsetUnits,
        const std::function<void()>& draw);

private:
    std::uint64_t m_mapSize;
    unsigned int m_framebuffer = 0;
};

} // namespace MIRAVEL::mview
