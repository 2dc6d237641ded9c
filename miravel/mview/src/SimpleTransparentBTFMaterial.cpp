/*
 * Adds a thin transparent layer to a BTF material: light from behind, blurred and attenuated, plus
 * a mirror reflection on top of the BTF shading. prePrepareGL requests the Gaussian-filtered
 * environment map, getFragmentShaderSource appends the layer's GLSL to the decoder code, and
 * activate fills the uniforms that this GLSL declares. Uniform names are therefore shared between
 * activate and the shader text and must change together.
 */
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/SimpleTransparentBTFMaterial.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {

SimpleTransparentBTFMaterial::~SimpleTransparentBTFMaterial() = default;

std::array<float, 3> SimpleTransparentBTFMaterial::shaderAttenuation() const
{
    // A list of another length, including an empty one, counts as unset and gives 0.3 per channel.
    // At thickness 1 the shader then lets exp(-0.3), about 74 %, through.
    if (transAttenuation.size() != 3)
        return { 0.3f, 0.3f, 0.3f };
    return { transAttenuation[0], transAttenuation[1], transAttenuation[2] };
}

std::shared_ptr<Material> SimpleTransparentBTFMaterial::clone() const
{
    auto copy = std::make_shared<SimpleTransparentBTFMaterial>();
    copyLegacyTo(*copy);
    copy->transAttenuation = transAttenuation;
    copy->transThickness = transThickness;
    copy->transIor = transIor;
    copy->transBlurSigma = transBlurSigma;
    copy->transReflectionScale = transReflectionScale;
    return copy;
}

void SimpleTransparentBTFMaterial::prePrepareGL(const RenderSettings& settings, Scene& scene)
{
    LegacyMaterial::prePrepareGL(settings, scene);
    scene.requestPrefilteredEnvironmentMap(CubeMapBase::GaussianChain, nullptr);
}

void SimpleTransparentBTFMaterial::activate(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    LegacyMaterial::activate(object, scene, camera, textureUnit);
    // Without vertex source there is no program to receive the layer's uniforms.
    if (getVertexStage().getSource().empty())
        return;
    GLSLShaderProgram& program = getMainProgram();
    program.setUniform1i(program.getUniformLocation("trans_enabled"), 1);
    program.setUniform1f(program.getUniformLocation("trans_thickness"), transThickness);
    program.setUniform1f(program.getUniformLocation("trans_ior"), transIor);
    program.setUniform1f(program.getUniformLocation("trans_reflscale"), transReflectionScale);
    program.setUniform1f(program.getUniformLocation("trans_blurr_sigma"), transBlurSigma);
    const std::array<float, 3> attenuation = shaderAttenuation();
    program.setUniform3f(program.getUniformLocation("trans_att"), attenuation.data());
    const CubeMapTexture& gaussian = scene.getPrefilteredEnvironmentMap(CubeMapBase::GaussianChain);
    if (gaussian.getId() != 0) {
        program.setTexture("trans_env_gauss", GL_TEXTURE_CUBE_MAP,
            GL_TEXTURE0 + unsigned(textureUnit), gaussian.getId(), 0);
        // The caller's counter moves on only when a texture was bound, so the next texture gets a
        // unit of its own.
        ++textureUnit;
    }
}

std::string SimpleTransparentBTFMaterial::getFragmentShaderSource(
    const RenderSettings&, Scene* scene)
{
    const std::string decoderCode = decoderShaderCode(scene);
    if (decoderCode.empty())
        return {};
    // Blur is turned into a mip level relative to a sigma of 0.125 at level 0: thickness 1 with
    // blur sigma 0.5 gives log2(0.5 / 0.125) = 2. The background is looked up along the unbent
    // view direction. A negative rad means total reflection, possible only for an index below 1,
    // and f is then 1 because sqrt(rad) would be undefined.
    return decoderCode + R"GLSL(

uniform bool trans_enabled;
uniform vec3 trans_att;
uniform float trans_thickness;
uniform float trans_ior;
uniform float trans_blurr_sigma;
uniform float trans_reflscale;
#ifdef USE_CUBE_MAP
uniform samplerCube trans_env_gauss;
#endif
#define TRANS_LOD_0_SIGMA 0.125
void main()
{
    FragColor = shade_btf();
#ifdef USE_CUBE_MAP
    if (trans_enabled) {
        vec3 n = normalize(v_normal_world);
        vec3 v = normalize(v4_center_of_proj.xyz - v_pos_world * v4_center_of_proj.w);
        vec3 r = reflect(-v, n);
        float sigma = trans_thickness * trans_blurr_sigma;
        float lod = sigma > 0.0 ? max(0.0, log2(sigma / TRANS_LOD_0_SIGMA)) : 0.0;
        vec3 att = exp(-trans_thickness * trans_att);
        FragColor.xyz += att
            * textureLod(trans_env_gauss, parallaxCorrectedReflexionVector(-v), lod).xyz;
        float cos_i = abs(dot(n, v));
        float k = 1.0 / trans_ior;
        float rad = 1.0 - k * k * (1.0 - cos_i * cos_i);
        float f = rad < 0.0 ? 1.0 : fresnel(cos_i, sqrt(rad), 1.0, trans_ior);
        FragColor.xyz += trans_reflscale * f
            * texture(cubeMap, parallaxCorrectedReflexionVector(r)).xyz;
    }
#endif
}
)GLSL";
}

} // namespace MIRAVEL::mview
