/*
 * Combines one resource with another, element by element, by multiplying, adding, subtracting or
 * dividing. applyOperator first settles the common colour spec, origin and physical size, then
 * converts and checks both operands for every level, and writes values after that. The compound
 * operators forward to it and drop its success flag, so a refused operation leaves the left side
 * unchanged without notice.
 */
#include <lumf/resource/Resource.h>

#include <lumf/MaterialFileError.h>
#include <lumf/resource/SpectralColorSpec.h>

#include "ResourceSupport.h"

#include <miravel/utils/Texture.h>

#include <ov/color/Wavelengths.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace lumf::resource {

using detail::ElementOperation;

namespace {

/// Physical sizes closer than this count as equal.
constexpr double sizeToleranceMM = 5e-05;

// An empty optional means that the operator is not one of these four, and applyOperator then
// refuses before doing any work.
std::optional<ElementOperation> elementOperation(const ResourceOperatorType& op)
{
    if (!op.isKnownValue())
        return std::nullopt;
    switch (op.value()) {
    case ResourceOperatorType::Mul:
        return ElementOperation::Multiply;
    case ResourceOperatorType::Add:
        return ElementOperation::Add;
    case ResourceOperatorType::Div:
        return ElementOperation::Divide;
    case ResourceOperatorType::Sub:
        return ElementOperation::Subtract;
    default:
        return std::nullopt;
    }
}

bool isColorResource(const Resource& resource)
{
    return resource.parameterType == RepresentationParameterType::Color;
}

/// One level of the result, prepared before anything of the target changes:
/// both operands at the common shape and, unless the target level is
/// combined where it is, the buffer that becomes the new level.
struct PreparedLevel {
    FloatTexture convertedA;
    FloatTexture convertedB;
    // Points either at convertedA or straight into the operand's own level, so both must stay in
    // place while the pointer is in use. The same holds for imageB.
    const FloatTexture* imageA = nullptr;
    const FloatTexture* imageB = nullptr;
    bool inPlace = false;
    FloatTexture result;
};

/// Throws what combining the two images would throw, so a refused pair is
/// known before any value is written.
void checkCombinable(const FloatTexture& a, bool aIsTexture, const FloatTexture& b, bool bIsTexture)
{
    if (bIsTexture) {
        ov::ImageDimensions target = b.getDimensions();
        // Two textures must agree in every dimension. A uniform first operand takes its size from
        // `b`, so the channel count alone can fail there, as for three channels against one.
        if (aIsTexture)
            target = a.getDimensions();
        else
            target.channels = a.getChannels();
        if (!(target == b.getDimensions()))
            throw lumf::MaterialFileErrorOf<std::runtime_error>("Texture sizes do not match!");
    } else if (b.getChannels() != a.getChannels()) {
        throw lumf::MaterialFileErrorOf<std::runtime_error>("Number of channels does not match!");
    }
}

/// The first operand's values at the shape of the result: the converted
/// image itself when there is one, else a copy; a uniform first operand
/// covers every texel of a texture second operand.
FloatTexture startingImage(PreparedLevel& level, bool aIsTexture, bool bIsTexture)
{
    const FloatTexture& a = *level.imageA;
    if (bIsTexture && !aIsTexture) {
        const ov::ImageDimensions& size = level.imageB->getDimensions();
        FloatTexture expanded;
        expanded.resizeForOverwrite({ size.width, size.height, size.depth, a.getChannels() });
        const std::uint64_t channels = a.getChannels();
        const std::uint64_t texels = size.width * size.height * size.depth;
        // Repeats the one texel: three channels over a 2x2x1 texture are written at offsets 0, 3,
        // 6 and 9.
        for (std::uint64_t i = 0; i < texels; ++i)
            std::copy_n(a.getData(), channels, expanded.getData() + i * channels);
        return expanded;
    }
    // A converted image belongs to this level and can be moved out, after which imageA must not be
    // read again. Otherwise imageA points into the resource itself, whose values have to stay
    // until the result is ready.
    if (&a == &level.convertedA)
        return std::move(level.convertedA);
    return a;
}

void combineLevel(
    FloatTexture& dst, const FloatTexture& b, bool bIsTexture, ElementOperation operation)
{
    if (bIsTexture)
        detail::combineTextures(dst, b, operation);
    else
        detail::combineWithTexel(dst, b.getData(), operation);
}

} // namespace

