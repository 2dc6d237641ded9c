#include <miravel/mview/GLSLMaterial.h>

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
    programRebuild = false;
}

void GLSLMaterial::activate(const SceneObject*, Scene&, const Camera&, int&)
{
    // The uniforms of an unprepared program are not set.
    GLSLShaderProgram& program = getMainProgram();
    if (program.getId() == 0)
        return;
    program.use();
    program.setUniform3f(program.getUniformLocation("v3_tweak_color"), tweakColor.data());
}

void GLSLMaterial::deactivate()
{
    unbind();
}

void GLSLMaterial::unprepareGL()
{
    releaseGL();
}

Matrix3f GLSLMaterial::getColorTransform(const RenderSettings& settings, Scene* scene)
{
    return scene ? Material::getColorTransform(settings, *scene) : identityMatrix3f();
}

} // namespace MIRAVEL::mview
