#pragma once

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

#include <lumf/resource/ColorSpecEnumerations.h>

#include <QMetaType>

#include <memory>

class QPixmap;

namespace Libraries::Materials::MaterialLists {

class MaterialListEntry;
using MaterialListEntryPtr = std::shared_ptr<MaterialListEntry>;

/// One row of a material list: a descriptor (may be null) and a memo of the
/// last thumbnail pixmap drawn for it. Lists replace entries rather than
/// change them; only the memo changes, on the GUI thread while painting.
class MaterialListEntry {
public:
    using EncodingPtr = std::shared_ptr<const lumf::resource::ColorSpaceNonlinear>;

    explicit MaterialListEntry(Descriptor::MaterialDescriptorPtr descriptor = {});
    virtual ~MaterialListEntry();
    MaterialListEntry(const MaterialListEntry&) = delete;
    MaterialListEntry& operator=(const MaterialListEntry&) = delete;

    const Descriptor::MaterialDescriptorPtr& getDescriptor() const noexcept { return m_descriptor; }
    /// A clone of the other's descriptor and its cached pixmap (shared); the
    /// memo's type and illuminant stay empty, so the next request converts.
    void copyFrom(const MaterialListEntry& other);
    /// A new entry made with copyFrom (dragged entries are such copies).
    static MaterialListEntryPtr clone(const MaterialListEntry& entry);

    /// The pixmap of the best thumbnail of the type for that size, converted
    /// for the display encoding `target` and the illuminant; the cached one
    /// when the five inputs (the target by identity) are those of the last
    /// conversion. Null without descriptor, thumbnail or target.
    QPixmap* getThumbnailPixmap(int width, int height, const EncodingPtr& target,
        const Thumbnails::EThumbnailType& type, const lumf::resource::Illuminant& illuminant);

private:
    struct ThumbnailCache {
        std::shared_ptr<QPixmap> pixmap;
        int width = -1;
        int height = -1;
        EncodingPtr target;
        Thumbnails::EThumbnailType type;
        lumf::resource::Illuminant illuminant;
    };

    Descriptor::MaterialDescriptorPtr m_descriptor;
    ThumbnailCache m_thumbnailCache;
};

/// Registers "MaterialListEntryPtr" and "std::vector<int>", the types of the
/// list's signals. Safe to call again, from any thread.
void registerMaterialListMetaTypes();

} // namespace Libraries::Materials::MaterialLists

Q_DECLARE_METATYPE(Libraries::Materials::MaterialLists::MaterialListEntryPtr)
