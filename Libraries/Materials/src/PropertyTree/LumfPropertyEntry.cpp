/*
 * Connects the entries of the property tree to their definitions and, for items, to the document.
 * An item reads and writes its value through the mapper on each call, and does nothing without a
 * definition or a document. A structure adds one child item per member definition. The free
 * functions at the end get or replace the definition of an entry whose concrete type the caller
 * does not know.
 */
#include <Libraries/Materials/PropertyTree/LumfPropertyEntry.h>

#include <Libraries/Materials/MetaData/LumfMetaDataMapper.h>

namespace Libraries::Materials::PropertyTree {

LumfPropertyEntry::~LumfPropertyEntry() = default;

std::wstring LumfPropertyGroup::getName() const
{
    return m_definition ? m_definition->getDisplayName() : std::wstring();
}

std::wstring LumfPropertyItem::getName() const
{
    return m_definition ? m_definition->getDisplayName() : std::wstring();
}

bool LumfPropertyItem::hasDocument() const
{
    // A mapper can exist before any document has been set in it, so both are checked.
    return m_document && m_document->getDocument() != nullptr;
}

LumfPropertyValue LumfPropertyItem::getValue() const
{
    if (!m_definition || !hasDocument())
        return {};
    return m_document->getValue(m_definition.get());
}

void LumfPropertyItem::setValue(const LumfPropertyValue& value)
{
    // Overwrite is true, so a stored value is replaced, and an empty one removes it.
    if (m_definition && hasDocument())
        m_document->setValue(m_definition.get(), value, true);
}

LumfPropertyStructure::LumfPropertyStructure(
    std::shared_ptr<MetaData::LumfStructureDefinition> definition, MapperPtr document,
    LumfPropertyEntry* parent, int index)
    : LumfPropertyItem(definition, document, parent, index)
    , m_structureDefinition(std::move(definition))
{
    // The definition parameter has been moved from by now, so the body works with the field only.
    if (!m_structureDefinition)
        return;
    const auto& unitId = m_structureDefinition->getUnitId();
    for (const auto& memberDefinition : m_structureDefinition->getMembers()) {
        auto member = std::make_shared<LumfPropertyItem>(
            memberDefinition, document, this, static_cast<int>(m_members.size()));
        m_members.push_back(member);
        // The unit member stays in m_members as well, so it keeps its place and index among the
        // others.
        if (unitId && memberDefinition && memberDefinition->getId() == *unitId)
            m_unitItem = member;
    }
}

MetaData::LumfBaseDefinition* getEntryDefinition(const LumfPropertyEntry* entry)
{
    if (const auto* item = dynamic_cast<const LumfPropertyItem*>(entry))
        return item->getDefinition().get();
    if (const auto* group = dynamic_cast<const LumfPropertyGroup*>(entry))
        return group->getDefinition().get();
    return nullptr;
}

// A definition of the wrong kind becomes null in the cast and so clears the entry's definition. A
// null entry is ignored.
void setEntryDefinition(
    LumfPropertyEntry* entry, const std::shared_ptr<MetaData::LumfBaseDefinition>& definition)
{
    if (auto* item = dynamic_cast<LumfPropertyItem*>(entry))
        item->setDefinition(
            std::dynamic_pointer_cast<MetaData::LumfPropertyDefinition>(definition));
    else if (auto* group = dynamic_cast<LumfPropertyGroup*>(entry))
        group->setDefinition(std::dynamic_pointer_cast<MetaData::LumfGroupDefinition>(definition));
}

} // namespace Libraries::Materials::PropertyTree
