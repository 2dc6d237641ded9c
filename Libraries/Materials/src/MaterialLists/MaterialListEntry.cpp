/*
 * Pairs a material descriptor with a cache for one rendered thumbnail. getThumbnailPixmap fills
 * the cache on demand, and clone makes a separate entry through copyFrom. The meta type
 * registration lets entries travel in QVariants and queued signals.
 */
#include <Libraries/Materials/MaterialLists/MaterialListEntry.h>

#include <QPixmap>

namespace Libraries::Materials::MaterialLists {

MaterialListEntry::MaterialListEntry(Descriptor::MaterialDescriptorPtr descriptor)
    : m_descriptor(std::move(descriptor))
{
}

MaterialListEntry::~MaterialListEntry() = default;

void MaterialListEntry::copyFrom(const MaterialListEntry& other)
{
    // The descriptor is cloned, but the pixmap is shared with the other entry.
    m_descriptor = other.m_descriptor ? other.m_descriptor->clone() : nullptr;
    m_thumbnailCache.pixmap = other.m_thumbnailCache.pixmap;
    m_thumbnailCache.width = other.m_thumbnailCache.width;
    m_thumbnailCache.height = other.m_thumbnailCache.height;
    m_thumbnailCache.target = other.m_thumbnailCache.target;
}

MaterialListEntryPtr MaterialListEntry::clone(const MaterialListEntry& entry)
{
    auto copy = std::make_shared<MaterialListEntry>();
    copy->copyFrom(entry);
    return copy;
}

QPixmap* MaterialListEntry::getThumbnailPixmap(int width, int height, const EncodingPtr& target,
    const Thumbnails::EThumbnailType& type, const lumf::resource::Illuminant& illuminant)
{
    ThumbnailCache& cache = m_thumbnailCache;
    // There is a single slot, so alternating between sizes 64 and 128 renders again on each call.
    if (cache.pixmap && cache.target == target && cache.width == width && cache.height == height
        && cache.type == type && cache.illuminant == illuminant)
        return cache.pixmap.get();
    if (!m_descriptor)
        return nullptr;
    const Thumbnails::ThumbnailPtr thumbnail = m_descriptor->getBestThumbnail(width, height, type);
    // Failures are not cached and leave the old pixmap in place, so the next call tries again.
    if (!thumbnail || !target)
        return nullptr;
    // A new pixmap is made instead of overwriting the old one, which a clone may share. The cache
    // owns the result, so callers should not keep the returned pointer across calls with other
    // arguments.
    cache.pixmap = std::make_shared<QPixmap>(thumbnail->toPixmap(target, illuminant));
    cache.width = width;
    cache.height = height;
    cache.target = target;
    cache.type = type;
    cache.illuminant = illuminant;
    return cache.pixmap.get();
}

void registerMaterialListMetaTypes()
{
    // The static initializer runs once, however many lists are constructed.
    static const bool registered = [] {
        qRegisterMetaType<MaterialListEntryPtr>("MaterialListEntryPtr");
        qRegisterMetaType<std::vector<int>>("std::vector<int>");
        return true;
    }();
    (void)registered;
}

} // namespace Libraries::Materials::MaterialLists
