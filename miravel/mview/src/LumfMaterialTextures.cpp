// The layer decoders of the file-backed material and their textures: host
// data decoded before the GL phase, uploaded with a sampler object in it.

#include <miravel/mview/LumfMaterial.h>

#include <miravel/mview/GLError.h>
#include <miravel/mview/HalfImageQuantile.h>

#include <miravel/mview/LumfMaterialHighGloss.h>

#include <miravel/brdf/CoatingLayer.h>
#include <miravel/decode/DecoderCreation.h>
#include <miravel/decode/LayeredRepresentation.h>
#include <miravel/decode/SvbrdfDecoders.h>
#include <miravel/decode/SvbrdfModel.h>
#include <miravel/decode/VolumetricParameters.h>
#include <miravel/decode/VolumetricTextures.h>

#include <lumf/decoding/TextureDecoderInterface.h>

#include "NonFiniteValues.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

// A vector of textures does not convert to a vector of images, so the range constructor turns each
// element into an ov::Image of its own for the list setters of GLTexture.
template <typename T>
std::vector<ov::Image<T>> asImages(const std::vector<utils::Texture<T>>& textures)
{
    return std::vector<ov::Image<T>>(textures.begin(), textures.end());
}

/// The target of an image list as the decoders describe it.
unsigned int textureTarget(bool isArray, std::size_t count, std::uint64_t depth)
{
    // The array flag wins over count and depth, so an array with a single layer still gets the
    // array target.
    if (isArray)
        return GL_TEXTURE_2D_ARRAY;
    // Without the flag the depth decides: 0 or 1 gives GL_TEXTURE_2D, 2 or more gives
    // GL_TEXTURE_3D.
    if (count == 1)
        return depth > 1 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
    return depth < 2 ? GL_TEXTURE_2D : GL_TEXTURE_3D;
}

// The two member pointers let one template serve half, float and byte texels. Exactly one image
// goes to the single setter, any other count to the list setter. The callers reach this with a
// non-empty list only, as they read the depth from its front image.
template <typename T>
void setImages(GLTexture& texture, unsigned int target,
    const std::vector<utils::Texture<T>>& images,
    void (GLTexture::*single)(unsigned int, const ov::Image<T>&, bool),
    void (GLTexture::*list)(unsigned int, const std::vector<ov::Image<T>>&, bool))
{
    if (images.size() == 1)
        (texture.*single)(target, images.front(), false);
    else
        (texture.*list)(target, asImages(images), false);
}

} // namespace

// The sampler belongs to this object, so a texture that still holds one must be destroyed while
// its GL context is current.
LumfMaterial::Texture::~Texture()
{
    if (sampler != 0)
        glDeleteSamplers(1, &sampler);
}

void LumfMaterial::Texture::releaseGL()
{
    if (sampler != 0)
        glDeleteSamplers(1, &sampler);
    // Zero stands for "no sampler": it keeps the destructor from deleting the name a second time
    // and makes prepareTexture generate a new one at the next upload.
    sampler = 0;
    GLTexture::releaseGL();
}

// A decoder that is not layered is returned as the only entry. A layered one becomes either a
// single decoder with the coat merged into the base or one decoder per layer, in layer order.
std::vector<LumfMaterial::TextureDecoderPtr> LumfMaterial::createDecoders(
    const TextureDecoderPtr& decoder, std::shared_ptr<LobeImages>& clearcoatLobeImages,
    ov::ProgressListener* progress)
{
    const auto* layeredDecoder = dynamic_cast<decode::TransmissiveLayeredTextures*>(decoder.get());
    if (!layeredDecoder)
        return { decoder };
    const auto count = decoder->getNumLayerDecoders();
    const decode::LayeredRepresentation& layered = layeredDecoder->getLayeredRepresentation();
    // Only a representation of exactly two layers is asked for its coat; with any other count the
    // pointer stays null and each layer gets its own decoder.
    const std::shared_ptr<brdf::CoatingLayer> coat = count == 2 ? layered.coatingLayer() : nullptr;
    const lumf::ImageOrigin origin = decoder->getTextureOrigin();
    if (coat) {
        // Null means that the base is of a class that cannot take the coat, and the layers are
        // then decoded separately. The lobe images may have been fitted by then all the same.
        if (auto combined = createCoatedDecoder(layered, *coat, decoder->getTargetColorSpec(),
                origin, clearcoatLobeImages, progress))
            return { std::move(combined) };
    }
    std::vector<TextureDecoderPtr> layers;
    for (std::uint64_t index = 0; index < count; ++index) {
        std::unique_ptr<TextureDecoderInterface> layer;
        decoder->createLayerDecoder(layer, static_cast<unsigned>(index), progress);
        // Throwing instead of skipping keeps the position in the result equal to the layer index.
        if (!layer)
            throw std::runtime_error("Cannot create decoder for layer");
        layers.push_back(std::move(layer));
    }
    return layers;
}

