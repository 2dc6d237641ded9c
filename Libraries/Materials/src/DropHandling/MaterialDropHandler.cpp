/*
 * Turns dragged material entries into the list of descriptors a drop target receives. canDrop
 * tests the payload against the allow flags, and resolveDrop then either takes the entries
 * directly or, with the right mouse button held, lets the user pick from a MaterialMenu. Both ways
 * replace a multi-layered file by its combined material unless keepMultiLayered is set. The button
 * state is read anew on each query, so canDrop and resolveDrop may see different states.
 */
#include <Libraries/Materials/DropHandling/MaterialDropHandler.h>

#include <Libraries/Materials/DropHandling/MaterialMenu.h>
#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>
#include <Libraries/View/Helpers/WindowHelpers.h>

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cwctype>
#include <locale>

namespace Libraries::Materials::DropHandling {

using Descriptor::MaterialDescriptor;
using Descriptor::MaterialDescriptorListPtr;
using Descriptor::MaterialDescriptorPtr;
using Descriptor::MultiLayeredMaterialDescriptor;

namespace {

Qt::MouseButtons applicationButtons()
{
    return QGuiApplication::mouseButtons();
}

MaterialDropHandler::ButtonReader& buttonReader()
{
    static MaterialDropHandler::ButtonReader reader = &applicationButtons;
    return reader;
}

bool rightButtonHeld()
{
    return buttonReader()() & Qt::RightButton;
}

int menuRank(const MaterialDescriptor& descriptor)
{
    switch (descriptor.getTypeCode()) {
    case MaterialDescriptor::FileSystemFolder:
        return 1;
    case MaterialDescriptor::MaterialCatalog:
        return 2;
    case MaterialDescriptor::MultiLayeredMaterial:
        return 3;
    case MaterialDescriptor::LayeredCombinedMaterial:
        return 4;
    default:
        return 5;
    }
}

MaterialDescriptorListPtr listOf(std::vector<MaterialDescriptorPtr> descriptors)
{
    return std::make_shared<std::vector<MaterialDescriptorPtr>>(std::move(descriptors));
}

} // namespace

MaterialDropHandler::MaterialDropHandler(QWidget* widget)
    : window(View::Helpers::getTopLevelParent(widget))
{
}

// Affects every handler, since the reader is a single static; null brings back the application's
// own button state.
void MaterialDropHandler::setButtonReader(ButtonReader reader)
{
    buttonReader() = reader ? reader : &applicationButtons;
}

// One entry of a refused type rejects the whole payload. Several materials are accepted without
// allowMultiple while the right button is held, because the menu then narrows them to one.
bool MaterialDropHandler::canDrop(const MimeData* mimeData) const
{
    if (!mimeData || mimeData->containsDescriptorType(MaterialDescriptor::UnsupportedMaterial))
        return false;
    if (!allowFolders && mimeData->containsDescriptorType(MaterialDescriptor::FileSystemFolder))
        return false;
    if (!allowCatalogs && mimeData->containsDescriptorType(MaterialDescriptor::MaterialCatalog))
        return false;
    if (!allowSlots && mimeData->containsDescriptorType(MaterialDescriptor::MaterialSlot))
        return false;
    if (!allowMultiple && !mimeData->isSingleMaterial() && !rightButtonHeld())
        return false;
    return mimeData->hasMaterials();
}

// Null data gives an empty list, not null, and entries without a descriptor are left out.
MaterialDescriptorListPtr MaterialDropHandler::droppedMaterials(const MimeData* mimeData) const
{
    auto dropped = listOf({});
    if (!mimeData)
        return dropped;
    for (const auto& entry : mimeData->getEntries()) {
        const MaterialDescriptorPtr& descriptor = entry->getDescriptor();
        if (!descriptor)
            continue;
        if (descriptor->getTypeCode() == MaterialDescriptor::MultiLayeredMaterial
            && !keepMultiLayered) {
            if (const auto* multi
                = dynamic_cast<const MultiLayeredMaterialDescriptor*>(descriptor.get()))
                dropped->push_back(multi->toLayeredCombinedDescriptor());
            continue;
        }
        dropped->push_back(descriptor);
    }
    return dropped;
}

// A null result means refused or cancelled. canDrop has to come first, because chooseFromMenu uses
// mimeData without a null check.
MaterialDescriptorListPtr MaterialDropHandler::resolveDrop(const MimeData* mimeData) const
{
    if (!canDrop(mimeData))
        return nullptr;
    if (rightButtonHeld())
        return chooseFromMenu(mimeData);
    return droppedMaterials(mimeData);
}

// A lone multi-layered file is opened up: with three layers the menu is offered four candidates,
// the combined material and each layer. Other payloads are offered entry by entry.
MaterialDescriptorListPtr MaterialDropHandler::chooseFromMenu(const MimeData* mimeData) const
{
    std::vector<MaterialDescriptorPtr> candidates;
    if (mimeData->isSingleOfDescriptorType(MaterialDescriptor::MultiLayeredMaterial)) {
        const auto* multi = dynamic_cast<const MultiLayeredMaterialDescriptor*>(
            mimeData->getEntries().front()->getDescriptor().get());
        if (!multi || !multi->getLayers())
            return nullptr;
        candidates.push_back(multi->toLayeredCombinedDescriptor());
        candidates.insert(candidates.end(), multi->getLayers()->begin(), multi->getLayers()->end());
    } else {
        for (const auto& entry : mimeData->getEntries())
            candidates.push_back(entry->getDescriptor());
    }
    return execMaterialMenu(candidates);
}

MaterialDescriptorListPtr MaterialDropHandler::execMaterialMenu(
    const std::vector<MaterialDescriptorPtr>& candidates) const
{
    MaterialMenu menu(window);
    // All is offered when the target takes several materials and there are at least two
    // candidates.
    if (allowMultiple && candidates.size() >= 2) {
        menu.addItem(MaterialMenuItem::All, nullptr);
        menu.addItem(MaterialMenuItem::Separator, nullptr);
    }
    std::vector<MaterialDescriptorPtr> materials;
    for (const MaterialDescriptorPtr& candidate : candidates) {
        // Nulls must go before the sort, since isMenuOrderLess dereferences both sides.
        if (!candidate)
            continue;
        if (candidate->getTypeCode() == MaterialDescriptor::MultiLayeredMaterial
            && !keepMultiLayered) {
            if (const auto* multi
                = dynamic_cast<const MultiLayeredMaterialDescriptor*>(candidate.get()))
                materials.push_back(multi->toLayeredCombinedDescriptor());
            continue;
        }
        materials.push_back(candidate);
    }
    std::sort(materials.begin(), materials.end(), &MaterialDropHandler::isMenuOrderLess);
    for (const MaterialDescriptorPtr& material : materials)
        menu.addItem(MaterialMenuItem::Material, material);
    menu.addItem(MaterialMenuItem::Separator, nullptr);
    menu.addItem(MaterialMenuItem::Cancel, nullptr);

    const MaterialMenuItemPtr chosen = menu.exec();
    // Cancel and a menu closed without a choice both end in null. All returns the materials in
    // sorted menu order; its own entry has no descriptor and so is not among them.
    if (chosen && chosen->kind == MaterialMenuItem::Material && chosen->descriptor)
        return listOf({ chosen->descriptor });
    if (chosen && chosen->kind == MaterialMenuItem::All)
        return listOf(menu.getMaterialDescriptors());
    return nullptr;
}

// Orders by rank first, then by name without regard to case, then by length: folders precede
// catalogs, and Oak precedes oak 2 because the first three letters match and it is shorter. Names
// differing in case alone are equivalent, and std::sort gives no fixed order for those.
bool MaterialDropHandler::isMenuOrderLess(
    const MaterialDescriptorPtr& a, const MaterialDescriptorPtr& b)
{
    const int rankA = menuRank(*a);
    const int rankB = menuRank(*b);
    if (rankA != rankB)
        return rankA < rankB;
    const std::locale locale;
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(locale);
    const std::wstring& nameA = a->getName();
    const std::wstring& nameB = b->getName();
    const std::size_t common = std::min(nameA.size(), nameB.size());
    for (std::size_t i = 0; i < common; ++i) {
        const wchar_t upperA = ctype.toupper(nameA[i]);
        const wchar_t upperB = ctype.toupper(nameB[i]);
        if (upperA != upperB)
            return upperA < upperB;
    }
    return nameA.size() < nameB.size();
}

} // namespace Libraries::Materials::DropHandling
