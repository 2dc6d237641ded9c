/*
 * Connects a material to the GLSL program that draws it. prepareGL() has the program built and
 * clears the preparation flag, activate() then sets the uniforms, and deactivate() and
 * unprepareGL() undo these two steps. setUniforms(), unbind() and releaseGL() forward to those
 * hooks, so both sets of names run the same code. The remaining methods answer queries about the
 * shader stages or supply the vertex source and colour data, partly from the wavelengths of the
 * scene's spectral basis.
 */
#include <miravel/mview/GLSLMaterial.h>

#include "BuiltInVertexProgram.h"

namespace MIRAVEL::mview {

GLSLMaterial::~GLSLMaterial() = default;

bool GLSLMaterial::usesTessellation() const
{
    return getMainProgram().getTessEvaluationShader() != nullptr;
}

bool GLSLMaterial::usesGeometryShader() const
{
    return getMainProgram().getGeometryShader() != nullptr;
}

void GLSLMaterial::prePrepareGL(const RenderSettings&, Scene&)
{
}

void GLSLMaterial::prepareGL(const RenderSettings& settings, Scene& scene)
{
    buildProgram(settings, &scene, *this);
    // Cleared only after buildProgram() returns, so a build that throws leaves the material marked
    // for preparation.
    needsPreparation = false;
}

void GLSLMaterial::activate(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    // The qualified call matters: a plain setUniforms() would reach this class's forwarder, which
    // calls activate() again without end.
    GLSLBase::setUniforms(object, scene, camera, textureUnit);
    // The uniforms of a program that was never built are not set.
    if (getVertexStage().getSource().empty())
        return;
    GLSLShaderProgram& program = getMainProgram();
    program.setUniform3f(program.getUniformLocation("v3_tweak_color"), colorScale.data());
}

void GLSLMaterial::deactivate()
{
    GLSLBase::unbind();
}

void GLSLMaterial::unprepareGL()
{
    GLSLBase::releaseGL();
}

void GLSLMaterial::setUniforms(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    activate(object, scene, camera, textureUnit);
}

void GLSLMaterial::unbind()
{
    deactivate();
}

void GLSLMaterial::releaseGL()
{
    unprepareGL();
}

std::string GLSLMaterial::getVertexShaderSource(const RenderSettings&, Scene*)
{
    return kBuiltInVertexProgram;
}

Matrix3f GLSLMaterial::getColorTransform(const RenderSettings& settings, Scene*)
{
    return Material::getColorTransform(settings);
}

Material::MatrixXfR GLSLMaterial::getSpectralTransform(const RenderSettings&, Scene* scene)
{
    // Through the material's own override: a subclass may not take its
    // transform from the colour metadata.
    return scene ? getSpectralTransform(scene->getSpectralBasis().wavelengths) : MatrixXfR();
}

Material::MatrixXdR GLSLMaterial::getSystemResponse(const RenderSettings&, Scene* scene)
{
    // Without a scene there are no wavelengths to sample at, so the result is an empty matrix.
    return scene ? Material::getSystemResponse(scene->getSpectralBasis().wavelengths) : MatrixXdR();
}

Material::MatrixXdR GLSLMaterial::getResampledSpectra(Scene* scene)
{
    return scene ? Material::getResampledSpectra(scene->getSpectralBasis().wavelengths)
                 : MatrixXdR();
}

} // namespace MIRAVEL::mview
