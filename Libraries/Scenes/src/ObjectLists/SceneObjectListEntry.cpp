/*
 * Wraps one object descriptor for use in lists, makes its pixmap on first demand, and lets entries
 * travel through QVariant. The type registration has to precede reading an entry from a variant,
 * so entryFromVariant performs it itself.
 */
#include <Libraries/Scenes/ObjectLists/SceneObjectListEntry.h>

#include <Libraries/Basics/Images/BitmapPixmap.h>

#include <QPixmap>
#include <QString>
#include <QVariant>

#include <vector>

namespace Libraries::Scenes::ObjectLists {

SceneObjectListEntry::SceneObjectListEntry(Descriptor::SceneObjectDescriptorPtr descriptor)
    : m_descriptor(std::move(descriptor))
{
}

SceneObjectListEntry::~SceneObjectListEntry() = default;

const std::shared_ptr<QPixmap>& SceneObjectListEntry::getThumbnail() const
{
    // While there is no thumbnail each call looks again, so one that arrives later is picked up.
    // Once made, the pixmap is kept, even if the descriptor is given another thumbnail.
    if (!m_thumbnail && m_descriptor && m_descriptor->thumbnail)
        m_thumbnail = Basics::Images::bitmapToPixmap(m_descriptor->thumbnail);
    return m_thumbnail;
}

std::shared_ptr<SceneObjectListEntry> SceneObjectListEntry::copyOf(
    const SceneObjectListEntry& entry)
{
    // The copy gets a descriptor object of its own, or none if the original has none, while the
    // finished pixmap is shared.
    auto copy = std::make_shared<SceneObjectListEntry>(entry.m_descriptor
            ? std::make_shared<Descriptor::SceneObjectDescriptor>(*entry.m_descriptor)
            : nullptr);
    copy->m_thumbnail = entry.m_thumbnail;
    return copy;
}

void registerSceneObjectListMetaTypes()
{
    // The static initialiser runs the registration once however often this is called; Qt refuses
    // to register the same converter a second time.
    static const bool registered = [] {
        qRegisterMetaType<SceneObjectListEntry*>("SceneObjectListEntry*");
        qRegisterMetaType<SceneObjectListEntryPtr>(
            "Libraries::Scenes::ObjectLists::SceneObjectListEntryPtr");
        qRegisterMetaType<std::vector<int>>("std::vector<int>");
        // Item models promise display data that reads as text: an entry
        // reads as its object's name.
        QMetaType::registerConverter<SceneObjectListEntry*, QString>(
            [](SceneObjectListEntry* entry) {
                return entry && entry->getDescriptor()
                    ? QString::fromStdWString(entry->getDescriptor()->name)
                    : QString();
            });
        return true;
    }();
    (void)registered;
}

SceneObjectListEntry* entryFromVariant(const QVariant& value)
{
    registerSceneObjectListMetaTypes();
    // A variant that already holds the pointer type is read directly. Others are converted in a
    // copy, as convert changes the variant in place; if that fails the result is null. The caller
    // does not own the returned entry.
    if (value.userType() == qMetaTypeId<SceneObjectListEntry*>())
        return *static_cast<SceneObjectListEntry* const*>(value.constData());
    QVariant converted = value;
    if (converted.isValid() && converted.convert(qMetaTypeId<SceneObjectListEntry*>()))
        return converted.value<SceneObjectListEntry*>();
    return nullptr;
}

} // namespace Libraries::Scenes::ObjectLists
