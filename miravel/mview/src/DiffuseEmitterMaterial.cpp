/*
 * Draws surfaces that emit light from a picture, in a plain form and as a booth wall that also
 * reflects ambient light or point lights. A picture enters through setEmissionImage, prepareGL
 * sends it to the texture, and activate binds it with its offset, gamma and scale.
 * evaluateEmission gives the matching value on the CPU, though without offset and gamma. The booth
 * wall reuses the emitter's activate, clone helper and evaluation, and adds its albedo and the
 * prefiltered diffuse environment.
 */
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/DiffuseEmitterMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/SceneObject.h>

#include "DiffuseEnvironment.h"
#include "NonFiniteValues.h"
#include "WrappedBilinear.h"

#include <GL/glew.h>

namespace MIRAVEL::mview {

DiffuseEmitterMaterial::DiffuseEmitterMaterial()
    : m_emissionImage(1, 1, 1, 3)
{
    // Until a picture is set, the material is a single grey texel of 0.5 in three channels, which
    // gives updatePhysicalSize and evaluateEmission something to work on.
    std::fill_n(m_emissionImage.getData(), 3, 0.5f);
    m_emissionTexture.setMagFilter(GL_LINEAR);
    m_emissionTexture.setMinFilter(GL_LINEAR_MIPMAP_LINEAR);
    m_emissionTexture.setWrapS(GL_REPEAT);
    m_emissionTexture.setWrapT(GL_REPEAT);
    // The set keeps the address of a member, so a copy has to be built through its own
    // constructor, as clone() does, to register its own texture.
    m_textures.insert(&m_emissionTexture);
    updatePhysicalSize();
}

DiffuseEmitterMaterial::~DiffuseEmitterMaterial() = default;

std::shared_ptr<DiffuseEmitterMaterial> DiffuseEmitterMaterial::create()
{
    return std::make_shared<DiffuseEmitterMaterial>();
}

// Takes the first non-empty picture in the order byte, half, float. Bytes are scaled to 0..1, so
// 51 becomes 0.2; the other two keep their values. If all three are empty the image is cleared:
// evaluateEmission then writes no colour and prepareGL uploads nothing.
void DiffuseEmitterMaterial::setEmissionImage(const TextureMetaData& picture)
{
    setColorMetaData(picture, Emission);
    if (picture.byteImage.getElementCount() != 0) {
        m_emissionImage = utils::Texture<float>(picture.byteImage.getDimensions());
        for (std::uint64_t i = 0; i < m_emissionImage.getElementCount(); ++i)
            m_emissionImage.getData()[i] = float(picture.byteImage.getData()[i]) / 255.0f;
    } else if (picture.halfImage.getElementCount() != 0) {
        m_emissionImage = utils::Texture<float>(picture.halfImage.getDimensions());
        for (std::uint64_t i = 0; i < m_emissionImage.getElementCount(); ++i)
            m_emissionImage.getData()[i] = float(picture.halfImage.getData()[i]);
    } else if (picture.floatImage.getElementCount() != 0) {
        m_emissionImage = picture.floatImage;
    } else {
        m_emissionImage.clear();
    }
    // A NaN or infinite texel would draw over all that its filter reaches:
    // such texels count as 0.
    detail::zeroNonFiniteTexels(m_emissionImage, "emit_texture", getName());
    m_hasEmissionImage = true;
    // The size depends on the image's width and height, so it has to follow every replacement of
    // the image.
    updatePhysicalSize();
}

void DiffuseEmitterMaterial::setPixelsPerMm(const std::array<float, 2>& pixelsPerMm)
{
    m_pixelsPerMm = pixelsPerMm;
    updatePhysicalSize();
}

// Texels divided by texels per millimetre: 1024 texels at 4 per mm give 256 mm. Both resolutions
// have to be non-zero.
void DiffuseEmitterMaterial::updatePhysicalSize()
{
    setPhysicalSize({ float(m_emissionImage.getWidth()) / m_pixelsPerMm[0],
        float(m_emissionImage.getHeight()) / m_pixelsPerMm[1] });
}

std::shared_ptr<Material> DiffuseEmitterMaterial::clone() const
{
    auto copy = std::make_shared<DiffuseEmitterMaterial>();
    copyEmitterTo(*copy);
    return copy;
}

// The part of clone() that both materials share; a field added to the emitter has to be copied
// here to survive cloning in either class.
void DiffuseEmitterMaterial::copyEmitterTo(DiffuseEmitterMaterial& target) const
{
    copyPropertiesTo(target);
    target.m_emissionImage = m_emissionImage;
    // Set whatever the source's flag is, so the copy's prepareGL uploads its image even if that is
    // just the constructor's grey texel.
    target.m_hasEmissionImage = true;
    target.m_pixelsPerMm = m_pixelsPerMm;
    target.emissionOffset = emissionOffset;
    target.emissionGamma = emissionGamma;
    target.emissionScale = emissionScale;
}

void DiffuseEmitterMaterial::evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>&,
    const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord, int) const
{
    evaluateEmission(colorOut, alphaOut, lightDirection, texCoord, true);
}

