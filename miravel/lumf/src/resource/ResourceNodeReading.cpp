/*
 * Builds a resource from the operator nodes of a material file. Arithmetic operators are folded
 * recursively, and each lookup operator at the bottom is read in a fixed order: parameter type,
 * color spec, data of each location, texture state and size, channel names, and last the channel
 * checks, which need everything before them. Failure is passed up as false, which the constructor
 * and one factory turn into a format error and the other factory into null. Values that are not
 * finite throw from within the read whichever way it was started. A resource whose read failed may
 * be partly filled and must not be used.
 */
#include <lumf/resource/Resource.h>

#include <lumf/MaterialFileError.h>

#include "ColorSpecLog.h"

#include <lumf/NodePaths.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorEditing.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceOperatorQueries.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/ResourceImages.h>
#include <lumf/resource/SpectralColorSpec.h>

#include <miravel/utils/Texture.h>

#include <ov/color/Spectrum.h>
#include <ov/color/SpectrumArray.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/image/Image.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace lumf::resource {

namespace {

/// The values of a 1 x 1 x 1 image of `channels` defaults of `semantic`.
std::vector<float> defaultValues(int semantic, bool upperLayer, std::uint64_t channels)
{
    ov::Image<float> image;
    convertResourceImageForSemantic(semantic, upperLayer, image, 1, 1, 1, channels);
    const float* data = image.getData();
    return data ? std::vector<float>(data, data + image.getElementCount()) : std::vector<float>();
}

/// Whether a resource node that could not deliver its data stands for the
/// semantic's default instead: a data node without "Data", or a
/// trichromatic colour without values.
bool fallsBackToDefault(const LumfResourceNode& node)
{
    if (dynamic_cast<const LumfDataNode*>(&node))
        return node.getResourceRank() == 0;
    if (dynamic_cast<const LumfTrichromaticColorNode*>(&node))
        return node.getResourceExtent(0) == 0;
    return false;
}

/// The axis order of the stored data, kept per component as (stored axis,
/// source axis) pairs so that a writer can put the axes back.
ChannelLayoutEntry toLayoutEntry(const std::vector<std::uint64_t>& order)
{
    // A stored order of 2, 0, 1 becomes the pairs (0, 2), (1, 0), (2, 1).
    ChannelLayoutEntry entry;
    entry.reserve(order.size());
    for (std::size_t axis = 0; axis < order.size(); ++axis)
        entry.emplace_back(static_cast<std::int32_t>(axis), static_cast<std::int32_t>(order[axis]));
    return entry;
}

/// The spectra of the located spectrum nodes, resampled onto `wavelengths`,
/// one row each.
ov::SpectrumArray collectReferenceSpectra(
    const LumfResourceLookupOperatorNode& node, const ov::VectorXf& wavelengths)
{
    ov::SpectrumArray spectra;
    spectra.wavelengths = wavelengths;
    const std::size_t count = getNumResourceLocations(node);
    // Room for one row per location; the rows that were filled are kept at the end. With five
    // locations of which two cannot be read, three rows remain.
    spectra.values = ov::RowMajorMatrixXf::Zero(
        static_cast<Eigen::Index>(count), static_cast<Eigen::Index>(wavelengths.size()));
    Eigen::Index found = 0;
    for (std::size_t index = 0; index < count; ++index) {
        const LumfResourceNode* resource = Resource::resolveResourceLocation(node, index);
        ov::Spectrum spectrum;
        if (!resource || !resource->readSpectrum(spectrum.wavelengths, spectrum.values))
            continue;
        const ov::Spectrum onGrid = ov::resampled(spectrum, wavelengths);
        // The copy below runs over the columns of the grid, so a resampled spectrum of another
        // length has to be left out.
        if (static_cast<Eigen::Index>(onGrid.values.size()) != wavelengths.size())
            continue;
        for (Eigen::Index column = 0; column < wavelengths.size(); ++column)
            spectra.values(found, column) = onGrid.values[static_cast<std::size_t>(column)];
        ++found;
    }
    spectra.values.conservativeResize(found, wavelengths.size());
    return spectra;
}

/// True when the data's channels are as many as the spectral spec's
/// wavelengths; logged otherwise.
bool matchesWavelengths(std::uint64_t channels, const ColorSpec& spectralSpec)
{
    if (channels == spectralSpec.getNumChannels())
        return true;
    detail::logWarning("Resource (" + std::to_string(channels)
        + " channels) does not match the wavelengths of its spectral color spec ("
        + std::to_string(spectralSpec.getNumChannels()) + " wavelengths)");
    return false;
}

/// Throws the format error when a uniform value or the physical size of
/// `resource` is NaN or infinite: a renderer would draw it over the whole
/// surface, or make the surface infinitely large. Textures keep their texels
/// as stored.
void requireFiniteValues(const LumfResourceNode& resource, const LevelList& levels)
{
    const auto finite = [](double value) { return std::isfinite(value); };
    bool allFinite
        = finite(resource.getWidthMM(0.0F, false)) && finite(resource.getHeightMM(0.0F, false));
    if (!resource.isSpatiallyVarying())
        for (const FloatTexture& level : levels)
            allFinite = allFinite
                && std::all_of(level.getData(), level.getData() + level.getElementCount(), finite);
    if (!allFinite)
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "Resource \"" + resource.getPath() + "\" holds a value that is not a finite number.");
}

} // namespace

