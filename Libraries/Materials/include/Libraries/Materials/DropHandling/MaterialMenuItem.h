#pragma once

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

#include <QMetaType>

#include <memory>

class QPixmap;

namespace Libraries::Materials::DropHandling {

/// One entry of the material drop menu: a material, "All", "Cancel" or a
/// separator line, with the material's thumbnail pixmap once painted.
struct MaterialMenuItem {
    enum Kind { Material = 0, All = 1, Cancel = 2, Separator = 3 };

    MaterialMenuItem(Kind itemKind, Descriptor::MaterialDescriptorPtr itemDescriptor);
    ~MaterialMenuItem();

    /// The cached pixmap, else the descriptor's Default thumbnail for that
    /// size converted for the main window's screen under D65 (then cached);
    /// null without descriptor or thumbnail.
    std::shared_ptr<QPixmap> getThumbnail(int width, int height);

    Kind kind;
    Descriptor::MaterialDescriptorPtr descriptor;
    std::shared_ptr<QPixmap> thumbnail;
};

using MaterialMenuItemPtr = std::shared_ptr<MaterialMenuItem>;

/// Registers "Libraries::Materials::DropHandling::MaterialMenuItemPtr" once.
void registerMaterialMenuItemMetaType();

} // namespace Libraries::Materials::DropHandling

Q_DECLARE_METATYPE(Libraries::Materials::DropHandling::MaterialMenuItemPtr)
