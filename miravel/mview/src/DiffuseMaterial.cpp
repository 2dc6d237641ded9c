/*
 * Draws and evaluates a matt surface with an albedo picture and an optional displacement picture,
 * both kept as half floats. The setters change the host images and notify listeners, prepareGL
 * sends the images to textures, and activate binds them together with the prefiltered diffuse
 * environment. unprepareGL drops the textures but not the host images, so prepareGL can run again.
 * evaluate gives the CPU result from the albedo alone, as cosine times albedo over pi.
 */
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>

#include "DiffuseEnvironment.h"
#include "NonFiniteValues.h"
#include "WrappedBilinear.h"

#include <miravel/brdf/SaturatedHalf.h>

#include <GL/glew.h>

#include <cmath>

namespace MIRAVEL::mview {

DiffuseMaterial::DiffuseMaterial()
    : m_albedoImage(1, 1, 1, 3)
{
    // A grey texel of 0.5 stands in until an albedo is set, so the physical size and evaluate have
    // an image to work on.
    for (std::uint64_t c = 0; c < 3; ++c)
        m_albedoImage(0, 0, 0, c) = Imath::half(0.5f);
    m_albedoTexture.setWrapS(GL_REPEAT);
    m_albedoTexture.setWrapT(GL_REPEAT);
    m_albedoTexture.setMagFilter(GL_LINEAR);
    m_albedoTexture.setMinFilter(GL_LINEAR_MIPMAP_LINEAR);
    m_displacementTexture.setWrapS(GL_REPEAT);
    m_displacementTexture.setWrapT(GL_REPEAT);
    m_displacementTexture.setMagFilter(GL_LINEAR);
    // No mipmap filter here, unlike for the albedo: displacement is read from the full-size
    // picture.
    m_displacementTexture.setMinFilter(GL_LINEAR);
    // The set holds addresses of members; clone() therefore constructs a new object, which
    // registers its own textures.
    m_textures.insert(&m_albedoTexture);
    m_textures.insert(&m_displacementTexture);
    updatePhysicalSize();
}

DiffuseMaterial::~DiffuseMaterial() = default;

std::shared_ptr<DiffuseMaterial> DiffuseMaterial::create()
{
    return std::make_shared<DiffuseMaterial>();
}

// Makes a one-texel picture with as many channels as there are values. An empty list leaves no
// elements, so evaluate writes no colour and getAverageAlbedo returns an empty list.
void DiffuseMaterial::setAlbedo(const std::vector<float>& values)
{
    utils::ColorMetaData metaData;
    metaData.colorSpace = lumf::resource::TrichromaticSpace::sRGB_EqualEnergy();
    setColorMetaData(metaData, Reflectance);
    m_albedoImage = utils::Texture<Imath::half>(1, 1, 1, values.size());
    for (std::size_t c = 0; c < values.size(); ++c)
        m_albedoImage(0, 0, 0, c) = Imath::half(values[c]);
    m_hasAlbedoImage = true;
    updatePhysicalSize();
    notifyChanged();
}

void DiffuseMaterial::setAlbedo(float red, float green, float blue)
{
    setAlbedo(std::vector<float> { red, green, blue });
}

// Takes the first non-empty picture in the order byte, half, float, and clears the albedo if there
// is none. Bytes are scaled to 0..1, so 51 becomes about 0.2. A filter of 0 keeps the texture's
// present one.
void DiffuseMaterial::setAlbedoImage(const TextureMetaData& picture, int minFilter, int magFilter)
{
    setColorMetaData(picture, Reflectance);
    if (picture.byteImage.getElementCount() != 0) {
        m_albedoImage = utils::Texture<Imath::half>(picture.byteImage.getDimensions());
        for (std::uint64_t i = 0; i < m_albedoImage.getElementCount(); ++i)
            m_albedoImage.getData()[i]
                = Imath::half(float(picture.byteImage.getData()[i]) / 255.0f);
    } else if (picture.halfImage.getElementCount() != 0) {
        m_albedoImage = picture.halfImage;
    } else if (picture.floatImage.getElementCount() != 0) {
        // A finite value past the half range would become infinite here,
        // and then 0 below: it keeps the largest half instead.
        m_albedoImage = utils::Texture<Imath::half>(picture.floatImage.getDimensions());
        for (std::uint64_t i = 0; i < m_albedoImage.getElementCount(); ++i)
            m_albedoImage.getData()[i] = brdf::saturatedHalf(picture.floatImage.getData()[i]);
    } else {
        m_albedoImage.clear();
    }
    // A NaN or infinite texel would draw over all that its filter reaches,
    // and make the average albedo non-finite: such texels count as 0.
    detail::zeroNonFiniteTexels(m_albedoImage, "albedo_texture", getName());
    if (minFilter != 0)
        m_albedoTexture.setMinFilter(unsigned(minFilter));
    if (magFilter != 0)
        m_albedoTexture.setMagFilter(unsigned(magFilter));
    m_hasAlbedoImage = true;
    // Listeners are told last, when image, filters and size already agree.
    updatePhysicalSize();
    notifyChanged();
}

// Returns the mean of each channel, or an empty list without an image. Texels that setAlbedoImage
// set to 0 for being non-finite still count in the divisor, so they lower the mean.
std::vector<float> DiffuseMaterial::getAverageAlbedo() const
{
    if (m_albedoImage.getElementCount() == 0)
        return {};
    const std::uint64_t channels = m_albedoImage.getChannels();
    std::vector<float> sums(channels, 0.0f);
    const Imath::half* value = m_albedoImage.getData();
    for (std::uint64_t i = 0; i < m_albedoImage.getElementCount(); ++i)
        sums[i % channels] += float(value[i]);
    const auto texels
        = float(m_albedoImage.getWidth() * m_albedoImage.getHeight() * m_albedoImage.getDepth());
    for (float& sum : sums)
        sum /= texels;
    return sums;
}

// An empty picture switches displacement off: hasDisplacement() turns false, and neither prepareGL
// nor activate touches the texture.
void DiffuseMaterial::setDisplacementImage(const utils::Texture<Imath::half>& picture)
{
    m_displacementImage = picture;
    m_hasDisplacementImage = m_displacementImage.getElementCount() != 0;
    notifyChanged();
}

void DiffuseMaterial::setResolution(float pixelsPerMmX, float pixelsPerMmY)
{
    // Setting the same resolution again returns early, which spares listeners a needless notice.
    if (m_pixelsPerMm[0] == pixelsPerMmX && m_pixelsPerMm[1] == pixelsPerMmY)
        return;
    m_pixelsPerMm = { pixelsPerMmX, pixelsPerMmY };
    // The size has to be updated before the notice, so that listeners asking for it get the new
    // one.
    updatePhysicalSize();
    notifyPhysicalSizeChanged();
}

// Texels over texels per millimetre: 500 texels at 10 per mm give 50 mm. Only the albedo picture
// counts, not the displacement, and both resolutions have to be non-zero.
void DiffuseMaterial::updatePhysicalSize()
{
    setPhysicalSize({ float(m_albedoImage.getWidth()) / m_pixelsPerMm[0],
        float(m_albedoImage.getHeight()) / m_pixelsPerMm[1] });
}

std::shared_ptr<Material> DiffuseMaterial::clone() const
{
    auto copy = std::make_shared<DiffuseMaterial>();
    copyPropertiesTo(*copy);
    copy->m_albedoImage = m_albedoImage;
    copy->m_displacementImage = m_displacementImage;
    // Both flags are set regardless of the source; an empty displacement picture does no harm, as
    // prepareGL also tests the element count.
    copy->m_hasAlbedoImage = true;
    copy->m_hasDisplacementImage = true;
    copy->m_pixelsPerMm = m_pixelsPerMm;
    return copy;
}

bool DiffuseMaterial::hasDisplacement() const
{
    return m_displacementImage.getElementCount() != 0;
}

std::uint64_t DiffuseMaterial::getEvaluatedChannelCount() const
{
    return m_albedoImage.getChannels();
}

// For an albedo of 0.5 and light along the normal the result is about 0.159. colorOut needs
// getEvaluatedChannelCount() values. Without an image it stays untouched, and light from below the
// surface gives black.
void DiffuseMaterial::evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>&,
    const std::array<float, 3>& lightDirection, const std::array<float, 2>& texCoord, int) const
{
    if (alphaOut)
        *alphaOut = 1.0f;
    const std::uint64_t channels = m_albedoImage.getChannels();
    if (m_albedoImage.getElementCount() == 0)
        return;
    if (lightDirection[2] < 0.0f) {
        for (std::uint64_t c = 0; c < channels; ++c)
            colorOut[c] = 0.0f;
        return;
    }
    const detail::WrappedBilinear<Imath::half> albedo(m_albedoImage, texCoord[0], texCoord[1]);
    const float cosineOverPi = lightDirection[2] / 3.1415927f;
    for (std::uint64_t c = 0; c < channels; ++c)
        colorOut[c] = cosineOverPi * albedo(c);
}

