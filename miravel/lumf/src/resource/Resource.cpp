/*
 * Stores the values of a material parameter as components, each a shared list of image levels, and
 * answers questions about size, channels, mean and colour conversion. A constant is held as a
 * component with a single texel, so constants and textures go through the same queries. Extents
 * take the maximum over the components, while channels add up. A colour transform is built on
 * first request and cached for one target at a time; setColorSpec drops it when the spec changes.
 */
#include <lumf/resource/Resource.h>

#include <lumf/resource/SpectralColorSpec.h>

#include "ColorSpecLog.h"
#include "ResourceSupport.h"

#include <miravel/utils/Texture.h>

#include <ov/color/ColorTransform.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>

namespace lumf::resource {

using detail::clampedLevel;
using detail::levelAt;
using detail::levelsOf;

namespace {

// Gives null when the component is null or has no such level, so the size queries can skip it. The
// pointer leads into the shared list and is valid only while that list is neither resized nor
// released.
const FloatTexture* levelIfPresent(const LevelListPtr& component, std::uint64_t level)
{
    if (!component || level >= levelsOf(component).size())
        return nullptr;
    return &(*component)[static_cast<std::size_t>(level)];
}

} // namespace

Resource::Resource(const std::vector<float>& values, const RepresentationParameterType& type)
    : parameterType(type)
{
    setValues(values);
}

Resource::Resource(const Resource& other)
{
    *this = other;
}

// Gives each component a LevelList of its own instead of sharing the pointer, so in-place
// arithmetic on one resource does not show in the other, and applyOperator can find a use count of
// one. Null components stay null.
Resource& Resource::operator=(const Resource& other)
{
    if (this == &other)
        return *this;
    parameterType = other.parameterType;
    // Goes through the setter because a transform cached for the previous spec has to be dropped.
    setColorSpec(other.colorSpec);
    storagePrecision = other.storagePrecision;
    isTexture = other.isTexture;
    channelLayouts = other.channelLayouts;
    axisExtents = other.axisExtents;
    widthMM = other.widthMM;
    heightMM = other.heightMM;
    channelNames = other.channelNames;
    textureOrigin = other.textureOrigin;
    components.resize(other.components.size());
    for (std::size_t i = 0; i < components.size(); ++i)
        components[i] = other.components[i] ? boost::make_shared<LevelList>(*other.components[i])
                                            : LevelListPtr();
    return *this;
}

// Components may differ in their number of levels and the longest list counts. The result is 0
// without any levels, which applyOperator treats as a refusal.
std::uint64_t Resource::getNumLevels() const
{
    std::uint64_t count = 0;
    for (const auto& component : components)
        count = std::max<std::uint64_t>(count, levelsOf(component).size());
    return count;
}

// Components 4 and 8 texels wide give 8. One that lacks this level is skipped, and the result is 0
// when none has it.
std::uint64_t Resource::getWidth(std::uint64_t level) const
{
    std::uint64_t width = 0;
    for (const auto& component : components)
        if (const FloatTexture* image = levelIfPresent(component, level))
            width = std::max(width, image->getWidth());
    return width;
}

std::uint64_t Resource::getHeight(std::uint64_t level) const
{
    std::uint64_t height = 0;
    for (const auto& component : components)
        if (const FloatTexture* image = levelIfPresent(component, level))
            height = std::max(height, image->getHeight());
    return height;
}

std::uint64_t Resource::getDepth() const
{
    return components.empty() ? 0 : levelAt(levelsOf(components.front()), 0).getDepth();
}

// Channels add up across components: one with three channels and one with a single channel give 4.
// Level 0 decides.
std::uint64_t Resource::getNumChannels() const
{
    std::uint64_t channels = 0;
    for (const auto& component : components)
        channels += levelAt(levelsOf(component), 0).getChannels();
    return channels;
}

// Counts the channels as they would be after conversion to `targetSpec`. Without a transform, for
// instance when the specs already agree, it is the stored count. Asking can build and cache the
// transform.
std::uint64_t Resource::getNumChannels(const ColorSpecPtr& targetSpec) const
{
    if (isColor())
        if (const ov::ColorTransformPtr transform = getColorTransform(targetSpec))
            return transform->getNumberOfOutputChannels();
    return getNumChannels();
}

// The first component decides whether the level exists; if not, the dimensions are empty. The
// others then contribute through clampedLevel, so one with fewer levels still adds its channels,
// unlike in getWidth and getHeight, which skip it.
ov::ImageDimensions Resource::getDimensions(std::uint64_t level) const
{
    if (components.empty() || !levelIfPresent(components.front(), level))
        return {};
    ov::ImageDimensions result;
    for (const auto& component : components) {
        const ov::ImageDimensions& d = clampedLevel(levelsOf(component), level).getDimensions();
        result.width = std::max(result.width, d.width);
        result.height = std::max(result.height, d.height);
        result.depth = std::max(result.depth, d.depth);
        result.channels += d.channels;
    }
    return result;
}

PixelSize Resource::getMaxPixelSize(std::uint64_t level) const
{
    return { static_cast<std::uint32_t>(getWidth(level)),
        static_cast<std::uint32_t>(getHeight(level)) };
}

float Resource::getMeanValue() const
{
    double sum = 0.0;
    std::uint64_t count = 0;
    for (const auto& component : components) {
        // The list size is one past the last index, and clampedLevel brings it back to the last
        // level. Averaging the coarsest level avoids a walk over the full-size image.
        const FloatTexture& coarsest
            = clampedLevel(levelsOf(component), levelsOf(component).size());
        const float* values = coarsest.getData();
        const std::uint64_t n = coarsest.getElementCount();
        for (std::uint64_t i = 0; i < n; ++i)
            sum += values[i];
        count += n;
    }
    // Without any values there is no mean; NaN keeps that case apart from a true mean of 0.
    if (count == 0)
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sum / static_cast<double>(count));
}