// Computes emission times cosine over pi, taking the z of lightDirection as the cosine to the
// normal. With z = 0.5, a texel of 0.8 and a scale of 2 the result is about 0.255. colorOut needs
// room for as many values as the image has channels. `scaled` is false for booth walls, which
// leave emissionScale out.
void DiffuseEmitterMaterial::evaluateEmission(float* colorOut, float* alphaOut,
    const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord,
    bool scaled) const
{
    if (alphaOut)
        *alphaOut = 1.0f;
    // Alpha is already set at this point, but colorOut stays untouched when there is no image.
    if (m_emissionImage.getElementCount() == 0)
        return;
    const std::uint64_t channels = m_emissionImage.getChannels();
    // Light from below the surface yields black.
    if (lightDirection[2] < 0.0f) {
        std::fill_n(colorOut, channels, 0.0f);
        return;
    }
    const detail::WrappedBilinear<float> emission(m_emissionImage, texCoord[0], texCoord[1]);
    const float cosineOverPi = lightDirection[2] / 3.1415927f;
    for (std::uint64_t c = 0; c < channels; ++c) {
        // Channels past the end of emissionScale keep a factor of 1, so pictures with more than
        // three channels stay within the array.
        const float scale = scaled && c < emissionScale.size() ? emissionScale[c] : 1.0f;
        colorOut[c] = cosineOverPi * emission(c) * scale;
    }
}

void DiffuseEmitterMaterial::prepareGL(const RenderSettings& settings, Scene& scene)
{
    if (m_hasEmissionImage && m_emissionImage.getElementCount() != 0)
        m_emissionTexture.setImageFloat(GL_TEXTURE_2D, m_emissionImage, true);
    GLSLMaterial::prepareGL(settings, scene);
}

void DiffuseEmitterMaterial::activate(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    // The generator's uniforms without the tweak colour, which the emitted
    // light does not take.
    GLSLBase::setUniforms(object, scene, camera, textureUnit);
    // With no vertex source there is no program to give uniforms to; the texture unit is then not
    // advanced here either.
    if (getVertexStage().getSource().empty())
        return;
    GLSLShaderProgram& program = getMainProgram();
    program.setTexture("emit_texture", GL_TEXTURE_2D, GL_TEXTURE0 + unsigned(textureUnit),
        m_emissionTexture.getId(), 0);
    // The caller's counter moves on so that the next texture, such as the booth wall's
    // env_diffuse, does not take the same unit.
    ++textureUnit;
    // The offset shrinks as the object's texture scale grows: an offset of 0.5 at scale 2 is
    // passed as 0.25. Without an object the scale counts as 1.
    const float inverseScale = 1.0f / (object ? object->getTextureScale() : 1.0f);
    const float offset[2] = { emissionOffset[0] * inverseScale, emissionOffset[1] * inverseScale };
    program.setUniform2f(program.getUniformLocation("v_offset"), offset);
    program.setUniform1f(program.getUniformLocation("f_gamma"), emissionGamma);
    program.setUniform3f(program.getUniformLocation("v_scale"), emissionScale.data());
}

void DiffuseEmitterMaterial::unprepareGL()
{
    GLSLBase::releaseGL();
}

// The picture is the whole result: no light or normal enters. The scale is applied before the
// gamma, so with a gamma of 2 an emission of 0.25 shows as 0.5.
std::string DiffuseEmitterMaterial::getFragmentShaderSource(const RenderSettings&, Scene*)
{
    return R"GLSL(
uniform sampler2D emit_texture;
uniform vec2 v_offset;
uniform float f_gamma;
uniform vec3 v_scale;
void main()
{
    vec3 emission = v_scale * materialToRSpace(texture(emit_texture, texCoord.xy + v_offset).rgb);
    FragColor = vec4(pow(emission, vec3(1.0 / f_gamma)), 1.0);
}
)GLSL";
}

// --- booth wall ----------------------------------------------------------------

BoothWallMaterial::BoothWallMaterial()
{
    // The base constructor has set GL_REPEAT; a wall instead continues its border texels, so
    // opposite edges do not bleed into each other under filtering.
    getEmissionTexture().setWrapS(GL_CLAMP_TO_EDGE);
    getEmissionTexture().setWrapT(GL_CLAMP_TO_EDGE);
}

BoothWallMaterial::~BoothWallMaterial() = default;

std::shared_ptr<BoothWallMaterial> BoothWallMaterial::create()
{
    return std::make_shared<BoothWallMaterial>();
}

// Needs its own override, because the emitter's clone() would return a plain emitter without the
// wall's shader and albedo.
std::shared_ptr<Material> BoothWallMaterial::clone() const
{
    auto copy = std::make_shared<BoothWallMaterial>();
    copyEmitterTo(*copy);
    copy->wallAlbedo = wallAlbedo;
    return copy;
}