// Throws when the read fails, so a constructed object has at least one component. The message
// falls back to the unknown semantic because `node` may be null here.
Resource::Resource(const LumfResourceLookupOperatorNode* node, bool merge, bool convertSpectral)
{
    if (initFromNode(node, merge, convertSpectral))
        return;
    const int semantic = node ? getResourceSemantic(*node) : UnknownResourceSemantic;
    throw lumf::MaterialFileErrorOf<std::runtime_error>("Initialization of resource \""
        + getDefaultResourceLocation(semantic, std::string()) + "\" failed.");
}

// Fills this resource from the locations of one lookup operator. With `convertSpectral`, spectral
// data is transformed to a non-spectral target while it is read; with `merge`, the components are
// merged after the last one is in.
bool Resource::initFromNode(
    const LumfResourceLookupOperatorNode* node, bool merge, bool convertSpectral)
{
    if (!node)
        return false;
    const int semantic = getResourceSemantic(*node);
    // The semantic decides the parameter type; the operator itself is asked only when the semantic
    // has none.
    parameterType = getResourceSemanticParameterType(semantic);
    if (!parameterType.isSet())
        parameterType = getOperatorParameterType(*node, RepresentationParameterType());
    storagePrecision = isHalfPrecisionOperator(*node) ? 2 : 0;

    ColorSpecPtr spec;
    ColorSpecPtr spectralSpec;
    if (parameterType == RepresentationParameterType::Color) {
        // Only the first location is asked for a color spec. The operator's wavelength list counts
        // only if that gives none.
        spec = ColorSpec::fromNode(resolveFirstResourceLocation(*node), false);
        std::vector<float> wavelengths;
        if (!spec && getOperatorWavelengths(*node, wavelengths))
            spec = ColorSpec::fromSpectralWavelengthList(wavelengths, "spectral");
        // Kept apart from `spec`, which conversion replaces: the source spec is still needed for
        // the transform and the wavelength checks.
        if (spec && spec->isSpectral())
            spectralSpec = spec;
        if (convertSpectral && spectralSpec) {
            const auto& spectral = static_cast<const SpectralColorSpec&>(*spectralSpec);
            // The located spectra themselves serve as examples when the sRGB,E spec is
            // canonicalized into the conversion target.
            const ov::SpectrumArray examples = collectReferenceSpectra(*node, spectral.wavelengths);
            spec = ColorSpec::sharedSRGB_E()->canonicalize(&examples, false);
        }
    }
    setColorSpec(spec);

    // Cleared so that reading into a resource used before does not mix old components or sizes
    // with the new ones.
    components.clear();
    channelLayouts.clear();
    axisExtents.clear();
    widthMM = 0.0;
    heightMM = 0.0;
    isTexture = false;
    channelNames.clear();
    textureOrigin = ImageOrigin();

    // Stays null unless a conversion was asked for and both specs exist; the loop uses it as the
    // switch for converting.
    const ov::ColorTransformPtr spectralTransform = convertSpectral && spectralSpec && colorSpec
        ? spectralSpec->makeTransformTo(*colorSpec, 0, false)
        : ov::ColorTransformPtr();
    const std::size_t locationCount = getNumResourceLocations(*node);
    for (std::size_t index = 0; index < locationCount; ++index) {
        const LumfResourceNode* resource = resolveResourceLocation(*node, index);
        // A location that leads nowhere is skipped, not an error by itself. If no location
        // delivers anything, the final test on the components fails the read.
        if (!resource)
            continue;
        auto levels = boost::make_shared<LevelList>();
        std::vector<std::uint64_t> order;
        std::vector<std::uint64_t> extents;
        if (resource->readTexturesWithLayout(*levels, order, extents) && !levels->empty()) {
            requireFiniteValues(*resource, *levels);
            // A wavelength list names each channel: spectra of another length
            // cannot be converted.
            if (spectralTransform
                && !matchesWavelengths(levels->front().getChannels(), *spectralSpec))
                return false;
            // One varying location makes the whole resource a texture. The size is the largest
            // over the locations, so widths of 10 and 20 mm give 20.
            if (resource->isSpatiallyVarying())
                isTexture = true;
            widthMM = std::max(widthMM, static_cast<double>(resource->getWidthMM(0.0F, false)));
            heightMM = std::max(heightMM, static_cast<double>(resource->getHeightMM(0.0F, false)));
            if (spectralTransform)
                levels = transformLevels(levels, spectralTransform);
            addComponent(levels, toLayoutEntry(order), extents);
            continue;
        }
        // Only data that is plainly absent gives way to a default; any other unreadable resource
        // fails the whole read, as does a semantic without a channel count to size the default.
        if (!fallsBackToDefault(*resource))
            return false;
        const int channels = getResourceSemanticChannelCount(semantic);
        if (channels == 0)
            return false;
        setValues(
            defaultValues(semantic, isInUpperLayer(node), static_cast<std::uint64_t>(channels)));
    }

    if (semantic < resourceSemanticCount) {
        if (isTexture) {
            // The check needs the class of the enclosing representation; a node outside of any
            // representation passes without it.
            const LumfRepresentationNode* representation = findEnclosingRepresentation(node);
            if (representation
                && !isTextureAllowedForSemantic(
                    getRepresentationClass(*representation, true), semantic))
                return false;
        } else if (!isSurfaceMapSemantic(semantic)) {
            // Semantics that are no surface maps count as textures even if their data is uniform.
            // One missing dimension is enough to replace both: 20 x 0 mm becomes 10 x 10 mm.
            isTexture = true;
            if (widthMM * heightMM == 0.0) {
                widthMM = 10.0;
                heightMM = 10.0;
            }
        }
    }

    if (isTexture) {
        std::vector<std::wstring> names;
        getOperatorDimensions(*node, names);
        const bool hasSize = widthMM * heightMM != 0.0;
        // The origin is read only for a texture with a physical size; otherwise it keeps the value
        // it was reset to.
        if (hasSize)
            textureOrigin = getOperatorTextureOrigin(*node, ImageOrigin(ImageOrigin::TOP_LEFT), 0);
        // Axis names count when the texture has no physical size, or when
        // they are no (u, v) names of a sized one: UV names at a size come
        // from older writers that stored the layout there.
        if (!names.empty() && hasSize != hasUVChannels(names))
            channelNames = std::move(names);
        else
            channelNames = getResourceSemanticChannelNames(semantic);
    } else {
        // A resource that is no texture has no extent, so a size picked up from its nodes is
        // dropped.
        widthMM = 0.0;
        heightMM = 0.0;
    }

    if (merge)
        mergeComponents();

    // Must come before the wavelength test. Three channels with a 31-wavelength list get sRGB,E
    // here, after which the spec is no longer the spectral one and the test below is passed over.
    // Converted data skips that test too, having been checked per location.
    if (colorSpec && getNumChannels() == 3 && colorSpec->getNumChannels() != 3) {
        detail::logWarning("Resource (3 channels) has a non-matching color spec ("
            + std::to_string(colorSpec->getNumChannels()) + " channels), assuming sRGB,E instead");
        setColorSpec(ColorSpec::sRGB_E());
    }
    // A wavelength list of another length describes some other data.
    if (spectralSpec && colorSpec == spectralSpec && !components.empty()
        && !matchesWavelengths(getNumChannels(), *spectralSpec))
        return false;
    return !components.empty();
}

