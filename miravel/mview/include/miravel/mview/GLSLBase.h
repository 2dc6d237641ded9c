#pragma once

#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/Matrix3.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>

#include <Eigen/Core>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::mview {

class Camera;
class Material;
class SceneObject;

/// The GLSL side of a renderer material: one shader object per stage, the
/// main program and the shadow-pass program variants. It assembles every
/// stage from a version line, defines, the fixed sources, the generated SH
/// code and the material's own code (the virtual source operations),
/// compiles and links, and rebuilds only what changed since the last build.
/// Runs on the thread whose context is current; takes no lock of its own.
/// Compile and link errors are logged and thrown on (std::runtime_error).
class GLSLBase {
public:
    GLSLBase();
    virtual ~GLSLBase();
    GLSLBase(const GLSLBase&) = delete;
    GLSLBase& operator=(const GLSLBase&) = delete;

    /// Brings every stage up to date for the settings, the scene's lights,
    /// shadow maps and transparency and the material, relinking when a stage
    /// changed. `scene` must not be null.
    virtual void buildProgram(const RenderSettings& settings, Scene* scene, Material& material);
    /// Makes the main program current and sets its uniforms for drawing
    /// `object` (may be null): matrices, tessellation values, every light
    /// (from one snapshot of the scene's lights), the colour matrices, the
    /// environment and the SH coefficients. Textures take units from
    /// `textureUnit` (in/out). Nothing at all before the first build.
    virtual void setUniforms(
        const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit);
    /// The per-object values only, into `program` (a shadow-pass variant).
    virtual void setObjectUniforms(
        const SceneObject* object, Scene& scene, GLSLShaderProgram& program, int width, int height);
    /// Makes no program current.
    virtual void unbind();
    /// Drops every GL object; the sources stay.
    virtual void releaseGL();
    /// The shadow-pass variant for a light kind (0 point, 1 spot, 4
    /// directional), made on first request, not linked here.
    virtual GLSLShaderProgram& getProgram(int key);

    virtual std::string getVertexShaderSource(const RenderSettings& settings, Scene* scene) = 0;
    virtual std::string getShaderDefines(const RenderSettings& settings, Scene* scene);
    virtual std::string getFragmentShaderSource(const RenderSettings& settings, Scene* scene) = 0;
    virtual std::string getGeometryShaderSource(const RenderSettings& settings, Scene* scene);
    virtual std::string getShadowFragmentShaderSource(const RenderSettings& settings, Scene* scene);
    virtual Matrix3f getColorTransform(const RenderSettings& settings, Scene* scene) = 0;
    /// The material's spectral data for the scene's spectral basis, which
    /// pseudo-spectral rendering fits its matrices to.
    virtual Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>
    getSpectralTransform(const RenderSettings& settings, Scene* scene) = 0;
    virtual Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>
    getSystemResponse(const RenderSettings& settings, Scene* scene) = 0;
    virtual Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>
    getResampledSpectra(Scene* scene) = 0;

    GLSLShaderProgram& getMainProgram() { return m_program; }
    const GLSLShaderProgram& getMainProgram() const { return m_program; }
    const GLSLShader& getVertexStage() const { return m_vertexShader; }
    const GLSLShader& getFragmentStage() const { return m_fragmentShader; }
    const GLSLShader& getTessControlStage() const { return m_tessControlShader; }
    const GLSLShader& getTessEvaluationStage() const { return m_tessEvaluationShader; }
    const GLSLShader& getShadowFragmentStage() const { return m_shadowFragmentShader; }
    const Matrix3f& getMaterialToRenderSpace() const { return m_materialToRenderSpace; }
    const Matrix3f& getLightToRenderSpace() const { return m_lightToRenderSpace; }
    /// The pseudo-spectral matrices for X, Y and Z of the last rebuild with
    /// pseudo-spectral rendering; empty before.
    const std::vector<Eigen::Matrix3d>& getPseudoSpectralMatrices() const
    {
        return m_pseudoSpectralMatrices;
    }

    /// "shader_<name>_PL.._DL.._SPL.._SFL.._QL.._SHL.._SM..[_OIT].txt".
    std::wstring debugShaderFileName(
        const RenderSettings& settings, Scene* scene, const Material& material) const;

    /// A uniform of the main program with its cached location.
    struct UniformHandle {
        std::string name;
        int location = -1;
        bool transpose = false;
    };

protected:
    bool needsRebuild(
        const RenderSettings& settings, const Scene::LightCounts& counts, Scene* scene) const;
    std::string shadowBlock(const Scene::LightCounts& counts, Scene& scene);
    /// Fits the matrices for X, Y and Z to the material's system response
    /// and spectra and the scene's pseudo-spectral lights.
    void computePseudoSpectralMatrices(const RenderSettings& settings, Scene& scene);

    GLSLShader m_vertexShader { 0x8B31 }; // GL_VERTEX_SHADER
    GLSLShader m_fragmentShader { 0x8B30 }; // GL_FRAGMENT_SHADER
    GLSLShader m_shadowFragmentShader { 0x8B30 };
    GLSLShader m_tessControlShader { 0x8E88 }; // GL_TESS_CONTROL_SHADER
    GLSLShader m_pointShadowTessControlShader { 0x8E88 };
    GLSLShader m_tessEvaluationShader { 0x8E87 }; // GL_TESS_EVALUATION_SHADER
    GLSLShader m_shadowTessEvaluationShader { 0x8E87 };
    GLSLShader m_geometryShader { 0x8DD9 }; // GL_GEOMETRY_SHADER
    GLSLShaderProgram m_program;
    std::map<int, std::unique_ptr<GLSLShaderProgram>> m_variants;
    RenderSettings m_lastSettings;
    Scene::LightCounts m_lastLightCounts {};
    Eigen::MatrixXd m_lastPseudoSpectralLights;
    std::vector<Scene::ShadowMapKey> m_shadowList;
    std::vector<Eigen::Matrix3d> m_pseudoSpectralMatrices;
    UniformHandle m_centerOfProjection { "v4_center_of_proj", -1, false };
    UniformHandle m_objectTransform { "m44_obj_transform", -1, false };
    UniformHandle m_modelViewProjection { "m44_mvp", -1, true };
    UniformHandle m_textureMatrix { "m33_tex", -1, true };
    UniformHandle m_tangentMatrix { "m33_tangent", -1, true };
    Matrix3f m_materialToRenderSpace = identityMatrix3f();
    Matrix3f m_lightToRenderSpace = identityMatrix3f();
    bool m_lastNeedsTransparency = false;
    bool m_lastOrderedTransparency = false;
};

/// The text of GL_SHADING_LANGUAGE_VERSION read as a number (4.60 gives
/// 4.6); 0 when it does not start with one.
double shadingLanguageVersion(const char* text);

} // namespace MIRAVEL::mview