void BoothWallMaterial::evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>&,
    const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord, int) const
{
    evaluateEmission(colorOut, alphaOut, lightDirection, texCoord, false);
}

void BoothWallMaterial::prePrepareGL(const RenderSettings& settings, Scene& scene)
{
    // Requests the map that activate() later fetches, under the same test, so walls that ignore
    // the environment cause no request.
    if (detail::environmentReachesDiffuse(settings))
        scene.requestPrefilteredEnvironmentMap(CubeMapBase::Diffuse, nullptr);
}

void BoothWallMaterial::activate(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    DiffuseEmitterMaterial::activate(object, scene, camera, textureUnit);
    // The emitter's activate() may have returned early for this same reason without telling, so
    // the test is repeated before the program is used.
    if (getVertexStage().getSource().empty())
        return;
    GLSLShaderProgram& program = getMainProgram();
    if (detail::environmentReachesDiffuse(m_lastSettings)) {
        const CubeMapTexture& diffuse = scene.getPrefilteredEnvironmentMap(CubeMapBase::Diffuse);
        // An id of 0 means there is no map to bind, and no unit is used up.
        if (diffuse.getId() != 0) {
            program.setTexture("env_diffuse", GL_TEXTURE_CUBE_MAP,
                GL_TEXTURE0 + unsigned(textureUnit), diffuse.getId(), 0);
            ++textureUnit;
        }
        const Vec3f centre = scene.getEnvironmentPosition();
        program.setUniform3f(program.getUniformLocation("env_center_pos"), centre.data());
    }
    program.setUniform3f(program.getUniformLocation("albedo"), wallAlbedo.data());
}

// With an environment, the wall point and its normal are mirrored in x and y to the side of
// env_center_pos, and a ray along the normal is followed to the nearest plane of the booth box;
// the hit point, seen from env_center_pos, is the lookup direction. For p.x = 100 and d.x = 1 the
// x plane lies at 520, so t = 420. Emission is held at 0.001 or more before the gamma, and NaN
// becomes black.
std::string BoothWallMaterial::getFragmentShaderSource(const RenderSettings& settings, Scene*)
{
    const char* const program = R"GLSL(
uniform sampler2D emit_texture;
uniform vec2 v_offset;
uniform float f_gamma;
uniform vec3 v_scale;
uniform vec3 albedo;
#ifdef USE_ENVMAP
uniform samplerCube env_diffuse;
uniform vec3 env_center_pos;
const vec3 v_booth_center = vec3(0.0, 0.0, 0.0);
const vec3 v_booth_half_extents = vec3(520.0, 322.5, 590.0);
#endif
void main()
{
    vec3 v = normalize(v4_center_of_proj.xyz - v_pos_world * v4_center_of_proj.w);
    Surfel surfel = getSurfel(v);
    vec3 n = surfel.normal;
    float shadow = getGlobalShadow(v_pos_world, n);
    vec3 emitted = materialToRSpace(texture(emit_texture, texCoord.xy + v_offset).rgb);
    vec3 colour = shadow * pow(max(v_scale * emitted, vec3(0.001)), vec3(1.0 / f_gamma));
    colour = mix(colour, vec3(0.0), isnan(colour));
#if defined(USE_ENVMAP) && defined(HAS_AMBIENT)
    vec3 flip = vec3(sign(v_pos_world.x) == sign(env_center_pos.x) ? 1.0 : -1.0,
        sign(v_pos_world.y) == sign(env_center_pos.y) ? 1.0 : -1.0, 1.0);
    vec3 p = flip * v_pos_world;
    vec3 d = flip * n;
    vec3 planes = v_booth_center + sign(d) * v_booth_half_extents;
    float t = 1.0e38;
    for (int i = 0; i < 3; ++i)
        if (sign(d[i]) != 0.0)
            t = min(t, (planes[i] - p[i]) / d[i]);
    vec4 e = texture(env_diffuse, normalize(p + t * d - env_center_pos));
    colour += multMaterialLight(albedo / M_PI, (M_PI - e.w) * v_ambient_radiance);
#elif !defined(USE_ENVMAP)
#if NUM_POINT_LIGHTS_AMBIENT > 0
    for (int i = 0; i < NUM_POINT_LIGHTS_AMBIENT; ++i) {
        Light lg = extractPointLightParams(i, surfel);
        float nl = dot(n, lg.direction);
        if (nl > 0.0)
            colour += multMaterialLight(nl / M_PI * albedo, lg.irradiance);
    }
#endif
#endif
    FragColor = vec4(colour, 1.0);
}
)GLSL";
    // True just when environment lighting is on but kept from diffuse surfaces. The #undef has to
    // stand before the program text, whose #ifdef lines then choose the branch without
    // env_diffuse, a map that activate() does not bind in this case.
    const bool ignoresEnvironment
        = settings.environmentLighting && settings.diffuseIgnoresEnvironment;
    return (ignoresEnvironment ? std::string("#undef USE_ENVMAP\n") : std::string()) + program;
}

} // namespace MIRAVEL::mview