// Operands are folded from the left into this object, so Sub over A, B, C gives (A - B) - C.
// Nested operators are read into a temporary of their own first.
bool Resource::initFromOperatorNode(
    const LumfResourceOperatorNode* operatorNode, bool merge, bool convertSpectral)
{
    if (const auto* arithmetic
        = dynamic_cast<const LumfArithmeticResourceOperatorNode*>(operatorNode)) {
        const ResourceOperatorType op = arithmetic->getOperatorType();
        const std::size_t operandCount = getNumOperands(*arithmetic);
        // An operator with one operand stands for that operand, and its operation is not looked
        // at.
        if (operandCount == 1) {
            if (initFromOperatorNode(getOperand(*arithmetic, 0), merge, convertSpectral))
                return true;
        } else if (operandCount > 1 && op.isSet() && op != ResourceOperatorType::Lookup
            && initFromOperatorNode(getOperand(*arithmetic, 0), merge, convertSpectral)) {
            bool allApplied = true;
            for (std::size_t index = 1; index < operandCount && allApplied; ++index) {
                Resource operand;
                // A combination the arithmetic refuses fails the read like a
                // missing operand: a half-combined resource is no result.
                allApplied = operand.initFromOperatorNode(
                                 getOperand(*arithmetic, index), merge, convertSpectral)
                    && applyOperator(operand, op);
            }
            if (allApplied)
                return true;
        }
    }
    // A lookup operator is read here. For an arithmetic operator that failed above the cast gives
    // null, which makes the read return false.
    return initFromNode(
        dynamic_cast<const LumfResourceLookupOperatorNode*>(operatorNode), merge, convertSpectral);
}

