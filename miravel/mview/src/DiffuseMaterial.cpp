#include <miravel/mview/DiffuseMaterial.h>

namespace MIRAVEL::mview {

std::shared_ptr<DiffuseMaterial> DiffuseMaterial::create()
{
    return std::make_shared<DiffuseMaterial>();
}

std::shared_ptr<Material> DiffuseMaterial::clone() const
{
    auto copy = std::make_shared<DiffuseMaterial>();
    copyPropertiesTo(*copy);
    copy->m_albedo = m_albedo;
    return copy;
}

void DiffuseMaterial::evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>&,
    const std::array<float, 3>& lightDirection, const std::array<float, 2>&, int) const
{
    if (alphaOut)
        *alphaOut = 1.0f;
    const float cosine = lightDirection[2] < 0.0f ? 0.0f : lightDirection[2] / 3.1415927f;
    for (std::size_t c = 0; c < m_albedo.size(); ++c)
        colorOut[c] = cosine * m_albedo[c];
}

void DiffuseMaterial::activate(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    GLSLMaterial::activate(object, scene, camera, textureUnit);
    if (getVertexStage().getSource().empty())
        return;
    GLSLShaderProgram& program = getMainProgram();
    program.setUniform3f(program.getUniformLocation("v3_albedo"), m_albedo.data());
}

std::string DiffuseMaterial::getVertexShaderSource(const RenderSettings&, Scene*)
{
    return R"(
in vec3 in_vertex;
uniform mat4 m44_mvp;
uniform mat4 m44_obj_transform;
centroid out vec3 v_pos_world;
centroid out vec3 v_normal_world;
centroid out vec3 v_tangent_world;
out vec3 texCoord;
void main()
{
    v_pos_world = (m44_obj_transform * vec4(in_vertex, 1.0)).xyz;
    v_normal_world = vec3(0.0, 0.0, 1.0);
    v_tangent_world = vec3(1.0, 0.0, 0.0);
    texCoord = in_vertex;
    gl_Position = m44_mvp * vec4(v_pos_world, 1.0);
}
)";
}

std::string DiffuseMaterial::getFragmentShaderSource(const RenderSettings&, Scene*)
{
    return R"(
uniform vec3 v3_albedo;
#if NUM_POINT_LIGHTS > 0
uniform vec3 v_ptlight_pos[NUM_POINT_LIGHTS];
uniform vec3 v_ptlight_intensities[NUM_POINT_LIGHTS];
#endif
#if NUM_DIR_LIGHTS > 0
uniform vec3 v_dirlight_dirs[NUM_DIR_LIGHTS];
uniform vec3 v_dirlight_irradiances[NUM_DIR_LIGHTS];
#endif
void main()
{
    vec3 n = normalize(cross(dFdx(v_pos_world), dFdy(v_pos_world)));
    vec3 toViewer = normalize(v4_center_of_proj.xyz - v_pos_world);
    if (dot(n, toViewer) < 0.0)
        n = -n;
    vec3 sum = vec3(0.0);
#if NUM_POINT_LIGHTS > 0
    for (int i = 0; i < NUM_POINT_LIGHTS; ++i) {
        vec3 toLight = v_ptlight_pos[i] - v_pos_world;
        float attenuation = 1.0;
#ifndef NO_POINT_LIGHT_ATTENUATION
        attenuation = 1.0 / max(dot(toLight, toLight), 1e-6);
#endif
        sum += multMaterialLight(v3_albedo * M_1_PI, v_ptlight_intensities[i])
            * clampedDot(n, normalize(toLight)) * attenuation;
    }
#endif
#if NUM_DIR_LIGHTS > 0
    for (int i = 0; i < NUM_DIR_LIGHTS; ++i)
        sum += multMaterialLight(v3_albedo * M_1_PI, v_dirlight_irradiances[i])
            * clampedDot(n, v_dirlight_dirs[i]);
#endif
    FragColor = vec4(sum, 1.0);
}
)";
}

} // namespace MIRAVEL::mview
