/*
 * Callers ask for the number of textures of a shader target and then fill records by index; both
 * steps derive the same ordered list from the model, so the model must not change in between.
 * Target 0 yields one float texture per parameter, while target 1 packs the parameters into one
 * half-float array and adds separate coat, height, sheen and Gaussian textures as needed.
 * Parameter pixels for both come through getParameterTexture, which converts a resource or falls
 * back to a default. Where each parameter sits in the packed array is told to the shader through
 * uniforms written during the fill.
 */
#include <miravel/decode/SvbrdfModel.h>

#include <lumf/node/ResourceSemantics.h>
#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/ClearCoatTextures.h>
#include <miravel/brdf/LambertBasedBrdfModel.h>
#include <miravel/brdf/SaturatedHalf.h>
#include <miravel/decode/PackedParameterTexture.h>
#include <miravel/utils/Logger.h>

#include "KnownVariant.h"
#include "SheenAlbedoTable.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <array>
#include <cmath>

// The texture set the SVBRDF texture decoder hands to the renderer: which
// parameters get a layer, how many textures a shader target has, the
// uniforms, and the records themselves with the packed parameter texture.

namespace MIRAVEL::brdf {

namespace {

using lumf::resource::FloatTexture;
using lumf::resource::PhysicalSize;
using lumf::resource::Resource;
using lumf::resource::ResourcePtr;
using Severity = base::logging::Severity;

constexpr std::uint32_t glLinear = 0x2601;
constexpr std::uint32_t glLinearMipmapLinear = 0x2703;
constexpr std::uint32_t glRepeat = 0x2901;
constexpr std::uint32_t glClampToEdge = 0x812F;
// Also the length of the gaussian_thetas uniform, so raising it changes what the shader receives.
constexpr std::size_t maxGaussianThetaAngles = 4;

bool isGaussianKind(const BrdfModelInfo& info)
{
    return is(info.modelKind, SpecularVariantBase::Gaussian)
        || is(info.modelKind, SpecularVariantBase::Gaussian2);
}

// Besides choosing the texture, this guards the copy in addUniforms, which has room for
// maxGaussianThetaAngles values and no check of its own.
bool hasGaussianTexture(const BrdfModelInfo& info)
{
    return isGaussianKind(info) && info.gaussThetaAngles.size() <= maxGaussianThetaAngles;
}

/// The keys a shader target 0 texture may be made for.
constexpr std::array<int, 15> perParameterKeys { 0, 1, 2, 3, 5, 6, 7, 10, 11, 13, 23, 24, 25, 26,
    32 };

void setLinearRepeating(TextureRecord& record, const char* name, bool isArray)
{
    // Everything the record held is dropped first, so sizes and images must be set after this
    // call.
    record = TextureRecord();
    record.name = name;
    record.isTextureArray = isArray;
    record.minFilter = glLinearMipmapLinear;
    record.magFilter = glLinear;
    record.wrapS = glRepeat;
    record.wrapT = glRepeat;
}

void toHalf(const FloatTexture& source, utils::Texture<Imath::half>& target)
{
    // The target takes the source's dimensions, channels included, so one flat index addresses the
    // same element in both.
    target.resizeForOverwrite(source.getDimensions());
    const float* from = source.getData();
    Imath::half* to = target.getData();
    const std::uint64_t count = source.getElementCount();
    for (std::uint64_t i = 0; i < count; ++i)
        to[i] = saturatedHalf(from[i]);
}

/// A single texel spread over width x height; other sizes are left alone.
const FloatTexture* spreadUniform(
    const FloatTexture* image, std::uint64_t width, std::uint64_t height, FloatTexture& spread)
{
    // A null image, one with several texels and a 1 x 1 target all come back as the pointer passed
    // in, with spread untouched.
    if (!image || image->getWidth() * image->getHeight() * image->getDepth() != 1
        || width * height == 1)
        return image;
    const std::uint64_t channels = image->getChannels();
    spread.resizeForOverwrite(ov::ImageDimensions { width, height, 1, channels });
    for (std::uint64_t t = 0; t < width * height; ++t)
        std::copy_n(image->getData(), channels, spread.getData() + t * channels);
    // The result points into the caller's spread, which therefore has to outlive every use of the
    // returned image.
    return &spread;
}

void logInvalidIndex()
{
    MIRAVEL_LOG(utils::getGlobalLogger(), Severity::error) << L"Invalid texture index";
}

} // namespace

std::set<int> svbrdf::getTextureKeySet() const
{
    if (!brdfModel)
        return {};
    // These four keys are present for every BRDF model; the rest depend on its features. The
    // conditions for rotation, Fresnel and specular amount are repeated in packedParametersPresent
    // and have to stay in step with it.
    std::set<int> keys { lumf::DiffuseColor, lumf::DiffuseNormal, lumf::SpecularColor,
        lumf::SpecularLobes };
    // The plain Gaussian kind gets no rotation key even when anisotropic, whereas Gaussian2 does.
    if (brdfModel->isAnisotropic() && !is(modelInfo.modelKind, SpecularVariantBase::Gaussian))
        keys.insert(lumf::SpecularAnisoRotation);
    if (brdfModel->hasFresnel() && modelInfo.fresnel
        && !is(modelInfo.fresnelVariant, FresnelVariantBase::Schlick1994ColoredNoSeparateF0))
        keys.insert(lumf::SpecularFresnel);
    if (brdfModel->hasEnergyPreservation())
        keys.insert(lumf::SpecularAmount);
    if (hasTransmissionColor())
        keys.insert(lumf::TransmissionColor);
    // Only a coat whose reflection model is a SmoothClearCoat adds its normal and IOR as keys of
    // their own.
    if (hasClearcoat() && dynamic_cast<const SmoothClearCoat*>(coatReflection.get())) {
        keys.insert(lumf::ClearCoatNormal);
        keys.insert(lumf::ClearCoatIOR);
    }
    if (hasAlpha())
        keys.insert(lumf::TransparencyAlpha);
    if (hasHeight())
        keys.insert(lumf::DisplacementHeight);
    if (brdfModel->hasSheen()) {
        keys.insert(lumf::SheenColor);
        keys.insert(lumf::SheenLobes);
    }
    return keys;
}

namespace {

/// The keys shader target 0 makes a texture for, in ascending order.
std::vector<int> perParameterTextureKeys(const svbrdf& model)
{
    // A key qualifies if the model's features call for it, if a resource is stored under it, or if
    // the BRDF model has to convert it for target 0. The last case can yield a texture without any
    // resource. Keys outside perParameterKeys are skipped even when the set holds them. Needs a
    // BRDF model, which both callers check for.
    const std::set<int> keySet = model.getTextureKeySet();
    std::vector<int> keys;
    for (int key : perParameterKeys)
        if (keySet.count(key) || model.parameters[key]
            || model.brdfModel->needsParameterConversion(0, key))
            keys.push_back(key);
    return keys;
}

/// The records shader target 1 makes, in order; an empty name for a
/// Gaussian slot whose lobe table the shader cannot take.
std::vector<const char*> rendererTextureNames(const svbrdf& model)
{
    // The position in this list is the texture index. With height and sheen but no coat or
    // Gaussian lobes, 0 is svbrdfTex, 1 displacementTex and 2 sheenETex.
    std::vector<const char*> names { "svbrdfTex" };
    if (model.hasClearcoat())
        names.push_back("clearcoatTex");
    if (model.hasRoughClearcoat() && !model.roughCoatGaussianTexture.isEmpty())
        names.push_back("cc_gaussianTex");
    if (model.hasHeight())
        names.push_back("displacementTex");
    if (model.brdfModel->hasSheen())
        names.push_back("sheenETex");
    // With more than four theta angles nothing is added, so the list is one entry shorter and the
    // other indices stay put.
    if (hasGaussianTexture(model.modelInfo))
        names.push_back("gaussianTex");
    return names;
}

} // namespace

std::uint64_t svbrdf::getNumTextures(int shaderTarget) const
{
    if (!brdfModel)
        return 0;
    if (shaderTarget == 0)
        return perParameterTextureKeys(*this).size();
    if (shaderTarget != 1)
        return 0;
    // This only reports the unsupported table; rendererTextureNames leaves the texture out by the
    // same test, so the count below agrees with what fillTextureRecord accepts.
    if (isGaussianKind(modelInfo) && !hasGaussianTexture(modelInfo)) {
        if (is(modelInfo.modelKind, SpecularVariantBase::Gaussian)) {
            MIRAVEL_LOG(utils::getGlobalLogger(), Severity::warning)
                << L"Unsupported Gaussian model with " << modelInfo.gaussThetaAngles.size()
                << L" theta angles encountered. (Only up to 4 angles are supported.)";
        } else {
            MIRAVEL_LOG(utils::getGlobalLogger(), Severity::warning)
                << L"Unsupported Gaussian2 model with " << modelInfo.gaussThetaAngles.size()
                << L" regular and " << modelInfo.integralThetaAngles.size()
                << L" integral theta angles encountered.";
        }
    }
    return rendererTextureNames(*this).size();
}

void svbrdf::addUniforms(int shaderTarget, lumf::decoding::v1_9::detail::UniformMap& uniforms) const
{
    if (shaderTarget == 1)
        uniforms["normalExaggeration"] = normalExaggeration;
    if (hasGaussianTexture(modelInfo)) {
        // Unused places stay 0, so the uniform has four values whatever the model holds: angles
        // 0.2 and 0.7 are sent as 0.2, 0.7, 0, 0.
        std::vector<float> thetas(maxGaussianThetaAngles, 0.0f);
        std::copy(
            modelInfo.gaussThetaAngles.begin(), modelInfo.gaussThetaAngles.end(), thetas.begin());
        uniforms["gaussian_thetas"] = thetas;
    }
    uniforms["cc_no_refraction"]
        = int(is(coatTransmissionVariant, TransmissionVariantBase::NonRefractiveDirac));
}

// Returns the address of out on success and null when the caller should use a default. A parameter
// is either read straight from its resource or passed through the BRDF model's conversion for the
// target, and a diffuse or specular factor is multiplied in afterwards.
const FloatTexture* svbrdf::convertParameterTexture(int shaderTarget, int key, FloatTexture& out,
    const lumf::ImageOrigin& origin, std::uint64_t level, bool expandUniform,
    const std::optional<ov::ImageDimensions>& dims, const std::optional<PhysicalSize>& sizeMM) const
{
    ResourcePtr resource = parameters.at(key);
    ResourcePtr factor;
    const ResourcePtr* givenFactor = key == lumf::DiffuseColor ? &diffuseFactor
        : key == lumf::SpecularColor                           ? &specularFactor
                                                               : nullptr;
    // Without a resource the factor takes its place and is not kept as a factor, so it is not
    // applied a second time at the end.
    if (givenFactor && *givenFactor) {
        if (resource)
            factor = *givenFactor;
        else
            resource = *givenFactor;
    }

    const bool converts = brdfModel && brdfModel->needsParameterConversion(shaderTarget, key);
    if (!converts) {
        if (!resource)
            return nullptr;
        if (!resource->toTexture(
                &out, origin, level, true, dims, sizeMM, colorSpec, expandUniform || factor))
            return nullptr;
        if (!factor)
            return &out;
    } else {
        FloatTexture keyTexture;
        const FloatTexture* source = nullptr;
        // Working size for the conversion: that of the source if it could be read, the requested
        // dims if there is no resource, and otherwise a single texel with 0 channels.
        ov::ImageDimensions working { 1, 1, 1, 0 };
        if (resource) {
            source = resource->toTexture(
                &keyTexture, origin, level, true, dims, sizeMM, colorSpec, false);
            if (source)
                working = source->getDimensions();
        } else if (dims) {
            working = *dims;
        }
        FloatTexture lobeTexture;
        const FloatTexture* lobe = nullptr;
        const ResourcePtr& lobeResource = parameters[lumf::SpecularLobes];
        // When the target also converts the lobes, the conversion of another parameter receives
        // them as a second input. For the lobe key itself they are already the source.
        if (key != lumf::SpecularLobes && lobeResource
            && brdfModel->needsParameterConversion(shaderTarget, lumf::SpecularLobes)) {
            // The lobes are requested on the same texel grid as the source, with the lobe's own
            // channel count. With neither a resource nor dims no size is imposed.
            std::optional<ov::ImageDimensions> lobeDims;
            if (resource || dims)
                lobeDims = ov::ImageDimensions { working.width, working.height, working.depth,
                    std::uint64_t(brdfModel->getNumChannels(lumf::SpecularLobes)) };
            lobe = lobeResource->toTexture(
                &lobeTexture, origin, level, true, lobeDims, sizeMM, colorSpec, true);
        }
        // Both source and lobe may be null here; whether that is enough to build a texture is up
        // to the BRDF model.
        if (!brdfModel->convertParameterTexture(
                shaderTarget, key, out, working.width, working.height, working.depth, source, lobe))
            return nullptr;
    }
    if (!factor)
        return &out;

    // The factor is read once, at position 0, 0, and that one set of values scales every texel. An
    // empty or failed read gives up the whole texture rather than returning it unscaled.
    const std::uint64_t count = factor->getNumChannels(colorSpec);
    std::vector<float> values(count);
    if (count == 0
        || !factor->getValuesTransformed(
            values.data(), count, 0.0f, 0.0f, origin, level, false, colorSpec, false, 0))
        return nullptr;
    const std::uint64_t channels = out.getChannels();
    // A grey texture under a coloured factor is widened first, since one channel cannot hold the
    // product: a texel of 0.5 with factor 1, 0.4, 0.2 becomes 0.5, 0.2, 0.1.
    if (count > 1 && channels == 1) {
        FloatTexture widened(out.getWidth(), out.getHeight(), out.getDepth(), count);
        const std::uint64_t texels = out.getWidth() * out.getHeight() * out.getDepth();
        for (std::uint64_t t = 0; t < texels; ++t)
            std::fill_n(widened.getData() + t * count, count, out.getData()[t]);
        out = std::move(widened);
    } else if (count > 1 && count != channels) {
        // For channel counts that do not fit each other, diffuse colour reports failure and so
        // ends as the default, while specular colour is returned without the factor.
        return key == lumf::DiffuseColor ? nullptr : &out;
    }
    const std::uint64_t elements = out.getElementCount();
    float* data = out.getData();
    // Channels are interleaved, so the remainder picks the channel: with three values, element 4
    // is channel 1 of the second texel. A single value scales all channels alike.
    for (std::uint64_t e = 0; e < elements; ++e)
        data[e] *= values[count == 1 ? 0 : e % count];
    return &out;
}

// Unlike convertParameterTexture this has no failure result: out comes back holding either the
// converted parameter or a constant default, and the return value is out itself.
FloatTexture& svbrdf::getParameterTexture(int shaderTarget, int key, FloatTexture& out,
    const lumf::ImageOrigin& origin, std::uint64_t level, bool expandUniform,
    const std::optional<ov::ImageDimensions>& dims, const std::optional<PhysicalSize>& sizeMM) const
{
    if (convertParameterTexture(shaderTarget, key, out, origin, level, expandUniform, dims, sizeMM))
        return out;
    // A parameter without a resource takes its default silently; the warning is for a resource
    // that was given but could not be used.
    if (parameters.at(key)) {
        MIRAVEL_LOG(utils::getGlobalLogger(), Severity::warning)
            << L"Invalid resource for given SVBRDF representation encountered that couldn't be "
               L"converted to the target system (e.g. wrong number of channels)! Reverting to "
               L"default texture.";
    }
    ov::ImageDimensions size;
    // Requested dims are used as they are, channels included, unless they hold no texels.
    // Otherwise the default is one texel with at least one channel, even if the key reports 0.
    if (dims && dims->width * dims->height * dims->depth != 0) {
        size = *dims;
    } else {
        const int channels = brdfModel ? brdfModel->getNumChannels(key)
                                       : int(lumf::getResourceSemanticChannelCount(key));
        size = { 1, 1, 1, std::uint64_t(std::max(channels, 1)) };
    }
    out.resizeForOverwrite(size);
    const float fill = lumf::getResourceSemanticDefault(key, false);
    float* data = out.getData();
    const std::uint64_t texels = size.width * size.height * size.depth;
    // A three-channel diffuse normal defaults to 0, 0, 1, the unperturbed direction, because one
    // constant in all channels would tilt it. Every other parameter gets its semantic default in
    // each channel.
    for (std::uint64_t t = 0; t < texels; ++t)
        for (std::uint64_t c = 0; c < size.channels; ++c)
            data[t * size.channels + c]
                = key == lumf::DiffuseNormal && size.channels == 3 ? (c == 2 ? 1.0f : 0.0f) : fill;
    return out;
}

namespace {

// One slot of the packed texture, joining the parameter's key with the uniform that tells the
// shader where its channels lie.
struct PackedParameter {
    int key;
    int channels; ///< 0: the BRDF model's count for the key
    const char* uniform;
};

/// The order of the parameters in "svbrdfTex"; slot 9 is the coat's
/// internal reflection amount.
constexpr std::array<PackedParameter, 12> packedParameters { {
    { lumf::DiffuseNormal, 3, "PARAM_DIFFUSEMODEL_NORMAL" },
    { lumf::DiffuseColor, 3, "PARAM_DIFFUSEMODEL_COLOR" },
    { lumf::SpecularColor, 3, "PARAM_SPECULARMODEL_COLOR" },
    { lumf::SpecularLobes, 0, "PARAM_SPECULARMODEL_LOBE" },
    { lumf::SpecularAnisoRotation, 1, "PARAM_SPECULARMODEL_ANISOROT" },
    { lumf::SpecularFresnel, 0, "PARAM_SPECULARMODEL_FRESNEL" },
    { lumf::TransparencyAlpha, 1, "PARAM_TRANSPARENCY_ALPHA" },
    { lumf::SpecularAmount, 1, "PARAM_COMPENSATIONMODEL_SPECULARAMOUNT" },
    { lumf::TransmissionColor, 3, "PARAM_TRANSMISSION_COLOR" },
    { lumf::TransmissionInternalReflectionAmount, 1, "PARAM_COATING_INTERNALREFLAMOUNT" },
    { lumf::SheenColor, 3, "PARAM_SHEENMODEL_COLOR" },
    { lumf::SheenLobes, 1, "PARAM_SHEENMODEL_LOBE" },
} };

// Counts from 0 into packedParameters. The table, this index and the positional list in
// packedParametersPresent have to be changed together.
constexpr std::size_t internalReflectionSlot = 9;

// Entry i answers for slot i of packedParameters. The first four are fixed at true, matching the
// keys getTextureKeySet starts with. Internal reflection comes from the caller, since it belongs
// to the coat and not to the BRDF model.
std::array<bool, 12> packedParametersPresent(const svbrdf& model, bool hasInternalReflection)
{
    const auto& brdf = *model.brdfModel;
    const BrdfModelInfo& info = model.modelInfo;
    return { true, true, true, true,
        brdf.isAnisotropic() && !is(info.modelKind, SpecularVariantBase::Gaussian),
        brdf.hasFresnel() && info.fresnel
            && !is(info.fresnelVariant, FresnelVariantBase::Schlick1994ColoredNoSeparateF0),
        model.hasAlpha(), brdf.hasEnergyPreservation(), model.hasTransmissionColor(),
        hasInternalReflection, brdf.hasSheen(), brdf.hasSheen() };
}

void fillPackedParameterTexture(const svbrdf& model, TextureRecord& record,
    const lumf::ImageOrigin& origin, lumf::decoding::v1_9::detail::UniformMap& uniforms)
{
    setLinearRepeating(record, "svbrdfTex", true);
    record.halfImages.resize(1);
    // The physical size is the largest among the base parameters, and each slot is resampled to it
    // and to the common texel size below. The layers of a texture array share one size.
    const PhysicalSize sizeMM { lumf::resource::maxResourceWidthMM(model.parameters),
        lumf::resource::maxResourceHeightMM(model.parameters) };
    record.widthMM = float(sizeMM.width);
    record.heightMM = float(sizeMM.height);
    std::uint64_t width = lumf::resource::maxResourceWidth(model.parameters, 0);
    std::uint64_t height = lumf::resource::maxResourceHeight(model.parameters, 0);
    // Without any resource that has texels, the texture shrinks to a single texel of defaults.
    if (width * height == 0)
        width = height = 1;
    uniforms["textureSize"] = std::vector<float> { float(width), float(height) };

    ResourcePtr internalReflection;
    if (model.hasClearcoat() && model.usesCoatInternalReflection()) {
        internalReflection = model.coatParameters[lumf::TransmissionInternalReflectionAmount];
        // A coat that uses internal reflection but has no resource for it gets a uniform default,
        // so the slot is still present.
        if (!internalReflection)
            internalReflection = boost::make_shared<Resource>(Resource::fromUniformValue(
                lumf::getResourceSemanticDefault(lumf::TransmissionInternalReflectionAmount, false),
                lumf::RepresentationParameterType()));
    }
    const std::array<bool, 12> present = packedParametersPresent(model, bool(internalReflection));

    // Pointers collected in images lead into these two arrays, so both must live until
    // packHalfArray has run.
    std::array<FloatTexture, 12> converted;
    std::array<FloatTexture, 12> spread;
    std::vector<const FloatTexture*> images;
    int counter = 0;
    for (std::size_t slot = 0; slot < packedParameters.size(); ++slot) {
        const PackedParameter& parameter = packedParameters[slot];
        const FloatTexture* image = nullptr;
        if (present[slot]) {
            const int channels = parameter.channels > 0
                ? parameter.channels
                : model.brdfModel->getNumChannels(parameter.key);
            const ov::ImageDimensions dims { width, height, 1, std::uint64_t(channels) };
            // This parameter lives in coatParameters, out of reach of getParameterTexture, so it
            // has no fallback to a default and a failed read throws.
            if (slot == internalReflectionSlot) {
                image = internalReflection->toTexture(
                    &converted[slot], origin, 0, true, dims, sizeMM, model.colorSpec, true);
                if (!image)
                    throw std::runtime_error("Error retrieving texture");
            } else {
                // Uniform values are not expanded here because spreadUniform does that below, for
                // conversion results as well.
                image = &model.getParameterTexture(
                    1, parameter.key, converted[slot], origin, 0, false, dims, sizeMM);
            }
            // Uniform parameters and conversions that keep a uniform's single
            // texel still fill every texel of the packed texture.
            image = spreadUniform(image, width, height, spread[slot]);
            images.push_back(image);
        }
        // Runs for absent slots too, with a null image, so all twelve uniform names get a value.
        // Ranges are handed out in slot order, which is also the order in which images are
        // collected.
        uniforms[parameter.uniform] = decode::componentRange(counter, image);
    }
    packHalfArray(width, height, images, record.halfImages.front());
}

void fillClearcoatTexture(
    const svbrdf& model, TextureRecord& record, const lumf::ImageOrigin& origin)
{
    // The lobe is filled in only for a rough coat and the colour only for a coloured one;
    // otherwise they stay unset. Where either is needed but has no resource, a uniform default
    // stands in.
    ClearCoatTextureInputs inputs;
    inputs.normal = model.getClearcoatNormalResource();
    inputs.ior = model.getClearcoatIORResource();
    if (model.hasRoughClearcoat()) {
        inputs.specularLobe = model.coatParameters[lumf::SpecularLobes];
        if (!inputs.specularLobe)
            inputs.specularLobe = boost::make_shared<Resource>(Resource::fromUniformValue(
                lumf::getResourceSemanticDefault(lumf::SpecularLobes, true),
                lumf::RepresentationParameterType()));
    }
    if (model.hasClearcoatColor()) {
        inputs.transmissionColor = model.coatParameters[lumf::TransmissionColor];
        if (!inputs.transmissionColor) {
            // The default colour needs one value per channel of the target space, or three without
            // a colour spec, and is tagged with that spec so that it is taken as already being in
            // the space.
            const std::uint64_t channels = model.colorSpec ? model.colorSpec->getNumChannels() : 3;
            inputs.transmissionColor = boost::make_shared<Resource>(
                std::vector<float>(
                    channels, lumf::getResourceSemanticDefault(lumf::TransmissionColor, true)),
                lumf::RepresentationParameterType());
            inputs.transmissionColor->setColorSpec(model.colorSpec);
        }
    }
    makeClearCoatTexture(inputs, record, origin, model.colorSpec);
}

void fillSheenTexture(TextureRecord& record)
{
    record = TextureRecord();
    record.name = "sheenETex";
    record.minFilter = glLinear;
    record.magFilter = glLinear;
    // The table is a lookup, not a tiling image, so its edges are clamped: repeating would blend
    // the first and last entries when sampling near a border.
    record.wrapS = glClampToEdge;
    record.wrapT = glClampToEdge;
    record.floatImages.emplace_back(16, 16, 1, 1);
    FloatTexture& image = record.floatImages.front();
    // The table's first index runs along x and its second along y, so texel (3, 5) takes
    // sheenAlbedoTable[3][5].
    for (std::uint64_t y = 0; y < 16; ++y)
        for (std::uint64_t x = 0; x < 16; ++x)
            *image.texel(x, y, 0) = detail::sheenAlbedoTable[x][y];
}

} // namespace

// Returns false after logging when there is no BRDF model, or when the target, index or colour
// spec is unsuitable; a failed read of internal reflection throws instead. Only the packed texture
// writes to uniforms here.
bool svbrdf::fillTextureRecord(int index, int shaderTarget, TextureRecord& record,
    const lumf::ImageOrigin& origin, lumf::decoding::v1_9::detail::UniformMap& uniforms) const
{
    if (!brdfModel) {
        MIRAVEL_LOG(utils::getGlobalLogger(), Severity::error)
            << L"Invalid texture index (no textures available)";
        return false;
    }
    if (shaderTarget == 0) {
        const std::vector<int> keys = perParameterTextureKeys(*this);
        if (index < 0 || std::size_t(index) >= keys.size()) {
            logInvalidIndex();
            return false;
        }
        const int key = keys[std::size_t(index)];
        const std::wstring name = getParameterName(key);
        // Each wide character is cut to a char, which keeps the name intact only if it is plain
        // ASCII.
        setLinearRepeating(record, std::string(name.begin(), name.end()).c_str(), false);
        const ResourcePtr& resource = parameters[key];
        // The parameter's own physical size goes into the record; the model's size serves when
        // there is no resource.
        record.widthMM = float(resource ? resource->widthMM : getWidthMM(false));
        record.heightMM = float(resource ? resource->heightMM : getHeightMM(false));
        record.floatImages.resize(1);
        getParameterTexture(
            0, key, record.floatImages.front(), origin, 0, true, std::nullopt, std::nullopt);
        return true;
    }
    if (shaderTarget != 1) {
        MIRAVEL_LOG(utils::getGlobalLogger(), Severity::error)
            << L"Invalid or unsupported target system ID";
        return false;
    }
    // The packed layout reserves exactly three channels for each colour slot, so spectral specs
    // and other channel counts are turned away before anything is filled.
    if (!colorSpec || colorSpec->isSpectral() || colorSpec->getNumChannels() != 3) {
        MIRAVEL_LOG(utils::getGlobalLogger(), Severity::error)
            << L"ID_MIRAVEL_GLSL requires trichromatic target color spec";
        return false;
    }
    const std::vector<const char*> names = rendererTextureNames(*this);
    if (index < 0 || std::size_t(index) >= names.size()) {
        logInvalidIndex();
        return false;
    }
    // Held as a std::string so that the comparisons below compare text and not pointers.
    const std::string name = names[std::size_t(index)];
    if (name == "svbrdfTex") {
        fillPackedParameterTexture(*this, record, origin, uniforms);
    } else if (name == "clearcoatTex") {
        fillClearcoatTexture(*this, record, origin);
    } else if (name == "cc_gaussianTex") {
        makeClearCoatGaussianTexture(roughCoatGaussianTexture, record);
    } else if (name == "displacementTex") {
        setLinearRepeating(record, "displacementTex", false);
        // The name is listed only when hasHeight() is true, which the reads through this pointer
        // rely on.
        const ResourcePtr& height = parameters[lumf::DisplacementHeight];
        record.widthMM = float(height->widthMM);
        record.heightMM = float(height->heightMM);
        // The parameter is produced as float and then converted, because getParameterTexture has
        // no half-float output.
        FloatTexture image;
        getParameterTexture(
            1, lumf::DisplacementHeight, image, origin, 0, true, std::nullopt, std::nullopt);
        record.halfImages.resize(1);
        toHalf(image, record.halfImages.front());
    } else if (name == "sheenETex") {
        fillSheenTexture(record);
    } else {
        // The remaining name is gaussianTex. A name added to rendererTextureNames without a branch
        // of its own would also end up here.
        return fillGaussianLobeRecord(record, origin);
    }
    return true;
}

} // namespace MIRAVEL::brdf