// Compares exactly, with no tolerance, and stops at the first difference. With no elements to
// compare the result is false.
bool Resource::differsFrom(float value, std::uint64_t level) const
{
    for (const auto& component : components) {
        const FloatTexture& image = levelAt(levelsOf(component), level);
        const float* values = image.getData();
        const std::uint64_t n = image.getElementCount();
        // A NaN in the data equals nothing, so it counts as a difference.
        for (std::uint64_t i = 0; i < n; ++i)
            if (!(values[i] == value))
                return true;
    }
    return false;
}

bool Resource::isColor() const
{
    return parameterType == RepresentationParameterType::Color;
}

bool Resource::isSpectralColor() const
{
    return isColor() && colorSpec && colorSpec->isSpectral();
}

// A resource that is not a colour, a missing spec and `force` each give true before the spec
// itself is asked.
bool Resource::hasCanonicalColorSpec(bool force) const
{
    if (!isColor() || force || !colorSpec)
        return true;
    return colorSpec->isCanonical(true);
}

// The cached transform starts from the old spec, so key and transform are cleared together;
// setting the same pointer again keeps them. No lock is taken, so this must not run while another
// thread calls getColorTransform.
void Resource::setColorSpec(const ColorSpecPtr& spec)
{
    if (spec != colorSpec) {
        transformKey = {};
        cachedTransform.reset();
    }
    colorSpec = spec;
}

// A null or empty list is ignored as a whole, so that entry i of the layouts and extents still
// describes component i. The level list is shared with the caller, not copied.
void Resource::addComponent(const LevelListPtr& levels, const ChannelLayoutEntry& layoutEntry,
    const AxisExtentsEntry& extentsEntry)
{
    if (!levels || levels->empty())
        return;
    components.push_back(levels);
    channelLayouts.push_back(layoutEntry);
    axisExtents.push_back(extentsEntry);
}

// Growing appends null pointers, not empty level lists. Layouts and extents keep their length.
void Resource::resizeComponents(std::size_t count)
{
    components.resize(count);
}

// Replaces all components by one 1x1x1 image with a channel per value, so three floats become a
// three-channel constant. The texture flag and the colour spec are left alone.
void Resource::setValues(const std::vector<float>& values)
{
    auto levels = boost::make_shared<LevelList>(1);
    FloatTexture& texel = levels->front();
    texel.resize({ 1, 1, 1, values.size() });
    std::copy(values.begin(), values.end(), texel.getData());
    components.assign(1, levels);
    channelLayouts.assign(1, {});
    axisExtents.assign(1, {});
}

// Keys match when the addresses are equal and neither owner orders before the other, which means
// that both share one control block. The address alone would not do, since a new object can reuse
// it. An empty key has a null object and matches nothing, not even itself.
bool Resource::TransformKey::refersToSameAs(const TransformKey& other) const
{
    return object && object == other.object && !owner.owner_before(other.owner)
        && !other.owner.owner_before(owner);
}

