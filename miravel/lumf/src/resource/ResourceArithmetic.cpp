#include <lumf/resource/Resource.h>

#include "ResourceSupport.h"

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

/// `a` op `b` for one level, both already at the common shape.
FloatTexture combineLevel(const FloatTexture& a, bool aIsTexture, const FloatTexture& b,
    bool bIsTexture, ElementOperation operation)
{
    FloatTexture result;
    if (bIsTexture) {
        if (aIsTexture) {
            result = a;
        } else {
            // A uniform operand covers every texel of the texture one.
            const ov::ImageDimensions& size = b.getDimensions();
            result.resizeForOverwrite({ size.width, size.height, size.depth, a.getChannels() });
            const std::uint64_t channels = a.getChannels();
            const std::uint64_t texels = size.width * size.height * size.depth;
            for (std::uint64_t i = 0; i < texels; ++i)
                std::copy_n(a.getData(), channels, result.getData() + i * channels);
        }
        detail::combineTextures(result, b, operation);
    } else {
        result = a;
        if (b.getChannels() != result.getChannels())
            throw std::runtime_error("Number of channels does not match!");
        detail::combineWithTexel(result, b.getData(), operation);
    }
    return result;
}

} // namespace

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
    if (spectralA && spectralB)
        return ColorSpec::makeSpectral(
            ov::getCommonWavelengths(spectralA->wavelengths, spectralB->wavelengths), "spectral");
    if (spectralA)
        return specB->isCanonical(true) ? specA : specB;
    if (spectralB)
        return specA->isCanonical(true) ? specB : specA;
    return b.isTexture ? specB : specA;
}

bool Resource::applyOperator(const Resource& other, const ResourceOperatorType& op)
{
    const std::optional<ElementOperation> operation = elementOperation(op);
    if (!operation)
        return false;
    std::optional<PhysicalSize> targetMM;
    if (isTexture && other.isTexture
        && (std::abs(widthMM - other.widthMM) >= sizeToleranceMM
            || std::abs(heightMM - other.heightMM) >= sizeToleranceMM))
        targetMM
            = PhysicalSize { std::max(widthMM, other.widthMM), std::max(heightMM, other.heightMM) };
    const ColorSpecPtr spec = combineColorSpecs(*this, other);
    const ImageOrigin origin = isTexture ? textureOrigin : other.textureOrigin;
    const std::uint64_t levelsA = getNumLevels();
    const std::uint64_t levelsB = other.getNumLevels();
    if (levelsA == 0 || levelsB == 0)
        return false;

    // The result is built aside and only replaces this resource's data once
    // every level has been combined, so a failure leaves it as it was. Both
    // operands are read unchanged throughout, even when they are one object.
    auto resultLevels = boost::make_shared<LevelList>();
    const std::uint64_t levelCount = std::max(levelsA, levelsB);
    resultLevels->reserve(static_cast<std::size_t>(levelCount));
    for (std::uint64_t k = 0; k < levelCount; ++k) {
        const std::uint64_t levelA = std::min(levelsA - 1, k);
        const std::uint64_t levelB = std::min(levelsB - 1, k);
        ov::ImageDimensions dimsA = getDimensions(levelA);
        ov::ImageDimensions dimsB = other.getDimensions(levelB);
        const std::uint64_t channels
            = spec ? spec->getNumChannels() : std::max(dimsA.channels, dimsB.channels);
        dimsA.channels = channels;
        dimsB.channels = channels;
        const ov::ImageDimensions common { std::max(dimsA.width, dimsB.width),
            std::max(dimsA.height, dimsB.height), dimsA.depth, channels };

        FloatTexture bufferA;
        const FloatTexture* imageA
            = toTexture(&bufferA, origin, levelA, false, isTexture ? common : dimsA, targetMM,
                isColorResource(*this) ? spec : ColorSpecPtr(), true);
        if (!imageA)
            return false;
        FloatTexture bufferB;
        const FloatTexture* imageB
            = other.toTexture(&bufferB, origin, levelB, false, other.isTexture ? common : dimsB,
                targetMM, isColorResource(other) ? spec : ColorSpecPtr(), true);
        if (!imageB)
            return false;
        resultLevels->push_back(
            combineLevel(*imageA, isTexture, *imageB, other.isTexture, *operation));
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
    components.assign(1, resultLevels);
    textureOrigin = origin;
    if (spec) {
        parameterType.assign(RepresentationParameterType::Color);
        setColorSpec(spec);
    }
    if (!parameterType.isSet())
        parameterType = other.parameterType;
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
