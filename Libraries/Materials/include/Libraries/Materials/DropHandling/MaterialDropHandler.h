#pragma once

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

#include <Qt>

#include <vector>

class QWidget;

namespace Libraries::Materials::MaterialListViews {
class MaterialListMimeData;
}

namespace Libraries::Materials::DropHandling {

/// Decides whether materials dragged out of a material list may be dropped
/// and which descriptors a drop delivers; with the right mouse button held
/// the user chooses in a MaterialMenu. Made on the stack for one event; all
/// flags start false. GUI thread only.
class MaterialDropHandler {
public:
    using MimeData = MaterialListViews::MaterialListMimeData;
    /// Where the mouse buttons are read; tests replace it (a synthetic drop
    /// holds no button).
    using ButtonReader = Qt::MouseButtons (*)();

    explicit MaterialDropHandler(QWidget* widget);

    bool canDrop(const MimeData* mimeData) const;
    /// Never null: the carried descriptors, multi-layered files as their
    /// combined material unless kept.
    Descriptor::MaterialDescriptorListPtr droppedMaterials(const MimeData* mimeData) const;
    /// Null when refused or when the menu gives no material.
    Descriptor::MaterialDescriptorListPtr resolveDrop(const MimeData* mimeData) const;

    /// Menu order: folders, catalogs, multi-layered, layered combined, the
    /// rest; then names upper-cased by the global locale, a proper prefix
    /// first.
    static bool isMenuOrderLess(
        const Descriptor::MaterialDescriptorPtr& a, const Descriptor::MaterialDescriptorPtr& b);
    /// Replaces the button reader (null restores QGuiApplication's).
    static void setButtonReader(ButtonReader reader);

    QWidget* window;
    bool allowFolders = false;
    bool allowCatalogs = false;
    bool allowSlots = false;
    bool allowMultiple = false;
    bool keepMultiLayered = false;

private:
    Descriptor::MaterialDescriptorListPtr chooseFromMenu(const MimeData* mimeData) const;
    Descriptor::MaterialDescriptorListPtr execMaterialMenu(
        const std::vector<Descriptor::MaterialDescriptorPtr>& candidates) const;
};

} // namespace Libraries::Materials::DropHandling
