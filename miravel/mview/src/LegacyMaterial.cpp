/*
 * Draws and evaluates a material through a decoder for older file formats. load opens the decoder
 * and takes size and colour data from it; prepareTextures turns the decoder's images into GL
 * textures; activate binds these and sends the uniforms. Two maps carry values between the steps:
 * loadTexture fills m_textureProperties and prePrepareGL fills m_uniformProperties, and activate
 * sends both. The fragment shader is the decoder's own code with a short main. A material without
 * a decoder is a valid state in which the preparing steps do nothing and the shader source is
 * empty.
 */
#include <miravel/mview/GLError.h>
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/LegacyMaterial.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/UniformPropertyMap.h>

#include "NonFiniteValues.h"
#include "PrivateTemporaryFile.h"

#include <miravel/legacy/DecoderHandle.h>
#include <miravel/legacy/LegacyColorMetaData.h>
#include <miravel/legacy/LegacyShaderCode.h>
#include <miravel/legacy/SvbrdfDecoder.h>

#include <ov/base/Error.h>
#include <ov/base/PathText.h>

#include <GL/glew.h>

#include <stdexcept>
#include <type_traits>

namespace MIRAVEL::mview {

static_assert(std::is_same_v<LegacyMaterial::LegacyUniformMap, legacy::btfdecode::UniformMap>,
    "the material keeps the decoders' own uniform map");

namespace {

using Error = ov::ErrorOf<std::runtime_error>;
using legacy::btfdecode::DecodedTexture;
using legacy::btfdecode::DecoderHandle;

/// The renderer's selector of the decoders' GPU operations (desktop GLSL).
constexpr int kBackEnd = 1;

UniformMap toPropertyMap(const LegacyMaterial::LegacyUniformMap& values)
{
    UniformMap map;
    // The variant's held type selects the matching property type. The name is captured through an
    // initialiser because C++17 lambdas cannot capture a structured binding directly.
    for (const auto& [name, value] : values)
        std::visit([&, &key = name](const auto& held) { map.emplace(key, held); }, value);
    return map;
}

/// The minification without mipmaps for a filter that uses them; 0 for
/// the others.
GLint filterWithoutMipmaps(unsigned int filter)
{
    // Keeps the filtering within a level and drops the choice between levels:
    // GL_LINEAR_MIPMAP_NEAREST becomes GL_LINEAR. The 0 tells activate that there is nothing to
    // change.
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

LegacyMaterial::LegacyMaterial() = default;

LegacyMaterial::~LegacyMaterial()
{
    destroyLegacyTextures();
}

// Takes over a decoder that is already open. The old decoder is let go before the old temporary
// file, which it may still be reading.
void LegacyMaterial::setDecoder(
    std::shared_ptr<DecoderHandle> decoder, const std::filesystem::path& source)
{
    m_decoder = std::move(decoder);
    m_sourcePath = source;
    m_temporaryFile.reset();
}

// Needs m_sourcePath to be set. Candidates given to this material replace the full list of legacy
// decoders; if none opens the file, m_decoder stays null and the call throws.
void LegacyMaterial::openDecoder()
{
    const std::vector<legacy::btfdecode::DecoderConstructor>& candidates
        = m_candidates.empty() ? legacy::btfdecode::legacyDecoderConstructors() : m_candidates;
    m_decoder = DecoderHandle::open(ov::path_to_wstring(m_sourcePath), 0, nullptr, candidates);
    if (!m_decoder)
        throw Error("Cannot load " + m_sourcePath.string());
}

void LegacyMaterial::load(const std::wstring& path)
{
    // The old decoder goes first, then the temporary file behind it. If opening fails below, the
    // material keeps the new path and name but has no decoder, so the other methods take their
    // early returns.
    m_decoder.reset();
    m_sourcePath.clear();
    m_temporaryFile.reset();
    m_sourcePath = ov::to_path(path);
    setName(ov::path_to_display_wstring(m_sourcePath.filename()));
    openDecoder();
    initFromDecoder();
}

// Needs an open decoder, since the pointer is used without a test.
void LegacyMaterial::initFromDecoder()
{
    setPhysicalSize({ m_decoder->widthMM(), m_decoder->heightMM() });
    setColorMetaData(
        legacy::common::makeColorMetaData(m_decoder->decoder().metaData()), Reflectance);
    if (auto* svbrdf = dynamic_cast<legacy::btfdecode::svbrdf*>(&m_decoder->decoder()))
        svbrdf->setUsePrefilteredEnvMaps(false);
}

void LegacyMaterial::copyLegacyTo(LegacyMaterial& target) const
{
    copyPropertiesTo(target);
    // Only the shared pointer is copied: both materials then use one and the same decoder.
    target.m_decoder = m_decoder;
    target.m_sourcePath = m_sourcePath;
    // The copy keeps the temporary file alive as long as it needs it: the
    // last holder deletes it.
    target.m_temporaryFile = m_temporaryFile;
    target.m_candidates = m_candidates;
}

void LegacyMaterial::evaluate(float* colorOut, float* alphaOut,
    const std::array<float, 3>& viewDirection, const std::array<float, 3>& lightDirection,
    const std::array<float, 2>& texCoord, int) const
{
    // Without a decoder the surface counts as opaque and the colour output is left untouched.
    if (!m_decoder) {
        if (alphaOut)
            *alphaOut = 1.0f;
        return;
    }
    // The decoder wants the light direction before the view direction, the reverse of this
    // method's own order.
    m_decoder->evaluate(
        colorOut, alphaOut, lightDirection.data(), viewDirection.data(), texCoord.data());
}

// m_textures holds plain pointers to the textures owned by m_legacyTextures. They are taken out of
// it before clear() destroys the objects, or they would dangle.
void LegacyMaterial::destroyLegacyTextures()
{
    for (const auto& texture : m_legacyTextures) {
        m_textures.erase(texture.get());
        texture->releaseGL();
    }
    m_legacyTextures.clear();
}

void LegacyMaterial::prepareTextures(bool upload, Scene*, utils::ProgressListener*)
{
    if (!m_decoder)
        return;
    // A negative number from the decoder counts as no textures.
    const auto count = static_cast<std::size_t>(std::max(0, m_decoder->numTextures(kBackEnd)));
    // A changed number rebuilds the whole set with empty textures; otherwise the existing ones are
    // kept and only what is missing is filled in.
    if (count != m_legacyTextures.size()) {
        destroyLegacyTextures();
        m_textures.clear();
        m_legacyTextures.resize(count);
        for (auto& texture : m_legacyTextures)
            texture = std::make_unique<GLTexture>();
        m_legacyTextureNames.resize(count);
        for (const auto& texture : m_legacyTextures)
            m_textures.insert(texture.get());
    }
    for (std::size_t i = 0; i < count; ++i) {
        GLTexture& texture = *m_legacyTextures[i];
        // A nonzero id means the texture is already on the GPU. Images decoded by an earlier pass
        // without upload are reused, so each step is done only when needed.
        if (texture.getId() != 0)
            continue;
        if (!texture.hasHostData())
            loadTexture(int(i), texture, m_legacyTextureNames[i]);
        if (upload)
            texture.upload();
    }
}

void LegacyMaterial::loadTexture(int index, GLTexture& texture, std::string& name)
{
    DecodedTexture request;
    // These are starting values: the decoder receives the request and may change them, which is
    // why they are read back afterwards.
    request.minFilter = request.magFilter = GL_NEAREST;
    request.wrapS = request.wrapT = request.wrapR = GL_CLAMP_TO_EDGE;
    m_decoder->buildTextures(index, kBackEnd, request, m_textureProperties);
    // Kept because activate looks up the sampler uniform by this name.
    name = request.name;
    texture.setMinFilter(unsigned(request.minFilter));
    texture.setMagFilter(unsigned(request.magFilter));
    texture.setWrapS(unsigned(request.wrapS));
    texture.setWrapT(unsigned(request.wrapT));
    texture.setWrapR(unsigned(request.wrapR));
    const bool halves = !request.halfImages.empty();
    if (!halves && request.byteImages.empty())
        throw Error("getTexture did neither return half nor byte textures");
    // Each image is one mipmap level. Half images win if the decoder returned both kinds.
    const std::size_t levels = halves ? request.halfImages.size() : request.byteImages.size();
    const std::uint64_t depth
        = halves ? request.halfImages[0].getDepth() : request.byteImages[0].getDepth();
    // A first level deeper than 1 is a volume, unless the decoder marks it as an array: 8 slices
    // give a 3D texture, or a 2D array of 8 layers with isArray set.
    unsigned int target = depth > 1 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
    if (request.isArray) {
        if (levels != 1)
            throw Error("Mipmapped texture arrays not supported");
        target = GL_TEXTURE_2D_ARRAY;
    }
    if (halves) {
        // A NaN or infinite texel would draw over all that its filter
        // reaches: such texels count as 0.
        detail::logNonFiniteTexels(
            request.name, getName(), detail::zeroNonFiniteTexels(request.halfImages));
        // Copied after the call above, which has already replaced the bad texels in the request's
        // own images.
        std::vector<ov::Image<Imath::half>> images(
            request.halfImages.begin(), request.halfImages.end());
        texture.setImageArrayHalf(target, images, false);
    } else {
        std::vector<ov::Image<std::uint8_t>> images(
            request.byteImages.begin(), request.byteImages.end());
        texture.setImageArrayByte(target, images, false);
    }
}

void LegacyMaterial::setUniformsFromPropertyMap(
    GLSLShaderProgram& program, const LegacyUniformMap& uniforms)
{
    mview::setUniformsFromPropertyMap(program, toPropertyMap(uniforms), MatrixUniforms::Mat3Only);
}

void LegacyMaterial::prePrepareGL(const RenderSettings&, Scene& scene)
{
    if (!m_decoder)
        return;
    // Decodes without uploading; prepareGL or activate does the upload later.
    prepareTextures(false, &scene, nullptr);
    m_decoder->setUniforms(m_uniformProperties, kBackEnd);
}

void LegacyMaterial::prepareGL(const RenderSettings& settings, Scene& scene)
{
    if (!m_decoder)
        return;
    prepareTextures(true, &scene, nullptr);
    GLSLMaterial::prepareGL(settings, scene);
}

void LegacyMaterial::activate(
    const SceneObject* object, Scene& scene, const Camera& camera, int& textureUnit)
{
    GLSLMaterial::activate(object, scene, camera, textureUnit);
    // Without vertex source there is no program to receive the uniforms and samplers.
    if (getVertexStage().getSource().empty())
        return;
    GLSLShaderProgram& program = getMainProgram();
    setUniformsFromPropertyMap(program, m_uniformProperties);
    setUniformsFromPropertyMap(program, m_textureProperties);
    const bool withoutMipmaps = object && object->getUseMaterialTextureTransform();
    for (std::size_t i = 0; i < m_legacyTextures.size(); ++i) {
        GLTexture& texture = *m_legacyTextures[i];
        // Binding id 0 would select GL's default texture, so a texture not yet uploaded is decoded
        // if necessary and uploaded first.
        if (texture.getId() == 0) {
            if (!texture.hasHostData())
                loadTexture(int(i), texture, m_legacyTextureNames[i]);
            texture.upload();
        }
        const auto unit = static_cast<unsigned int>(textureUnit);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(texture.getTarget(), texture.getId());
        // A sampler object left on this unit would override the texture's own filter and wrap
        // settings.
        glBindSampler(unit, 0);
        program.setUniform1i(program.getUniformLocation(m_legacyTextureNames[i]), int(unit));
        // Units run on from the caller's value: starting at 3, two textures take 3 and 4 and leave
        // 5 for the next user.
        ++textureUnit;
        if (withoutMipmaps) {
            // glTexParameteri acts on the texture bound to the active unit, so this has to follow
            // the binding above. Filters that use no mipmaps give 0 and stay as they are.
            if (const GLint filter = filterWithoutMipmaps(texture.getMinFilter())) {
                glTexParameteri(texture.getTarget(), GL_TEXTURE_MIN_FILTER, filter);
                checkGLError("glTexParameteri(GL_TEXTURE_MIN_FILTER)");
            }
        }
    }
}

void LegacyMaterial::unprepareGL()
{
    releaseTextures(false);
    GLSLMaterial::unprepareGL();
}

std::string LegacyMaterial::decoderShaderCode(Scene*)
{
    if (!m_decoder)
        return {};
    // The generator has already put its common prelude and the scene's
    // lighting code in front: the decoder's own copies would redefine them.
    return legacy::btfdecode::kRendererPreludeDefine + m_decoder->shaderCode(kBackEnd);
}

std::string LegacyMaterial::getFragmentShaderSource(const RenderSettings&, Scene* scene)
{
    // Without a decoder not even main is returned. Otherwise main comes last, because GLSL needs
    // shade_btf declared before it is called; FragColor comes from the common prelude.
    if (!m_decoder)
        return {};
    return decoderShaderCode(scene) + "\n\nvoid main() { FragColor = shade_btf(); }";
}

} // namespace MIRAVEL::mview