Resource::TransformKey Resource::makeTransformKey(const ColorSpecPtr& targetSpec)
{
    // Targets that share one projection describe the same colour space, so
    // they share the cached transform.
    if (const auto* nonSpectral = dynamic_cast<const NonSpectralColorSpec*>(targetSpec.get()))
        if (nonSpectral->projection)
            return { nonSpectral->projection.get(), nonSpectral->projection };
    // Other specs are identified by their own pointer, so two equal specs in separate objects do
    // not share the cached transform.
    return { targetSpec.get(), targetSpec };
}

ov::ColorTransformPtr Resource::getColorTransform(const ColorSpecPtr& targetSpec) const
{
    if (!targetSpec)
        return {};
    const TransformKey key = makeTransformKey(targetSpec);
    {
        // Callers that find their target in the cache can read it side by side under the shared
        // lock.
        std::shared_lock lock(transformMutex);
        if (transformKey.refersToSameAs(key))
            return cachedTransform;
    }
    std::unique_lock lock(transformMutex);
    // Tested again because another thread may have filled the cache between the release of the
    // shared lock and this one.
    if (!transformKey.refersToSameAs(key))
        updateColorTransform(key, targetSpec);
    return cachedTransform;
}

// The caller must hold transformMutex exclusively, since both cache fields are written here.
void Resource::updateColorTransform(const TransformKey& key, const ColorSpecPtr& targetSpec) const
{
    // The key is stored only with its transform, so a transform that fails
    // to build is tried again rather than cached as "no conversion".
    ov::ColorTransformPtr transform;
    if (isColor() && colorSpec) {
        const std::uint64_t channels = getNumChannels();
        const std::size_t specChannels = colorSpec->getNumChannels();
        if (channels == specChannels) {
            transform = colorSpec->makeTransformTo(*targetSpec, 1, true);
        } else {
            // Three channels against a 31-channel spec are read as sRGB_E; four channels against
            // that spec get no transform, just the warning.
            const bool assumeSRGB = channels == 3;
            detail::logWarning("Resource (" + std::to_string(channels)
                + " channels) has a non-matching color spec (" + std::to_string(specChannels)
                + " channels)" + (assumeSRGB ? ", assuming sRGB,E instead" : ""));
            if (assumeSRGB)
                transform = ColorSpec::sRGB_E()->makeTransformTo(*targetSpec, 1, true);
        }
        // An identity is stored as null, so callers can skip the conversion and getNumChannels
        // falls back to the stored count.
        if (transform && transform->isIdentityTransform())
            transform.reset();
    }
    // Both fields change last, so an exception above leaves the old pair intact. A null transform
    // is stored with its key too and is returned for that target from then on.
    transformKey = key;
    cachedTransform = std::move(transform);
}

// A flag of exactly 1 marks a texture. The resource has no components yet; addComponent or
// setValues supplies them.
ResourcePtr makeResource(int textureFlag, const RepresentationParameterType& type,
    std::pair<double, double> sizeMM, const ImageOrigin& origin)
{
    auto resource = boost::make_shared<Resource>();
    resource->isTexture = textureFlag == 1;
    resource->parameterType = type;
    resource->widthMM = sizeMM.first;
    resource->heightMM = sizeMM.second;
    resource->textureOrigin = origin;
    return resource;
}

namespace {

// Skips null resources and starts from zero, so an empty list or one with nothing but nulls gives
// 0.
template <typename Measure> auto maxOver(const std::vector<ResourcePtr>& resources, Measure measure)
{
    // The operand of decltype is not evaluated, so front() does no harm on an empty list.
    decltype(measure(*resources.front())) result {};
    for (const auto& resource : resources)
        if (resource)
            result = std::max(result, measure(*resource));
    return result;
}

} // namespace

double maxResourceWidthMM(const std::vector<ResourcePtr>& resources)
{
    return maxOver(resources, [](const Resource& r) { return r.widthMM; });
}

double maxResourceHeightMM(const std::vector<ResourcePtr>& resources)
{
    return maxOver(resources, [](const Resource& r) { return r.heightMM; });
}

std::uint64_t maxResourceWidth(const std::vector<ResourcePtr>& resources, std::uint64_t level)
{
    return maxOver(resources, [level](const Resource& r) { return r.getWidth(level); });
}

std::uint64_t maxResourceHeight(const std::vector<ResourcePtr>& resources, std::uint64_t level)
{
    return maxOver(resources, [level](const Resource& r) { return r.getHeight(level); });
}

} // namespace lumf::resource
