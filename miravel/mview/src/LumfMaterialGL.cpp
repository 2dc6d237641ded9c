// The GL side of the file-backed material: preparation, the decoder's
// fragment code behind the generator's frame, and activation around draws.

#include <miravel/mview/LumfMaterial.h>

#include "BuiltInVertexProgram.h"
#include "LumfMaterialShaderTexts.h"

#include <miravel/mview/CubeMapBase.h>
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/GLError.h>
#include <miravel/mview/SceneObject.h>

#include <lumf/decoding/TextureDecoderInterface.h>

#include <miravel/decode/CarPaintDecoders.h>
#include <miravel/decode/SvbrdfDecoders.h>
#include <miravel/decode/VolumetricTextures.h>
#include <miravel/utils/Logger.h>

#include <GL/glew.h>

namespace MIRAVEL::mview {
namespace {

/// Mipmapped minification filters without their mipmaps.
GLint filterWithoutMipmaps(unsigned int filter)
{
    // Keeps the filtering within a level and drops the choice between levels, so
    // GL_LINEAR_MIPMAP_NEAREST becomes GL_LINEAR. The result 0 tells the caller that the filter
    // uses no mipmaps and can stay.
    switch (filter) {
    case GL_NEAREST_MIPMAP_NEAREST:
    case GL_NEAREST_MIPMAP_LINEAR:
        return GL_NEAREST;
    case GL_LINEAR_MIPMAP_NEAREST:
    case GL_LINEAR_MIPMAP_LINEAR:
        return GL_LINEAR;
    default:
        return 0;
    }
}

} // namespace

void LumfMaterial::prePrepareGL(const RenderSettings& settings, Scene& scene)
{
    // Without a texture decoder the fallback material, if there is one, takes over. The other GL
    // steps make the same test, so one material handles the whole sequence from preparation to
    // release.
    if (!m_textureDecoder) {
        if (m_fallbackMaterial)
            m_fallbackMaterial->prePrepareGL(settings, scene);
        return;
    }
    if (settings.environmentLighting) {
        // Only requests the maps; activate() asks environmentMapNeeds() again and binds by the
        // same answer. A new kind of map has to be added in both places.
        const EnvironmentMapNeeds needs = environmentMapNeeds(settings);
        if (needs.diffuse)
            scene.requestPrefilteredEnvironmentMap(CubeMapBase::Diffuse, nullptr);
        if (needs.ggxOffsets) {
            scene.requestPrefilteredEnvironmentMap(CubeMapBase::GGXOffsetLow, nullptr);
            scene.requestPrefilteredEnvironmentMap(CubeMapBase::GGXOffsetHigh, nullptr);
        }
        if (needs.gaussian) {
            MIRAVEL_LOG(utils::getGlobalLogger(), ::base::logging::Severity::debug)
                << L"Material " << getName() << L" using gaussians for specular";
            scene.requestPrefilteredEnvironmentMap(CubeMapBase::GaussianChain, nullptr);
        }
    }
    prepareTextures(false);
}

// Single decision on which prefiltered maps the material uses, shared by the request and the
// binding. With a clearcoat lobe fit and a last decoder that is not an SvbrdfTextures, diffuse is
// false while ggxOffsets and gaussian are both true.
LumfMaterial::EnvironmentMapNeeds LumfMaterial::environmentMapNeeds(
    const RenderSettings& settings) const
{
    const auto* svbrdf = dynamic_cast<const decode::SvbrdfTextures*>(getLastLayerDecoder());
    const bool lobeFit = hasClearcoatLobeFit();
    EnvironmentMapNeeds needs;
    needs.diffuse
        = svbrdf && svbrdf->supportsPrefilteredDiffuse && !settings.diffuseIgnoresEnvironment;
    needs.ggxOffsets = lobeFit || (svbrdf && svbrdf->isGaussian2FromGgx);
    needs.gaussian = lobeFit || (svbrdf && svbrdf->supportsPrefilteredGaussian);
    return needs;
}

bool LumfMaterial::hasClearcoatLobeFit() const
{
    // The fit counts only as exactly one image that is not empty; a missing list, several images
    // or an empty image all mean no fit.
    return m_clearcoatLobeImages && m_clearcoatLobeImages->size() == 1
        && !m_clearcoatLobeImages->front().isEmpty();
}

void LumfMaterial::prepareGL(const RenderSettings& settings, Scene& scene)
{
    if (!m_textureDecoder) {
        if (m_fallbackMaterial)
            m_fallbackMaterial->prepareGL(settings, scene);
        return;
    }
    GLSLMaterial::prepareGL(settings, scene);
    // Locations resolved earlier belong to the former programs and uniform values, so both caches
    // are dropped here and the values gathered anew from the layer decoders. resolvedUniforms()
    // fills its cache again on the next draw.
    m_resolvedPrograms.clear();
    m_uniformValues.clear();
    for (const auto& decoder : m_layerDecoders) {
        UniformMap uniforms;
        decoder->getUniforms(uniforms);
        m_uniformValues.insert(uniforms.begin(), uniforms.end());
    }
    prepareTextures(true);
}

void LumfMaterial::activate(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    if (!m_textureDecoder) {
        if (m_fallbackMaterial)
            m_fallbackMaterial->activate(object, scene, camera, textureUnit);
        return;
    }
    GLSLMaterial::activate(object, scene, camera, textureUnit);
    // Without vertex source only the base activation takes place: no uniforms are set here, and no
    // texture units are taken.
    if (getVertexStage().getSource().empty())
        return;
    GLSLShaderProgram& program = getMainProgram();
    setResolvedPropertyMapUniforms(resolvedUniforms(program));
    program.setUniform1f(program.getUniformLocation("SceneDepthUnitScale"),
        scene.getPreparedSettings().sceneDepthUnitScale);
    // textureUnit is passed by reference and moves on with each texture, so the environment maps
    // below take the units after the material's own. An object with its own texture transform has
    // mipmapping switched off.
    bindMaterialTextures(program, textureUnit, object && object->getUseMaterialTextureTransform());
    if (!m_lastSettings.environmentLighting)
        return;
    // A map whose id is 0 is skipped without using up a unit, so the next map takes that unit.
    const auto bindMap = [&](const char* name, int kind) {
        const CubeMapTexture& map = scene.getPrefilteredEnvironmentMap(kind);
        if (map.getId() == 0)
            return;
        program.setTexture(
            name, GL_TEXTURE_CUBE_MAP, GL_TEXTURE0 + unsigned(textureUnit), map.getId(), 0);
        ++textureUnit;
    };
    // Uses m_lastSettings, while prePrepareGL() worked from its parameter. The two have to agree,
    // or maps are looked up here that were not requested.
    const EnvironmentMapNeeds needs = environmentMapNeeds(m_lastSettings);
    if (needs.diffuse)
        bindMap("env_diffuse", CubeMapBase::Diffuse);
    if (needs.ggxOffsets) {
        bindMap("env_ggx_offset_min", CubeMapBase::GGXOffsetLow);
        bindMap("env_ggx_offset_max", CubeMapBase::GGXOffsetHigh);
    }
    if (needs.gaussian)
        bindMap("env_gauss", CubeMapBase::GaussianChain);
}

void LumfMaterial::setObjectUniforms(
    const SceneObject* object, Scene& scene, GLSLShaderProgram& program, int width, int height)
{
    if (!m_textureDecoder) {
        if (m_fallbackMaterial)
            m_fallbackMaterial->setObjectUniforms(object, scene, program, width, height);
        return;
    }
    GLSLMaterial::setObjectUniforms(object, scene, program, width, height);
    // The program passed in need not be the main one, so its uniform locations are resolved and
    // cached separately.
    setResolvedPropertyMapUniforms(resolvedUniforms(program));
    // The shadow pass binds nothing else into its own program.
    int textureUnit = 0;
    bindMaterialTextures(program, textureUnit, object && object->getUseMaterialTextureTransform());
}

// Looks up the uniform locations for a program, resolving them on first use. The returned
// reference points into m_resolvedPrograms and holds only until the next call that adds or removes
// an entry, so use it at once.
const std::vector<PropertyMapUniform>& LumfMaterial::resolvedUniforms(GLSLShaderProgram& program)
{
    // Address and id must both match: a program object that has received a new GL id is still at
    // the same address, but its old locations no longer apply.
    for (const auto& resolved : m_resolvedPrograms)
        if (resolved.program == &program && resolved.id == program.getId())
            return resolved.uniforms;
    // Removes the entry with the outdated id, so that there is at most one entry per program.
    std::erase_if(m_resolvedPrograms,
        [&program](const ResolvedProgram& resolved) { return resolved.program == &program; });
    m_resolvedPrograms.push_back(
        { &program, program.getId(), resolvePropertyMapUniforms(program, m_uniformValues) });
    return m_resolvedPrograms.back().uniforms;
}

void LumfMaterial::bindMaterialTextures(
    GLSLShaderProgram& program, int& textureUnit, bool suppressMipmaps)
{
    for (std::size_t index = 0; index < m_textures.size(); ++index) {
        Texture& texture = *m_textures[index];
        // Each texture is prepared before its id is read for the binding in the next step.
        prepareTexture(static_cast<int>(index), texture, true);
        program.setTexture(texture.name, texture.getTarget(), GL_TEXTURE0 + unsigned(textureUnit),
            texture.getId(), texture.sampler);
        ++textureUnit;
        if (!suppressMipmaps)
            continue;
        // glTexParameteri acts on the texture bound to the active unit, so this has to follow
        // setTexture() for the same texture, before the loop moves on to the next.
        if (const GLint filter = filterWithoutMipmaps(texture.minFilter); filter != 0) {
            glTexParameteri(texture.getTarget(), GL_TEXTURE_MIN_FILTER, filter);
            checkGLError("glTexParameteri(GL_TEXTURE_MIN_FILTER)");
        }
    }
}

void LumfMaterial::deactivate()
{
    if (!m_textureDecoder) {
        if (m_fallbackMaterial)
            m_fallbackMaterial->deactivate();
        return;
    }
    GLSLBase::unbind();
}

void LumfMaterial::unprepareGL()
{
    if (!m_textureDecoder) {
        if (m_fallbackMaterial)
            m_fallbackMaterial->unprepareGL();
        return;
    }
    // The resolved entries refer to programs by address and id, so they are dropped together with
    // the programs; nothing can then match a stale entry after a new preparation.
    releaseTextures(true);
    m_resolvedPrograms.clear();
    GLSLBase::releaseGL();
}

// Adds this material's switches to those of the base class. They have to fit what
// environmentMapNeeds() requests and activate() binds, since shader code compiled for a
// prefiltered map samples it.
std::string LumfMaterial::getShaderDefines(const RenderSettings& settings, Scene* scene)
{
    std::string defines = GLSLMaterial::getShaderDefines(settings, scene);
    const auto define
        = [&defines](const std::string& name) { defines += "#define " + name + "\n"; };
    // Only the last layer's decoder picks the defines, as it also supplies the fragment code. If
    // it is null, every cast gives null and just the base defines remain.
    const auto* last = getLastLayerDecoder();
    const auto* svbrdf = dynamic_cast<const decode::SvbrdfTextures*>(last);
    const auto* volume = dynamic_cast<const decode::VolumetricTextures*>(last);
    const bool environment = settings.environmentLighting;
    if (svbrdf) {
        const bool gaussian = svbrdf->supportsPrefilteredGaussian;
        if (environment && !settings.diffuseIgnoresEnvironment
            && svbrdf->supportsPrefilteredDiffuse)
            define("USE_PREFILTERED_DIFFUSE_ENVMAP");
        if (environment && gaussian)
            define("USE_PREFILTERED_GAUSS_ENVMAPS");
        // Exactly one of this define and the prefiltered gaussian one is set for an SvbrdfTextures
        // decoder.
        if (!(environment && gaussian))
            define("ANISOTROPY_DIRECTION_ANTIALIASING");
        // Specular antialiasing excludes the full energy conservation, so at most one of these two
        // defines appears.
        if (environment && !settings.noFullEnvEnergyConservation && !settings.specularAntialiasing)
            define("PBL_FULL_ENV_ENERGY_CONSERVATION");
        if (settings.specularAntialiasing)
            define("PBL_SPECULAR_ANTIALIASING");
    } else if (dynamic_cast<const decode::CarPaintTextures*>(last)
        || dynamic_cast<const decode::Cpa2Textures*>(last)) {
        define("CPA_LIGHT_SIZES");
    }
    if (svbrdf || volume) {
        if (environment && hasClearcoatLobeFit())
            define("USE_PREFILTERED_GAUSS_ENVMAPS_FOR_ROUGH_CC");
        // The test is false for a null scene, which is why scene can be used inside without a
        // check of its own.
        if (needsTransparencyText(scene)) {
            define("TRANSMISSION_OIT_SHADER");
            if (scene->usesOrderedColoredTransparency())
                define("ORDERED_COLORED_TRANSPARENCY");
        }
        if (volume) {
            define("VOLUMETRIC");
            // No scene counts as zero samples. With 4 samples the text gains "#define
            // MULTISAMPLING" and "#define MULTISAMPLING_NUM_SAMPLES 4"; with 0 neither line
            // appears.
            const int samples = scene ? scene->getEffectiveMultisamples() : 0;
            if (samples > 0) {
                define("MULTISAMPLING");
                define("MULTISAMPLING_NUM_SAMPLES " + std::to_string(samples));
            }
        }
    }
    return defines;
}

std::string LumfMaterial::getFragmentShaderSource(const RenderSettings& settings, Scene* scene)
{
    if (!m_textureDecoder)
        return std::string();
    // The decoder's code supplies shade_btf(), and the text appended after it supplies the entry
    // point.
    std::string source = getLastLayerDecoder()->getShaderCode();
    // The transparency pass takes precedence over the alpha variant. That variant turns alpha a
    // into 1 - (1 - a)², the coverage of two equal layers, and divides the colour by 2 - a, so
    // that colour times alpha is unchanged. For a = 0.5, alpha becomes 0.75 and a colour of 1
    // becomes 0.667, whose product is again 0.5.
    if (needsTransparencyText(scene))
        source += kTransmissionOitFragmentText;
    else if (settings.alphaMainFunction)
        source += "void main()\n{\n    FragColor = shade_btf();\n#ifdef HAS_ALPHA\n"
                  "    FragColor.xyz = FragColor.xyz / (2.0 - FragColor.a);\n"
                  "    FragColor.a = 2.0 * FragColor.a - FragColor.a * FragColor.a;\n#endif\n}\n";
    else
        source += "void main()\n{\n    FragColor = shade_btf();\n}\n";
    return source;
}

bool LumfMaterial::needsTransparencyText(const Scene* scene) const
{
    // Shared by the defines and the fragment source, so that TRANSMISSION_OIT_SHADER is set
    // exactly when the matching text is appended for the SVBRDF and volumetric decoders.
    return isTransparent() && scene && scene->needsTransparencyPass();
}

std::string LumfMaterial::getVertexShaderSource(const RenderSettings&, Scene*)
{
    // The #line directive restarts the numbering and marks the text as source string 1, so
    // compiler messages refer to the built-in program and not to what precedes it.
    return std::string("#line 1 1\n") + kBuiltInVertexProgram;
}

std::string LumfMaterial::getTessellationShaderSource(const RenderSettings&, Scene*)
{
    // Other decoder types give an empty string, and so does a missing decoder, because casting a
    // null pointer gives null.
    if (const auto* svbrdf = dynamic_cast<const decode::SvbrdfTextures*>(getLastLayerDecoder()))
        return svbrdf->getShadowShaderCode();
    return std::string();
}

} // namespace MIRAVEL::mview
