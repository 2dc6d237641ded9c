/*
 * Caches layer resources brought into a common target form: pixel size, physical size, origin and
 * colour specification. A lookup tries the item map under a shared lock, then repeats it under an
 * exclusive lock, and only after that consults a second map keyed by content hash, so that items
 * with equal hashes share one prepared resource. Changing the settings drops the entries that no
 * longer fit, and they are rebuilt on their next request. The functions that change settings or
 * clear the maps take no lock, so they must not overlap with lookups from other threads.
 */
#include <miravel/brdf/LayerTextureCache.h>

#include <miravel/utils/Texture.h>

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfResourceItem.h>

#include <ov/base/Error.h>

#include <boost/make_shared.hpp>

#include <mutex>
#include <stdexcept>
#include <utility>

namespace MIRAVEL::brdf {

using lumf::resource::FloatTexture;
using lumf::resource::LumfResourceItem;
using lumf::resource::PhysicalSize;
using lumf::resource::Resource;

TextureTargetSettings::TextureTargetSettings(std::optional<lumf::ImageOrigin> targetOrigin,
    std::optional<lumf::resource::PixelSize> targetPixelSize,
    std::optional<PhysicalSize> targetSizeMM, lumf::resource::ColorSpecPtr targetColorSpec)
    : origin(std::move(targetOrigin))
    , pixelSize(targetPixelSize)
    , sizeMM(targetSizeMM)
    , colorSpec(std::move(targetColorSpec))
{
}

void TextureTargetSettings::reset()
{
    *this = TextureTargetSettings();
}

LayerTextureCache::PreparedResource LayerTextureCache::get(const LumfResourceItem* item)
{
    if (item == nullptr) {
        return {};
    }
    PreparedResource found;
    {
        std::shared_lock lock(m_mutex);
        if (const auto it = m_itemMap.find(item); it != m_itemMap.end()) {
            // Copies the handle while the lock is held, so it stays valid if the map changes
            // afterwards.
            found = it->second;
        }
    }
    // The shared lock has to be released by now: buildEntry() takes the same mutex exclusively and
    // would otherwise wait for its own thread.
    return found ? found : buildEntry(item);
}

// The lookup is repeated under the exclusive lock so that threads racing for
// one item end with the single resource the first of them prepared.
LayerTextureCache::PreparedResource LayerTextureCache::buildEntry(const LumfResourceItem* item)
{
    std::unique_lock lock(m_mutex);
    if (const auto it = m_itemMap.find(item); it != m_itemMap.end() && it->second) {
        return it->second;
    }
    // The hash is computed only on a miss, so a repeated request for the same item avoids it.
    const std::size_t hash = item->computeHash(true);
    PreparedResource result;
    if (const auto it = m_identityMap.find(hash); it != m_identityMap.end()) {
        result = it->second;
    } else {
        result = prepareResource(*item);
    }
    // An empty result is not stored, so the next request for that item tries again.
    if (result) {
        m_identityMap.emplace(hash, result);
        m_itemMap.emplace(item, result);
    }
    return result;
}

// Tells whether a uniform value is to become a texture: this takes a target pixel size or a
// default physical size, and keeping uniforms overrides both.
bool LayerTextureCache::expandsUniform() const
{
    return !m_keepUniform && (m_target.pixelSize || m_defaultSizeMM);
}

LayerTextureCache::PreparedResource LayerTextureCache::prepareResource(
    const LumfResourceItem& item) const
{
    const auto resource = item.computeResource();
    if (!resource) {
        return resource;
    }
    const bool resample = needsResampling(*resource);
    const bool resize = needsSizeChange(*resource);
    const bool mirror = needsOriginChange(*resource);
    const bool convert = needsColorConversion(*resource);
    // With nothing to convert, a resource of at most one component is handed out as it is, without
    // a copy.
    if (!(resample || resize || mirror || convert)) {
        if (resource->components.size() < 2) {
            return resource;
        }
        // The item's resource may be shared with the file: merge a copy.
        auto merged = boost::make_shared<Resource>(*resource);
        merged->mergeComponents();
        return merged;
    }

    // Reading the target origin is valid here because needsOriginChange() is true only when one is
    // set.
    const lumf::ImageOrigin origin = mirror ? *m_target.origin : resource->textureOrigin;
    const PhysicalSize ownSize { resource->widthMM, resource->heightMM };
    // The target size takes precedence over the default size, and the resource's own size is the
    // last resort.
    const PhysicalSize sizeMM
        = resize ? m_target.sizeMM.value_or(m_defaultSizeMM.value_or(ownSize)) : ownSize;
    const auto colorSpec = convert ? m_target.colorSpec : resource->getColorSpec();
    const auto type = resource->parameterType;

    lumf::resource::ResourcePtr shell;
    if (resource->isTexture) {
        shell = lumf::resource::makeResource(1, type, { sizeMM.width, sizeMM.height }, origin);
    } else if (!expandsUniform()) {
        shell = lumf::resource::makeResource(0, type);
    } else {
        // A uniform value has no extent to fall back on, so 10 by 10 mm is used when neither size
        // is given.
        const PhysicalSize expandedMM
            = m_target.sizeMM.value_or(m_defaultSizeMM.value_or(PhysicalSize { 10.0, 10.0 }));
        shell = lumf::resource::makeResource(1, type, { expandedMM.width, expandedMM.height },
            m_target.origin.value_or(lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT)));
    }