void DiffuseMaterial::prePrepareGL(const RenderSettings& settings, Scene& scene)
{
    GLSLMaterial::prePrepareGL(settings, scene);
    // Asks the scene for the map that activate() fetches later; the test is the same in both
    // places.
    if (detail::environmentReachesDiffuse(settings))
        scene.requestPrefilteredEnvironmentMap(CubeMapBase::Diffuse, nullptr);
}

void DiffuseMaterial::prepareGL(const RenderSettings& settings, Scene& scene)
{
    if (m_hasAlbedoImage && m_albedoImage.getElementCount() != 0)
        m_albedoTexture.setImageHalf(GL_TEXTURE_2D, m_albedoImage, true);
    if (m_hasDisplacementImage && m_displacementImage.getElementCount() != 0)
        m_displacementTexture.setImageHalf(GL_TEXTURE_2D, m_displacementImage, true);
    GLSLMaterial::prepareGL(settings, scene);
}

// Hands out texture units in a fixed order: environment if there is one, albedo, then displacement
// if there is one. If the base class leaves textureUnit at 3 and all are present, they take 3, 4
// and 5, and the caller continues at 6.
void DiffuseMaterial::activate(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    GLSLMaterial::activate(object, scene, camera, textureUnit);
    if (getVertexStage().getSource().empty())
        return;
    GLSLShaderProgram& program = getMainProgram();
    // This method gets no render settings of its own, so the test uses m_lastSettings.
    if (detail::environmentReachesDiffuse(m_lastSettings)) {
        const CubeMapTexture& diffuse = scene.getPrefilteredEnvironmentMap(CubeMapBase::Diffuse);
        // Without a texture the unit stays free for the albedo.
        if (diffuse.getId() != 0) {
            program.setTexture("env_diffuse", GL_TEXTURE_CUBE_MAP,
                GL_TEXTURE0 + unsigned(textureUnit), diffuse.getId(), 0);
            ++textureUnit;
        }
    }
    program.setTexture("albedo_texture", GL_TEXTURE_2D, GL_TEXTURE0 + unsigned(textureUnit),
        m_albedoTexture.getId(), 0);
    ++textureUnit;
    if (hasDisplacement()) {
        program.setTexture("displacementTex", GL_TEXTURE_2D, GL_TEXTURE0 + unsigned(textureUnit),
            m_displacementTexture.getId(), 0);
        ++textureUnit;
    }
}

