#pragma once

#include <miravel/mview/GLSLShader.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::mview {

class GLSLShaderProgram;
class ShadowMap;
class ShadowProgramBinder;
struct Light;

/// Corners (minimum, maximum) of the box a shadow map must cover.
using ShadowBox = std::array<std::array<float, 3>, 2>;

/// The scene's drawing of its shadow casters: for each caster it asks the
/// binder for the program of the caster's material, sets the object's
/// uniforms for the given target resolution and draws.
using ShadowDrawCallback = std::function<void(
    const ShadowProgramBinder& binder, const std::array<float, 2>& resolution)>;

/// The GLSL a technique adds to the lighting code and the name of the
/// lookup function in it.
struct ShadowFunctionCode {
    std::string functionName;
    std::string code;
};

/// The shadow mapping of one light kind: makes the maps of its lights,
/// renders them from the light and, for a material program, binds them and
/// sets their uniforms. Runs on the thread whose context is current.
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

    /// Renders the map of `light` over `box` by calling `draw` with this
    /// technique's binder. A light or map of a class the technique does not
    /// serve renders nothing and leaves the map as it was. `update` is
    /// accepted for the scene's calling convention and not read.
    virtual void renderShadowMap(const ShadowDrawCallback& draw, const ShadowBox& box,
        const Light& light, ShadowMap& map, bool update)
        = 0;

    /// The lookup function for the scene's maps of this kind.
    virtual ShadowFunctionCode getShaderCode(const std::vector<ShadowMap*>& shadowMaps) const = 0;

    /// `shadowMaps`: the scene's maps of this kind, in its order (owned by the
    /// scene). Textures take units from `textureUnit` (in/out).
    virtual void setUniforms(
        const std::vector<ShadowMap*>& shadowMaps, GLSLShaderProgram& program, int& textureUnit)
        = 0;

protected:
    /// Renders `draw` into the depth texture of `map` through the framebuffer
    /// with the given polygon offset, then restores the caller's framebuffer
    /// and draw buffer, also when `draw` throws (the exception passes on).
    /// `attachCheck`: the GL check text after attaching the map.
    void runShadowPass(const ShadowMap& map, float offsetFactor, float offsetUnits,
        const std::function<void()>& draw, const char* attachCheck = "Attach shadow map");

    /// Gives `map` a comparing 2-D depth texture of the map size (GL_LEQUAL
    /// against the stored depth, linear filtering). Lookups beyond the edge
    /// read the edge, or with `litBeyondEdge` the depth 1.
    void createComparingDepthTexture(ShadowMap& map, bool litBeyondEdge) const;

    /// Binds the maps' textures as GL_TEXTURE_2D to the sampler array
    /// `samplers` from `textureUnit` on (advancing it) and sets the matrix
    /// array `matrices` to their light matrices.
    static void setTexturesAndMatrices(const std::vector<ShadowMap*>& shadowMaps,
        GLSLShaderProgram& program, int& textureUnit, const char* samplers, const char* matrices);

    /// The fragment stage of shadow passes for programs without one: depth
    /// is all the pass writes.
    GLSLShader& depthFragmentShader() { return m_depthFragmentShader; }

private:
    std::uint64_t m_mapSize;
    unsigned int m_framebuffer = 0;
    GLSLShader m_depthFragmentShader;
};

} // namespace MIRAVEL::mview