// Picks the colour spec both operands are converted to. An operand that is not a colour has no
// say, and null comes back when neither side offers a spec; applyOperator then takes the channel
// count from the data.
ColorSpecPtr Resource::combineColorSpecs(const Resource& a, const Resource& b)
{
    const bool aColor = isColorResource(a);
    const bool bColor = isColorResource(b);
    if (!aColor || !bColor)
        return aColor ? a.colorSpec : bColor ? b.colorSpec : ColorSpecPtr();
    const ColorSpecPtr& specA = a.colorSpec;
    const ColorSpecPtr& specB = b.colorSpec;
    if (!specA || !specB)
        return specA ? specA : specB;
    if (specA->describesSame(*specB))
        return specA;
    const auto* spectralA = dynamic_cast<const SpectralColorSpec*>(specA.get());
    const auto* spectralB = dynamic_cast<const SpectralColorSpec*>(specB.get());
    // Two different spectral specs meet on wavelengths common to both, so both operands may need
    // conversion.
    if (spectralA && spectralB)
        return ColorSpec::makeSpectral(
            ov::getCommonWavelengths(spectralA->wavelengths, spectralB->wavelengths), "spectral");
    // A spectral spec wins against a non-spectral one that is canonical. Against any other, the
    // non-spectral spec is kept and the spectral side has to convert.
    if (spectralA)
        return specB->isCanonical(true) ? specA : specB;
    if (spectralB)
        return specA->isCanonical(true) ? specB : specA;
    // Between two non-spectral specs a texture on the right keeps its own, even when the left side
    // is a texture too.
    return b.isTexture ? specB : specA;
}