void DiffuseMaterial::unprepareGL()
{
    GLSLMaterial::unprepareGL();
    m_albedoTexture.release();
    m_displacementTexture.release();
}

// With USE_ENVMAP the irradiance comes from the environment map, darkened by the global shadow,
// and the light loops are compiled out; otherwise point, spot, surfel, directional and quad lights
// are summed. Under HAS_AMBIENT the ambient radiance is weighted by pi minus the map's w, so w =
// pi leaves none of it.
std::string DiffuseMaterial::getFragmentShaderSource(const RenderSettings& settings, Scene*)
{
    const char* const program = R"GLSL(
uniform sampler2D albedo_texture;
#ifdef USE_ENVMAP
uniform samplerCube env_diffuse;
#endif
vec3 shadowedLightIrradiance(Light lg, vec3 n)
{
    return max(0.0, dot(n, lg.direction)) * lg.irradiance;
}
void main()
{
    float alpha = 1.0;
    vec3 v = normalize(v4_center_of_proj.xyz - v_pos_world * v4_center_of_proj.w);
    Surfel surfel = getSurfel(v);
    vec3 n = surfel.normal;
    vec3 albedo = texture(albedo_texture, texCoord.xy).rgb / M_PI;
#ifdef USE_ENVMAP
    vec4 env = texture(env_diffuse, parallaxCorrectedReflexionVector(n));
    vec3 irradiance = getGlobalShadow(v_pos_world, n) * env.xyz;
#ifdef HAS_AMBIENT
    irradiance += (M_PI - env.w) * v_ambient_radiance;
#endif
#else
    vec3 irradiance = vec3(0.0);
#if NUM_POINT_LIGHTS > 0
    for (int i = 0; i < NUM_POINT_LIGHTS; ++i)
        irradiance += shadowedLightIrradiance(extractPointLightParams(i, surfel), n);
#endif
#if NUM_SPOT_LIGHTS > 0
    for (int i = 0; i < NUM_SPOT_LIGHTS; ++i)
        irradiance += shadowedLightIrradiance(extractSpotLightParams(i, surfel), n);
#endif
#if NUM_SURFEL_LIGHTS > 0
    for (int i = 0; i < NUM_SURFEL_LIGHTS; ++i)
        irradiance += shadowedLightIrradiance(extractSurfelLightParams(i, surfel), n);
#endif
#if NUM_DIR_LIGHTS > 0
    for (int i = 0; i < NUM_DIR_LIGHTS; ++i)
        irradiance += shadowedLightIrradiance(extractDirLightParams(i, surfel), n);
#endif
#if NUM_QUAD_LIGHTS > 0
    for (int i = 0; i < NUM_QUAD_LIGHTS; ++i)
        irradiance += shadowedQuadLightIrradiance(i, surfel);
#endif
#endif
    FragColor = vec4(multMaterialLight(albedo, irradiance), alpha);
}
)GLSL";
    // The #undef has to come before the program's first #ifdef. It turns the shader to the light
    // loops when the environment is on but kept from diffuse surfaces, the case in which
    // activate() binds no env_diffuse.
    const bool ignoresEnvironment
        = settings.environmentLighting && settings.diffuseIgnoresEnvironment;
    return (ignoresEnvironment ? std::string("#undef USE_ENVMAP\n") : std::string()) + program;
}

} // namespace MIRAVEL::mview
