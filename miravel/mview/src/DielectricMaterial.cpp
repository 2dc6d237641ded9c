/*
 * Draws a clear dielectric surface as a Fresnel-weighted reflection of a cube map, blended over
 * what is already in the frame. The reflection exists only in the shader: evaluate() returns
 * black. activate() turns blending on and deactivate() turns it off again, so the two belong in
 * pairs around the draw.
 */
#include <miravel/mview/DielectricMaterial.h>

#include <GL/glew.h>

#include <algorithm>

namespace MIRAVEL::mview {

DielectricMaterial::DielectricMaterial() = default;
DielectricMaterial::~DielectricMaterial() = default;

std::shared_ptr<DielectricMaterial> DielectricMaterial::create()
{
    return std::make_shared<DielectricMaterial>();
}

std::array<float, 3> DielectricMaterial::shaderIndices() const
{
    // Without indices the shader gets 1.4 for all three; a shorter list repeats its last value, so
    // {1.5, 1.6} becomes 1.5, 1.6, 1.6.
    if (ior.empty())
        return { 1.4f, 1.4f, 1.4f };
    std::array<float, 3> indices {};
    for (std::size_t c = 0; c < 3; ++c)
        indices[c] = ior[std::min(c, ior.size() - 1)];
    return indices;
}

std::shared_ptr<Material> DielectricMaterial::clone() const
{
    auto copy = std::make_shared<DielectricMaterial>();
    copyPropertiesTo(*copy);
    copy->ior = ior;
    return copy;
}

std::uint64_t DielectricMaterial::getEvaluatedChannelCount() const
{
    return ior.size();
}

void DielectricMaterial::evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>&,
    const std::array<float, 3>&, const std::array<float, 2>&, int) const
{
    if (alphaOut)
        *alphaOut = 1.0f;
    // colorOut needs room for ior.size() values, the count getEvaluatedChannelCount reports; with
    // no indices nothing is written.
    std::fill_n(colorOut, ior.size(), 0.0f);
}

void DielectricMaterial::activate(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    GLSLBase::setUniforms(object, scene, camera, textureUnit);
    if (getVertexStage().getSource().empty())
        return;
    // The shader premultiplies its reflection by the Fresnel factor it
    // writes as alpha: what lies behind keeps the transmitted rest.
    glEnable(GL_BLEND);
    // At a Fresnel factor of 0.04 the frame keeps 0.96 of its former colour, so whatever lies
    // behind has to be drawn earlier.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    GLSLShaderProgram& program = getMainProgram();
    const std::array<float, 3> indices = shaderIndices();
    program.setUniform3f(program.getUniformLocation("v_ior"), indices.data());
}

void DielectricMaterial::deactivate()
{
    glDisable(GL_BLEND);
    GLSLBase::unbind();
}

// Only the green index enters the Fresnel term. The cosine is made positive for surfaces seen from
// behind, while the outer index stays 1. Without USE_CUBE_MAP the colour is black but alpha is
// still the Fresnel factor, so the surface darkens what lies behind it.
std::string DielectricMaterial::getFragmentShaderSource(const RenderSettings&, Scene*)
{
    return R"GLSL(
#ifdef USE_CUBE_MAP
uniform samplerCube cubeMap;
#endif
uniform vec3 v_ior;
void main()
{
    vec3 n = normalize(v_normal_world);
    vec3 v = normalize(v4_center_of_proj.xyz - v_pos_world * v4_center_of_proj.w);
    vec3 r = reflect(-v, n);
    float cos_i = dot(n, v);
    float n_out = 1.0;
    float n_in = v_ior.g;
    if (cos_i < 0.0)
        cos_i = -cos_i;
    float k = n_out / n_in;
    float rad = 1.0 - k * k * (1.0 - cos_i * cos_i);
    float f = rad < 0.0 ? 1.0 : fresnel(cos_i, sqrt(rad), n_out, n_in);
#ifdef USE_CUBE_MAP
    vec3 colour = f * texture(cubeMap, parallaxCorrectedReflexionVector(r)).xyz;
#else
    vec3 colour = vec3(0.0);
#endif
    FragColor = vec4(colour, f);
}
)GLSL";
}

} // namespace MIRAVEL::mview
