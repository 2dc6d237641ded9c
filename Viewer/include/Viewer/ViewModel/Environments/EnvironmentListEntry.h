#pragma once

#include <Viewer/Control/Environments/EnvironmentDescriptor.h>

#include <QMetaType>

#include <memory>

class QPixmap;
class QVariant;

namespace Vistrel::Viewer::ViewModel::Environments {

/// One row of the environment list: an environment descriptor (never null
/// inside a list) and the pixmap of its thumbnail, made on first use.
/// Entries are told apart by address: the list never copies them; drags
/// carry copies. GUI thread only (the pixmap needs the QGuiApplication).
class EnvironmentListEntry final {
public:
    explicit EnvironmentListEntry(Control::Environments::EnvironmentDescriptorPtr descriptor);
    ~EnvironmentListEntry();
    EnvironmentListEntry(const EnvironmentListEntry&) = delete;
    EnvironmentListEntry& operator=(const EnvironmentListEntry&) = delete;

    const Control::Environments::EnvironmentDescriptorPtr& getDescriptor() const noexcept
    {
        return m_descriptor;
    }
    /// The descriptor's thumbnail picture as a pixmap, kept after the first
    /// call that made one; null while the descriptor has no thumbnail.
    const std::shared_ptr<QPixmap>& getThumbnail() const;
    /// A new entry with its own copy of the descriptor (the thumbnail picture
    /// shared) and the kept pixmap shared: what a drag carries.
    static std::shared_ptr<EnvironmentListEntry> copyOf(const EnvironmentListEntry& entry);

private:
    Control::Environments::EnvironmentDescriptorPtr m_descriptor;
    mutable std::shared_ptr<QPixmap> m_thumbnail;
};

using EnvironmentListEntryPtr = std::shared_ptr<EnvironmentListEntry>;

/// Registers "EnvironmentListEntry*" (what item models pass in a QVariant),
/// "Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntryPtr" and
/// "std::vector<int>" (the list's signal arguments), and reads an entry as
/// text by its name. Safe to call again.
void registerEnvironmentListMetaTypes();

/// The entry a QVariant holds as "EnvironmentListEntry*", or what it
/// converts to; null when it holds none.
EnvironmentListEntry* entryFromVariant(const QVariant& value);

} // namespace Vistrel::Viewer::ViewModel::Environments

Q_DECLARE_METATYPE(Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntry*)
Q_DECLARE_METATYPE(Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntryPtr)
