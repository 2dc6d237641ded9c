/*
 * Wraps an environment descriptor for use in Qt item models, creating its thumbnail pixmap on
 * demand. It also registers the types that let entries travel in a QVariant, and
 * entryFromVariant() reads them back out.
 */
#include <Viewer/ViewModel/Environments/EnvironmentListEntry.h>

#include <Libraries/Basics/Images/BitmapPixmap.h>

#include <QPixmap>
#include <QString>
#include <QVariant>

#include <vector>

namespace Vistrel::Viewer::ViewModel::Environments {

using Control::Environments::EnvironmentDescriptor;

EnvironmentListEntry::EnvironmentListEntry(
    Control::Environments::EnvironmentDescriptorPtr descriptor)
    : m_descriptor(std::move(descriptor))
{
}

EnvironmentListEntry::~EnvironmentListEntry() = default;

const std::shared_ptr<QPixmap>& EnvironmentListEntry::getThumbnail() const
{
    // Converted on the first request and then kept. Without a descriptor or bitmap the result is
    // null, and the next call tries again. QPixmap belongs to the GUI thread, so call this there.
    if (!m_thumbnail && m_descriptor && m_descriptor->thumbnail)
        m_thumbnail = Libraries::Basics::Images::bitmapToPixmap(m_descriptor->thumbnail);
    return m_thumbnail;
}

std::shared_ptr<EnvironmentListEntry> EnvironmentListEntry::copyOf(
    const EnvironmentListEntry& entry)
{
    // The descriptor is duplicated, so renaming the copy leaves the original's name alone. An
    // entry without a descriptor gives a copy without one.
    auto copy = std::make_shared<EnvironmentListEntry>(entry.m_descriptor
            ? std::make_shared<EnvironmentDescriptor>(*entry.m_descriptor)
            : nullptr);
    // The pixmap is shared, which saves converting the bitmap again.
    copy->m_thumbnail = entry.m_thumbnail;
    return copy;
}

void registerEnvironmentListMetaTypes()
{
    static const bool registered = [] {
        // Qt finds types by these texts in queued and by-name calls, so they must match the
        // spelling used there.
        qRegisterMetaType<EnvironmentListEntry*>("EnvironmentListEntry*");
        qRegisterMetaType<EnvironmentListEntryPtr>(
            "Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntryPtr");
        qRegisterMetaType<std::vector<int>>("std::vector<int>");
        // Item models promise display data that reads as text: an entry
        // reads as its environment's name.
        QMetaType::registerConverter<EnvironmentListEntry*, QString>(
            [](EnvironmentListEntry* entry) {
                return entry && entry->getDescriptor()
                    ? QString::fromStdWString(entry->getDescriptor()->name)
                    : QString();
            });
        return true;
    }();
    (void)registered;
}

EnvironmentListEntry* entryFromVariant(const QVariant& value)
{
    // Registered first so that the conversion below knows the type even if no list has been
    // created yet.
    registerEnvironmentListMetaTypes();
    if (value.userType() == qMetaTypeId<EnvironmentListEntry*>())
        return *static_cast<EnvironmentListEntry* const*>(value.constData());
    // convert() changes the variant in place, so it works on a copy. A value that cannot be
    // converted gives null.
    QVariant converted = value;
    if (converted.isValid() && converted.convert(qMetaTypeId<EnvironmentListEntry*>()))
        return converted.value<EnvironmentListEntry*>();
    return nullptr;
}

} // namespace Vistrel::Viewer::ViewModel::Environments