// Returns false for an operator outside the four, an operand without levels, or a level that
// toTexture cannot deliver. Images that do not match in size or channels raise an exception
// instead.
bool Resource::applyOperator(const Resource& other, const ResourceOperatorType& op)
{
    const std::optional<ElementOperation> operation = elementOperation(op);
    if (!operation)
        return false;
    std::optional<PhysicalSize> targetMM;
    // Physical sizes matter between two textures alone. 100 x 100 mm and 200 x 50 mm give a target
    // of 200 x 100 mm; differences below the tolerance leave targetMM empty.
    if (isTexture && other.isTexture
        && (std::abs(widthMM - other.widthMM) >= sizeToleranceMM
            || std::abs(heightMM - other.heightMM) >= sizeToleranceMM))
        targetMM
            = PhysicalSize { std::max(widthMM, other.widthMM), std::max(heightMM, other.heightMM) };
    const ColorSpecPtr spec = combineColorSpecs(*this, other);
    const ImageOrigin origin = isTexture ? textureOrigin : other.textureOrigin;
    const std::uint64_t levelsA = getNumLevels();
    const std::uint64_t levelsB = other.getNumLevels();
    // Has to come before `levelsA - 1` and `levelsB - 1` below, which would wrap around at 0.
    if (levelsA == 0 || levelsB == 0)
        return false;

    // Every level is converted and checked before any value is written, so
    // a refusal or an error leaves this resource as it was. Levels that need
    // no conversion are then combined where they are; that needs a first
    // component owned by this resource alone and an operand that is not this
    // resource. Otherwise the result goes into a new level list.
    const std::uint64_t levelCount = std::max(levelsA, levelsB);
    LevelListPtr ownLevels;
    if (components.front() && components.front().use_count() == 1 && &other != this)
        ownLevels = components.front();
    // Must precede the loop: reserving can move the levels, which would invalidate the imageA
    // pointers taken there. It also spares the later push_back a reallocation.
    if (ownLevels)
        ownLevels->reserve(static_cast<std::size_t>(levelCount));
    // Sized once and not grown, because imageA and imageB can point at the converted images inside
    // the same element.
    std::vector<PreparedLevel> prepared(static_cast<std::size_t>(levelCount));
    for (std::uint64_t k = 0; k < levelCount; ++k) {
        PreparedLevel& level = prepared[static_cast<std::size_t>(k)];
        // The shorter side repeats its last level: a constant with one level meets a texture with
        // four by using level 0 for k = 0 to 3.
        const std::uint64_t levelA = std::min(levelsA - 1, k);
        const std::uint64_t levelB = std::min(levelsB - 1, k);
        ov::ImageDimensions dimsA = getDimensions(levelA);
        ov::ImageDimensions dimsB = other.getDimensions(levelB);
        // The spec fixes the channel count. Without one the larger count wins, so one channel
        // against three asks for three.
        const std::uint64_t channels
            = spec ? spec->getNumChannels() : std::max(dimsA.channels, dimsB.channels);
        dimsA.channels = channels;
        dimsB.channels = channels;
        // 64x32 and 32x64 meet at 64x64, while the depth is taken from this resource.
        const ov::ImageDimensions common { std::max(dimsA.width, dimsB.width),
            std::max(dimsA.height, dimsB.height), dimsA.depth, channels };

        // A uniform operand keeps its own size here instead of being enlarged, and an operand that
        // is not a colour is passed no spec, so that a plain factor is not treated as a colour.
        level.imageA
            = toTexture(&level.convertedA, origin, levelA, false, isTexture ? common : dimsA,
                targetMM, isColorResource(*this) ? spec : ColorSpecPtr(), true);
        if (!level.imageA)
            return false;
        level.imageB = other.toTexture(&level.convertedB, origin, levelB, false,
            other.isTexture ? common : dimsB, targetMM,
            isColorResource(other) ? spec : ColorSpecPtr(), true);
        if (!level.imageB)
            return false;
        checkCombinable(*level.imageA, isTexture, *level.imageB, other.isTexture);
        // Works in place when toTexture handed back the very level of the owned list and its size
        // fits. A uniform value combined with a texture needs a larger buffer, so it is excluded.
        level.inPlace = ownLevels && k < ownLevels->size()
            && level.imageA == &(*ownLevels)[static_cast<std::size_t>(k)]
            && (isTexture || !other.isTexture);
        if (!level.inPlace)
            level.result = startingImage(level, isTexture, other.isTexture);
    }
    LevelListPtr resultLevels = ownLevels;
    if (!resultLevels) {
        resultLevels = boost::make_shared<LevelList>();
        resultLevels->reserve(static_cast<std::size_t>(levelCount));
    }

    // Copies that may throw come first, so nothing below can fail halfway.
    const bool takesOtherShape = !isTexture && other.isTexture;
    std::vector<ChannelLayoutEntry> otherLayouts;
    std::vector<AxisExtentsEntry> otherExtents;
    std::vector<std::wstring> otherNames;
    if (takesOtherShape) {
        otherLayouts = other.channelLayouts;
        otherExtents = other.axisExtents;
        otherNames = other.channelNames;
    }
    for (std::uint64_t k = 0; k < levelCount; ++k) {
        PreparedLevel& level = prepared[static_cast<std::size_t>(k)];
        if (level.inPlace) {
            combineLevel((*resultLevels)[static_cast<std::size_t>(k)], *level.imageB,
                other.isTexture, *operation);
            continue;
        }
        combineLevel(level.result, *level.imageB, other.isTexture, *operation);
        // k grows by one each time, so an appended level lands at index k.
        if (k < resultLevels->size())
            (*resultLevels)[static_cast<std::size_t>(k)] = std::move(level.result);
        else
            resultLevels->push_back(std::move(level.result));
    }
    // The result is a single component, however many the operands had.
    components.assign(1, resultLevels);
    textureOrigin = origin;
    // A spec makes the result a colour even if this resource was not one, as when a plain factor
    // is multiplied by a colour. setColorSpec also drops the transform cached for the old spec.
    if (spec) {
        parameterType.assign(RepresentationParameterType::Color);
        setColorSpec(spec);
    }
    if (!parameterType.isSet())
        parameterType = other.parameterType;
    // A uniform left side becomes a texture and takes over the layout and physical size of the
    // other. Two textures of different size take the larger extents found above.
    if (takesOtherShape) {
        channelLayouts.swap(otherLayouts);
        axisExtents.swap(otherExtents);
        channelNames.swap(otherNames);
        widthMM = other.widthMM;
        heightMM = other.heightMM;
        isTexture = true;
    } else if (targetMM) {
        widthMM = targetMM->width;
        heightMM = targetMM->height;
    }
    return true;
}

Resource& Resource::operator*=(const Resource& other)
{
    applyOperator(other, ResourceOperatorType(ResourceOperatorType::Mul));
    return *this;
}

Resource& Resource::operator+=(const Resource& other)
{
    applyOperator(other, ResourceOperatorType(ResourceOperatorType::Add));
    return *this;
}

// The order of operands counts here and for division: this resource is the left operand and
// receives the result.
Resource& Resource::operator-=(const Resource& other)
{
    applyOperator(other, ResourceOperatorType(ResourceOperatorType::Sub));
    return *this;
}

Resource& Resource::operator/=(const Resource& other)
{
    applyOperator(other, ResourceOperatorType(ResourceOperatorType::Div));
    return *this;
}

} // namespace lumf::resource
