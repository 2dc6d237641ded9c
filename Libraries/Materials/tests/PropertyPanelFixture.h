/*
 * Builds matching pairs of definitions and document for tests that show a material's properties.
 * Small factories create one definition each, and panelDefinitions() combines them into a tree of
 * groups, a structure and a list. panelDocument() stores values at the node paths those
 * definitions name, and leaves some out on purpose of having entries without a value. The two must
 * be changed together, since an id or path that differs on one side simply finds no value.
 */
#pragma once

// Definitions and a material document for the property panel's tests.

#include <Libraries/Materials/MetaData/LumfDefinitions.h>
#include <Libraries/Materials/MetaData/LumfMetaDataDefinitions.h>
#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>

#include <lumf/metadata/MetaDataDocument.h>

#include <memory>
#include <string>

namespace PropertyPanelFixture {

using namespace Libraries::Materials::MetaData;

// The id also serves as display name and as the name of the stored value, so a test can use one
// text for all three. The description is derived from it: "Width" gives "The Width".
template <typename Definition>
std::shared_ptr<Definition> property(
    const std::wstring& id, const NodePath& path = { "Meta", "General" })
{
    auto definition = std::make_shared<Definition>();
    definition->setId(id);
    definition->setDisplayName(id);
    definition->setDescription(L"The " + id);
    definition->setLumfProperty(id);
    definition->setLumfNode(path);
    return definition;
}

inline std::shared_ptr<LumfGroupDefinition> group(const std::wstring& id)
{
    auto definition = std::make_shared<LumfGroupDefinition>();
    definition->setId(id);
    definition->setDisplayName(id);
    return definition;
}

inline std::shared_ptr<LumfBoolDefinition> boolProperty(const std::wstring& id)
{
    auto definition = property<LumfBoolDefinition>(id);
    definition->setTrueText(L"Yes");
    definition->setFalseText(L"No");
    return definition;
}

inline std::shared_ptr<LumfEnumerationDefinition> enumProperty(const std::wstring& id)
{
    auto definition = property<LumfEnumerationDefinition>(id);
    // The value here is "a" while panelDocument() stores "A" for Finish, so the two agree only if
    // case is ignored.
    definition->addValue(std::make_shared<LumfEnumerationValue>(L"Matte finish", L"a"));
    definition->addValue(std::make_shared<LumfEnumerationValue>(L"Glossy finish", L"Gloss"));
    return definition;
}

/// Width, Height and Unit (the unit member), all at Meta/General/Size.
inline std::shared_ptr<LumfStructureDefinition> sizeStructure()
{
    auto size = property<LumfStructureDefinition>(L"Size");
    auto width = property<LumfFloatDefinition>(L"Width", { "Meta", "General", "Size" });
    auto height = property<LumfFloatDefinition>(L"Height", { "Meta", "General", "Size" });
    size->addMember(width);
    size->addMember(height);
    size->addMember(property<LumfStringDefinition>(L"Unit", { "Meta", "General", "Size" }));
    // Must equal the id of a member added above, since the unit is named by id and not by pointer.
    size->setUnitId(std::wstring(L"Unit"));
    return size;
}

/// General (open): Name, Vendor (read-only, required: italic), Coated,
/// Finish, Size, and the closed subgroup Details; Hidden (Visible false);
/// and the list Layers at Meta/Layers.
inline LumfMetaDataDefinitionsPtr panelDefinitions()
{
    auto definitions = std::make_shared<LumfMetaDataDefinitions>();
    auto general = group(L"General");
    general->addProperty(property<LumfStringDefinition>(L"Name"));
    auto vendor = property<LumfStringDefinition>(L"Vendor");
    vendor->setEditable(false);
    vendor->setRequired(true);
    // panelDocument() stores no Vendor, so this default is the only value given for it.
    vendor->setDefaultValue(std::wstring(L"Orvane"));
    general->addProperty(vendor);
    general->addProperty(boolProperty(L"Coated"));
    general->addProperty(enumProperty(L"Finish"));
    general->addProperty(sizeStructure());
    auto details = group(L"Details");
    // Uses the default path Meta/General although it sits in the subgroup: the nesting of groups
    // does not decide where a value is stored.
    details->addProperty(property<LumfIntDefinition>(L"Samples"));
    general->addGroup(details);
    definitions->getRootGroup()->addGroup(general);

    auto hidden = group(L"Hidden");
    // Only the outer group gets the flag. Inner and Secret are left as created, so if they turn
    // out hidden, they take that from their parent.
    hidden->setVisible(false);
    auto inner = group(L"Inner");
    inner->addProperty(property<LumfStringDefinition>(L"Secret"));
    hidden->addGroup(inner);
    definitions->getRootGroup()->addGroup(hidden);

    auto list = std::make_shared<LumfListDefinition>();
    list->setId(L"Layers");
    list->setDisplayName(L"Layers");
    list->setLumfNode({ "Meta", "Layers" });
    auto element = std::make_shared<LumfListItemDefinition>();
    element->setId(L"Layer");
    // The empty path is relative to the element's own node, so the value for the element Top lies
    // directly at Meta/Layers/Top.
    auto thickness = property<LumfFloatDefinition>(L"Thickness", {});
    element->addProperty(thickness);
    // The default property is the same object that was added to the element, not a second
    // definition with the same id.
    element->setDefaultProperty(thickness);
    list->setItemDefinition(element);
    definitions->getRootGroup()->addList(list);
    return definitions;
}

// Returns the named child and creates it if it is missing or of another type. Repeated calls
// therefore walk into the same node, as panelDocument() does when it enters Meta twice.
inline lumf::LumfDocEntry* child(lumf::LumfDocEntry* node, const char* name)
{
    if (auto* found = dynamic_cast<lumf::LumfDocEntry*>(node->findChild(name)))
        return found;
    return node->createChild(name, "com.orvane.MetaData", true, nullptr);
}

/// A material's metadata for panelDefinitions.
inline std::shared_ptr<lumf::LumfDocument> panelDocument()
{
    auto document = std::make_shared<lumf::LumfDocument>("Material", "com.orvane.Material");
    lumf::LumfDocEntry* general = child(child(document->root, "Meta"), "General");
    general->setValue(L"Name", std::wstring(L"Velvet red"), 3, false);
    general->setValue(L"Coated", true, 3, false);
    general->setValue(L"Finish", std::wstring(L"A"), 3, false);
    lumf::LumfDocEntry* size = child(general, "Size");
    // Height is not stored, so the structure is only partly filled: 12.5, nothing, and the unit
    // mm.
    size->setValue(L"Width", 12.5f, 3, false);
    size->setValue(L"Unit", std::wstring(L"mm"), 3, false);
    lumf::LumfDocEntry* layers = child(child(document->root, "Meta"), "Layers");
    // Top is created before Base, against alphabetical order, so a sorted list would differ from
    // the document's order.
    child(layers, "Top")->setValue(L"Thickness", 0.25f, 3, false);
    child(layers, "Base")->setValue(L"Thickness", 1.5f, 3, false);
    return document;
}

} // namespace PropertyPanelFixture