// Null when the operator cannot be read, for callers that can do without the resource. The
// exception for values that are not finite still passes through.
ResourcePtr Resource::createFromOperatorNode(
    const LumfResourceOperatorNode* operatorNode, bool merge, bool convertSpectral)
{
    auto resource = boost::make_shared<Resource>();
    if (!resource->initFromOperatorNode(operatorNode, merge, convertSpectral))
        return {};
    return resource;
}

// For callers that need a resource: a failed read throws the format error, so the result is never
// null.
ResourcePtr Resource::fromOperatorNode(
    const LumfResourceOperatorNode* operatorNode, bool merge, bool convertSpectral)
{
    ResourcePtr resource = createFromOperatorNode(operatorNode, merge, convertSpectral);
    if (!resource)
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "Invalid resource from resource operator node");
    return resource;
}

LumfResourceNode* Resource::resolveResourceLocation(
    const LumfBaseNode& operatorNode, std::size_t index)
{
    return findResourceAtLocation(operatorNode, index);
}

// Looks at the nearest enclosing layering operator only. Without one the answer is false, as it is
// for a null node.
bool Resource::isInUpperLayer(const LumfBaseNode* node)
{
    const LumfBaseNode* current = node ? node->getParent() : nullptr;
    while (current && !dynamic_cast<const LumfLayeringOperatorNode*>(current))
        current = current->getParent();
    if (!current)
        return false;
    const LumfBaseNode* operands = getOperandsNode(*current);
    const std::size_t count = operands ? operands->getNumChildren() : 0;
    // All operands but the last count as upper: of three, those at 0 and 1. Writing the bound as
    // index + 1 keeps an empty list from wrapping around below zero.
    for (std::size_t index = 0; index + 1 < count; ++index) {
        const LumfRepresentationNode* operand = getRepresentationByIndex(operands, index);
        if (operand && operand->isAncestorOf(node))
            return true;
    }
    return false;
}

// Order does not matter and further names are allowed, but the comparison is case-sensitive.
bool Resource::hasUVChannels(const std::vector<std::wstring>& names)
{
    const auto has = [&names](const wchar_t* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    return has(L"U") && has(L"V");
}

// Makes a uniform resource from the semantic's default. Only colors use `spec`, with sRGB,E
// standing in for a null one; its channel count must equal `channels`, so four channels with a
// three-channel spec throw.
ResourcePtr Resource::makeDefaultResource(
    int semantic, bool upperLayer, std::uint64_t channels, const ColorSpecPtr& spec)
{
    auto resource = boost::make_shared<Resource>(
        defaultValues(semantic, upperLayer, channels), getResourceSemanticParameterType(semantic));
    if (resource->parameterType == RepresentationParameterType::Color) {
        const ColorSpecPtr used = spec ? spec : ColorSpec::sRGB_E();
        if (used->getNumChannels() != channels)
            throw lumf::MaterialFileErrorOf<std::runtime_error>(
                "Mismatching number of color channels!");
        resource->setColorSpec(used);
    }
    return resource;
}

} // namespace lumf::resource