// Merges the coat into a decoder for the base layer, chosen by the base's representation class. A
// GGX coat is first fitted with Gaussian lobes, whose front image goes to that decoder; the images
// also stay with the caller through the reference.
LumfMaterial::TextureDecoderPtr LumfMaterial::createCoatedDecoder(
    const decode::LayeredRepresentation& layered, const brdf::CoatingLayer& coat,
    const boost::shared_ptr<const lumf::resource::ColorSpec>& targetSpec,
    const lumf::ImageOrigin& origin, std::shared_ptr<LobeImages>& clearcoatLobeImages,
    ov::ProgressListener* progress)
{
    const auto base = layered.getBase();
    // A missing base yields a default-constructed class, so the comparisons below need no null
    // check of their own.
    const lumf::RepresentationClass baseClass
        = base ? base->getRepresentationClass(false) : lumf::RepresentationClass();
    const bool rough = coat.getSpecularModel() == decode::SpecularVariant::GGX;
    if (rough) {
        const auto [widthMm, heightMm] = coat.getSizeMM();
        fitRoughClearcoatLobes(clearcoatLobeImages, coat, origin, { widthMm, heightMm }, progress);
    }
    // A fit without image leaves the combined decoder without one, as a
    // smooth coat would.
    const bool lobeImage = rough && clearcoatLobeImages && !clearcoatLobeImages->empty();
    if (baseClass == lumf::RepresentationClass::SVBRDF
        || baseClass == lumf::RepresentationClass::EnergyPreservingSVBRDF) {
        std::shared_ptr<decode::SvbrdfTextures> decoder(dynamic_cast<decode::SvbrdfTextures*>(
            decode::newTextureDecoderByClassName(baseClass).release()));
        if (!decoder)
            throw std::runtime_error(
                "Cannot create decoder for rough/colored clearcoat + (EP)SVBRDF");
        brdf::svbrdf params;
        params.loadFromLayered(layered, targetSpec, false, progress);
        // The image goes into the parameters before fillFromModel takes them. The volumetric
        // branch sets it on the decoder itself, likewise before its create call.
        if (lobeImage)
            params.roughCoatGaussianTexture = clearcoatLobeImages->front();
        decoder->fillFromModel(params, targetSpec, origin, 1, progress);
        return decoder;
    }
    if (baseClass == lumf::RepresentationClass::Volumetric) {
        std::shared_ptr<decode::VolumetricTextures> decoder(
            dynamic_cast<decode::VolumetricTextures*>(
                decode::newTextureDecoderByClassName(baseClass).release()));
        if (!decoder)
            throw std::runtime_error("Cannot create decoder for rough clearcoat + volumetric");
        lumf::VolumetricLayerParameters parameters;
        lumf::readVolumetricParameters(parameters, layered);
        if (lobeImage)
            decoder->coatingGaussianTexture = clearcoatLobeImages->front();
        decoder->createForTranslucentMaterial(
            parameters, layered.coatingLayer(), targetSpec, origin, 1, progress);
        return decoder;
    }
    // No merged form for this base class: createDecoders takes null as the sign to go on layer by
    // layer.
    return nullptr;
}

// Fills the host side of a texture from one record of the decoder and uploads nothing. The first
// non-empty list decides the texel type, in the order half, float, byte; a record with none of
// them throws.
void LumfMaterial::createTexture(
    TextureDecoderInterface& layerDecoder, unsigned textureIndex, Texture& texture)
{
    lumf::decoding::v1_9::detail::TextureRecord record
        = layerDecoder.getTexture(static_cast<int>(textureIndex));
    texture.name = record.name;
    texture.setMinFilter(record.minFilter);
    texture.setMagFilter(record.magFilter);
    texture.setWrapS(record.wrapS);
    texture.setWrapT(record.wrapT);
    texture.setWrapR(record.wrapR);
    texture.minFilter = record.minFilter;
    // A NaN or infinite texel would draw over all that its filter reaches,
    // as in environment pictures: such texels count as 0 here as well.
    std::uint64_t nonFinite = 0;
    if (!record.halfImages.empty()) {
        // Has to come before setImages, which builds its images from the record, so that the
        // texture gets the zeroed values.
        nonFinite = detail::zeroNonFiniteTexels(record.halfImages);
        setImages(texture,
            textureTarget(record.isTextureArray, record.halfImages.size(),
                record.halfImages.front().getDepth()),
            record.halfImages, &GLTexture::setImageHalf, &GLTexture::setImageArrayHalf);
    } else if (!record.floatImages.empty()) {
        nonFinite = detail::zeroNonFiniteTexels(record.floatImages);
        setImages(texture,
            textureTarget(record.isTextureArray, record.floatImages.size(),
                record.floatImages.front().getDepth()),
            record.floatImages, &GLTexture::setImageFloat, &GLTexture::setImageArrayFloat);
    } else if (!record.byteImages.empty()) {
        // Byte texels cannot be NaN or infinite, so the count of such texels stays 0 here.
        setImages(texture,
            textureTarget(record.isTextureArray, record.byteImages.size(),
                record.byteImages.front().getDepth()),
            record.byteImages, &GLTexture::setImageByte, &GLTexture::setImageArrayByte);
    } else {
        throw std::runtime_error("getTexture did not return a valid texture");
    }
    detail::logNonFiniteTexels(record.name, getName(), nonFinite);
    if (record.name == "displacementTex") {
        // Only half images give a level; a displacement in float or byte texels sets it to 0. The
        // quantile is taken after the zeroing above, so replaced texels enter it as 0. The level
        // is a single value per material: a later texture of this name overwrites it.
        const bool hasValues
            = !record.halfImages.empty() && record.halfImages.front().getData() != nullptr;
        m_displacementLevel = hasValues ? halfImageQuantile(record.halfImages.front(), 0.01) : 0.0f;
    }
}

