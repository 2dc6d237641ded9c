#pragma once

#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

#include <QMetaType>

#include <memory>

class QPixmap;
class QVariant;

namespace Libraries::Scenes::ObjectLists {

/// One row of a scene object list: the object's descriptor and the pixmap
/// of its thumbnail, made on first use. Entries are told apart by address:
/// lists never copy them, and two entries of one descriptor are two rows.
/// GUI thread only (the pixmap needs the QGuiApplication).
class SceneObjectListEntry final {
public:
    explicit SceneObjectListEntry(Descriptor::SceneObjectDescriptorPtr descriptor);
    ~SceneObjectListEntry();
    SceneObjectListEntry(const SceneObjectListEntry&) = delete;
    SceneObjectListEntry& operator=(const SceneObjectListEntry&) = delete;

    const Descriptor::SceneObjectDescriptorPtr& getDescriptor() const noexcept
    {
        return m_descriptor;
    }
    /// The descriptor's thumbnail bitmap as a pixmap, kept after the first
    /// call; null when the descriptor has no thumbnail.
    const std::shared_ptr<QPixmap>& getThumbnail() const;
    /// A new entry of its own copy of the descriptor, sharing the cached
    /// pixmap (what a drag carries).
    static std::shared_ptr<SceneObjectListEntry> copyOf(const SceneObjectListEntry& entry);

private:
    Descriptor::SceneObjectDescriptorPtr m_descriptor;
    mutable std::shared_ptr<QPixmap> m_thumbnail;
};

using SceneObjectListEntryPtr = std::shared_ptr<SceneObjectListEntry>;

/// Registers "SceneObjectListEntry*" (what item models pass in a QVariant),
/// "Libraries::Scenes::ObjectLists::SceneObjectListEntryPtr" and
/// "std::vector<int>" (the list's signal arguments), and reads an entry as
/// text by its object's name. Safe to call again.
void registerSceneObjectListMetaTypes();

/// The entry a QVariant holds as "SceneObjectListEntry*", or what it
/// converts to; null when it holds none.
SceneObjectListEntry* entryFromVariant(const QVariant& value);

} // namespace Libraries::Scenes::ObjectLists

Q_DECLARE_METATYPE(Libraries::Scenes::ObjectLists::SceneObjectListEntry*)
Q_DECLARE_METATYPE(Libraries::Scenes::ObjectLists::SceneObjectListEntryPtr)
