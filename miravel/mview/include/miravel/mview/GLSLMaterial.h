#pragma once

#include <miravel/mview/GLSLBase.h>
#include <miravel/mview/Material.h>

namespace MIRAVEL::mview {

/// The base of the renderer materials that draw with a generated program:
/// preparing builds the program, activating sets its uniforms and the tweak
/// colour, deactivating and unpreparing forward to the GLSL side. The
/// generator's setUniforms, unbind and releaseGL lead to the material's
/// activate, deactivate and unprepareGL, so that either way runs a
/// material's own additions. Concrete materials supply the fragment code;
/// the vertex code is the common vertex program of the built-in materials
/// unless they say otherwise.
class GLSLMaterial : public Material, public GLSLBase {
public:
    GLSLMaterial() = default;
    ~GLSLMaterial() override;

    /// True when the main program has a tessellation-evaluation stage.
    bool usesTessellation() const;
    bool usesGeometryShader() const;

    void prePrepareGL(const RenderSettings& settings, Scene& scene) override;
    /// buildProgram, then clears the rebuild flag (kept set when it throws).
    void prepareGL(const RenderSettings& settings, Scene& scene) override;
    /// The program's uniforms, then "v3_tweak_color"; nothing before the
    /// first preparation.
    void activate(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit) override;
    void deactivate() override;
    void unprepareGL() override;

    void setUniforms(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit) override;
    void unbind() override;
    void releaseGL() override;

    /// The common vertex program: object to world and clip space, the
    /// texture coordinate through "m33_tex", the tangent turned by
    /// "m33_tangent" about the normal, the outputs named for the stages
    /// that follow (tessellation, geometry or fragment stage).
    std::string getVertexShaderSource(const RenderSettings& settings, Scene* scene) override;

    /// The colour queries of the generator answer with the material's, at
    /// the scene's spectral wavelengths.
    Matrix3f getColorTransform(const RenderSettings& settings, Scene* scene) override;
    MatrixXfR getSpectralTransform(const RenderSettings& settings, Scene* scene) override;
    MatrixXdR getSystemResponse(const RenderSettings& settings, Scene* scene) override;
    MatrixXdR getResampledSpectra(Scene* scene) override;
    using Material::getColorTransform;
    using Material::getResampledSpectra;
    using Material::getSpectralTransform;
    using Material::getSystemResponse;
};

} // namespace MIRAVEL::mview