// Works in two phases. With upload false it only decodes host data, which needs no GL context;
// with upload true it also creates the GL texture and its sampler, reusing host data that an
// earlier call decoded.
void LumfMaterial::prepareTexture(int globalIndex, Texture& texture, bool upload)
{
    const auto& slot = m_textureSlots.at(static_cast<std::size_t>(globalIndex));
    // A non-zero id means the texture is uploaded already, and its sampler was set up in the same
    // call.
    if (texture.getId() != 0)
        return;
    if (!texture.hasHostData())
        createTexture(
            *m_layerDecoders.at(static_cast<std::size_t>(slot.first)), slot.second, texture);
    if (!upload)
        return;
    texture.upload();
    // Takes off an error still pending from before, so that the check at the end speaks for the
    // sampler calls.
    glGetError();
    if (texture.sampler == 0)
        glGenSamplers(1, &texture.sampler);
    // A bound sampler object overrides the filter and wrap modes of the texture itself, so the
    // modes of the record have to be set on it as well.
    const auto& record = m_layerDecoders[static_cast<std::size_t>(slot.first)]->getTexture(
        static_cast<int>(slot.second));
    glSamplerParameteri(texture.sampler, GL_TEXTURE_MIN_FILTER, GLint(record.minFilter));
    glSamplerParameteri(texture.sampler, GL_TEXTURE_MAG_FILTER, GLint(record.magFilter));
    glSamplerParameteri(texture.sampler, GL_TEXTURE_WRAP_S, GLint(record.wrapS));
    glSamplerParameteri(texture.sampler, GL_TEXTURE_WRAP_T, GLint(record.wrapT));
    glSamplerParameteri(texture.sampler, GL_TEXTURE_WRAP_R, GLint(record.wrapR));
    checkGLError("Create sampler object");
}

// Brings slots and textures in step with the layer decoders, then prepares each texture. Without a
// decoder there is nothing to do.
void LumfMaterial::prepareTextures(bool upload)
{
    if (!m_textureDecoder)
        return;
    std::size_t count = 0;
    for (const auto& decoder : m_layerDecoders)
        count += decoder->getNumTextures();
    if (m_textureSlots.size() != count)
        rebuildTextureSlots();
    // With an unchanged total the Texture objects are kept, and with them the host data decoded in
    // the phase before.
    if (m_textures.size() != count) {
        m_textures.clear();
        // The base class holds plain pointers to the objects that the list of this class owns.
        // Both are emptied and refilled together, or releaseTextures would follow pointers to
        // destroyed textures.
        Material::m_textures.clear();
        for (std::size_t index = 0; index < count; ++index) {
            m_textures.push_back(std::make_unique<Texture>());
            Material::m_textures.insert(m_textures.back().get());
        }
    }
    for (std::size_t index = 0; index < count; ++index)
        prepareTexture(static_cast<int>(index), *m_textures[index], upload);
}

// Numbers the textures of all layers in one sequence. With 3 textures in layer 0 and 2 in layer 1,
// global index 2 maps to (0, 2), index 3 to (1, 0) and index 4 to (1, 1).
void LumfMaterial::rebuildTextureSlots()
{
    m_textureSlots.clear();
    for (std::size_t layer = 0; layer < m_layerDecoders.size(); ++layer)
        for (std::uint64_t index = 0; index < m_layerDecoders[layer]->getNumTextures(); ++index)
            m_textureSlots.emplace_back(static_cast<int>(layer), static_cast<unsigned>(index));
}

} // namespace MIRAVEL::mview