    std::optional<ov::ImageDimensions> dims;
    // Resampling is requested only when a target pixel size exists, so it can be read here. Depth
    // is kept, while the channel count follows the new colour specification when colours are
    // converted.
    if (resample) {
        dims = ov::ImageDimensions { m_target.pixelSize->width, m_target.pixelSize->height,
            resource->getDepth(), resource->getNumChannels(convert ? colorSpec : nullptr) };
    }
    FloatTexture texture;
    if (resource->toTexture(&texture, origin, 0, true, dims,
            resize ? std::optional<PhysicalSize>(sizeMM) : std::nullopt,
            convert ? colorSpec : nullptr, shell->isTexture)
        == nullptr) {
        // Thrown before buildEntry() touches the maps, so a failed conversion leaves no entry
        // behind.
        throw ov::ErrorOf<std::runtime_error>(
            "Layer texture cache: the resource cannot be brought into the target form");
    }
    shell->addComponent(boost::make_shared<lumf::resource::LevelList>(
                            lumf::resource::LevelList { std::move(texture) }),
        {}, {});
    // Fewer than three channel names are not carried over; the names then come from the item's
    // parameter key.
    shell->channelNames = resource->channelNames.size() >= 3
        ? resource->channelNames
        : lumf::getResourceSemanticChannelNames(item.getParameterKey());
    shell->storagePrecision = resource->storagePrecision;
    if (type == lumf::RepresentationParameterType::Color) {
        shell->setColorSpec(colorSpec);
    }
    return shell;
}

bool LayerTextureCache::needsResampling(const Resource& res) const
{
    if (!m_target.pixelSize) {
        return false;
    }
    // A uniform value has no pixel size to compare, so it is resampled whenever uniforms are not
    // kept.
    if (!res.isTexture) {
        return !m_keepUniform;
    }
    const auto own = res.getMaxPixelSize(0);
    return own.width != m_target.pixelSize->width || own.height != m_target.pixelSize->height;
}

bool LayerTextureCache::needsSizeChange(const Resource& res) const
{
    if (!res.isTexture) {
        return expandsUniform() && (m_target.sizeMM || m_defaultSizeMM);
    }
    // A texture whose stored area is zero has no known size and is not resized. The default size
    // plays no part for textures.
    return m_target.sizeMM && res.widthMM * res.heightMM != 0.0
        && (res.widthMM != m_target.sizeMM->width || res.heightMM != m_target.sizeMM->height);
}

bool LayerTextureCache::needsOriginChange(const Resource& res) const
{
    // An unset origin cannot be compared, so such a resource is left unmirrored.
    return m_target.origin && res.textureOrigin.isSet() && *m_target.origin != res.textureOrigin;
}

// Conversion requires colour data and a specification on both sides; describing the same space
// makes it unnecessary.
bool LayerTextureCache::needsColorConversion(const Resource& res) const
{
    return m_target.colorSpec && res.getColorSpec()
        && res.parameterType == lumf::RepresentationParameterType::Color
        && !m_target.colorSpec->describesSame(*res.getColorSpec());
}

bool LayerTextureCache::needsAnyChange(const Resource& res) const
{
    return needsResampling(res) || needsSizeChange(res) || needsOriginChange(res)
        || needsColorConversion(res);
}

void LayerTextureCache::setTargetSettings(const TextureTargetSettings& settings)
{
    m_target = settings;
    revalidate();
}

void LayerTextureCache::keepUniformValues(bool keep)
{
    m_keepUniform = keep;
    revalidate();
}

// Also ends the keeping of uniform values, since a default size asks for them to be expanded. A
// size with zero area counts as none: 0 by 20 mm clears the default.
void LayerTextureCache::setDefaultSize(const std::optional<PhysicalSize>& sizeMM)
{
    m_keepUniform = false;
    m_defaultSizeMM = sizeMM && sizeMM->width * sizeMM->height != 0.0 ? sizeMM : std::nullopt;
    revalidate();
}

// Tests the prepared resources rather than the items, so entries already in the target form
// survive. The items are held by raw pointer and hashed again here, so they must still be alive.
void LayerTextureCache::revalidate()
{
    for (auto it = m_itemMap.begin(); it != m_itemMap.end();) {
        if (it->second && !needsAnyChange(*it->second)) {
            ++it;
            continue;
        }
        // The hash must be taken before erasing, which invalidates the iterator.
        const std::size_t hash = it->first->computeHash(true);
        it = m_itemMap.erase(it);
        dropIdentityEntry(hash);
    }
}

// Removes the shared resource only when no remaining item has this hash. The caller must already
// have erased its own item, or that item would keep the entry alive.
void LayerTextureCache::dropIdentityEntry(std::size_t hash)
{
    for (const auto& [item, prepared] : m_itemMap) {
        if (item->computeHash(true) == hash) {
            return;
        }
    }
    m_identityMap.erase(hash);
}

void LayerTextureCache::clear()
{
    m_itemMap.clear();
    m_identityMap.clear();
}

} // namespace MIRAVEL::brdf
