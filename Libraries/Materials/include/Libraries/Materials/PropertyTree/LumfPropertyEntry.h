#pragma once

#include <Libraries/Materials/MetaData/LumfDefinitions.h>
#include <Libraries/Materials/PropertyTree/LumfPropertyValue.h>

#include <memory>
#include <string>
#include <vector>

namespace Libraries::Materials::MetaData {
class LumfMetaDataMapper;
}

namespace Libraries::Materials::PropertyTree {

class LumfPropertyEntry;
class LumfPropertyGroup;
class LumfPropertyItem;
using LumfPropertyEntryPtr = std::shared_ptr<LumfPropertyEntry>;
using LumfPropertyGroupPtr = std::shared_ptr<LumfPropertyGroup>;
using LumfPropertyItemPtr = std::shared_ptr<LumfPropertyItem>;
using MapperPtr = std::shared_ptr<MetaData::LumfMetaDataMapper>;

// Entries of the property tree: one per group, list element, property and
// structure of the definitions. Built whole by LumfPropertyTree, used on the
// GUI thread only. `parent` does not own.

class LumfPropertyEntry {
public:
    LumfPropertyEntry(LumfPropertyEntry* parent, int index)
        : m_parent(parent)
        , m_index(index)
    {
    }
    virtual ~LumfPropertyEntry();
    virtual bool isContainer() const = 0;
    /// The text of the name column.
    virtual std::wstring getName() const = 0;

    LumfPropertyEntry* getParent() const noexcept { return m_parent; }
    /// Position in the parent's groups, items or members list.
    int getIndex() const noexcept { return m_index; }
    bool isVisible() const noexcept { return m_visible; }
    void setVisible(bool visible) noexcept { m_visible = visible; }

private:
    LumfPropertyEntry* m_parent;
    int m_index;
    bool m_visible = true;
};

/// A group: its properties and structures (`items`), then its subgroups
/// followed by its list elements (`groups`).
class LumfPropertyGroup : public LumfPropertyEntry {
public:
    LumfPropertyGroup(
        MetaData::LumfGroupDefinitionPtr definition, LumfPropertyEntry* parent, int index)
        : LumfPropertyEntry(parent, index)
        , m_definition(std::move(definition))
    {
    }
    bool isContainer() const override { return true; }
    std::wstring getName() const override;

    const MetaData::LumfGroupDefinitionPtr& getDefinition() const noexcept { return m_definition; }
    void setDefinition(MetaData::LumfGroupDefinitionPtr definition)
    {
        m_definition = std::move(definition);
    }
    std::vector<LumfPropertyGroupPtr>& groups() noexcept { return m_groups; }
    const std::vector<LumfPropertyGroupPtr>& groups() const noexcept { return m_groups; }
    std::vector<LumfPropertyItemPtr>& items() noexcept { return m_items; }
    const std::vector<LumfPropertyItemPtr>& items() const noexcept { return m_items; }

private:
    MetaData::LumfGroupDefinitionPtr m_definition;
    std::vector<LumfPropertyGroupPtr> m_groups;
    std::vector<LumfPropertyItemPtr> m_items;
};

/// One element of a list, named after its document node.
class LumfPropertyListItem final : public LumfPropertyGroup {
public:
    using LumfPropertyGroup::LumfPropertyGroup;
    std::wstring getName() const override { return m_name; }

    void setName(const std::wstring& name) { m_name = name; }
    const LumfPropertyItemPtr& getDefaultItem() const noexcept { return m_defaultItem; }
    void setDefaultItem(LumfPropertyItemPtr item) { m_defaultItem = std::move(item); }

private:
    std::wstring m_name;
    LumfPropertyItemPtr m_defaultItem;
};

/// A property: its value is read and written through the shared mapper;
/// `pendingValue` is the working value the converters load, show and edit.
class LumfPropertyItem : public LumfPropertyEntry {
public:
    LumfPropertyItem(MetaData::LumfPropertyDefinitionPtr definition, MapperPtr document,
        LumfPropertyEntry* parent, int index)
        : LumfPropertyEntry(parent, index)
        , m_definition(std::move(definition))
        , m_document(std::move(document))
    {
    }
    bool isContainer() const override { return false; }
    std::wstring getName() const override;

    const MetaData::LumfPropertyDefinitionPtr& getDefinition() const noexcept
    {
        return m_definition;
    }
    void setDefinition(MetaData::LumfPropertyDefinitionPtr definition)
    {
        m_definition = std::move(definition);
    }
    bool hasDocument() const;
    /// Empty without a definition or a document.
    LumfPropertyValue getValue() const;
    /// Overwrites the stored value (an empty value removes it); passes the
    /// mapper's InternalException on.
    void setValue(const LumfPropertyValue& value);
    const LumfPropertyValue& getPendingValue() const noexcept { return m_pendingValue; }
    void setPendingValue(const LumfPropertyValue& value) { m_pendingValue = value; }

private:
    MetaData::LumfPropertyDefinitionPtr m_definition;
    MapperPtr m_document;
    LumfPropertyValue m_pendingValue;
};

/// A property made of member properties, one of which may be the unit.
class LumfPropertyStructure final : public LumfPropertyItem {
public:
    LumfPropertyStructure(std::shared_ptr<MetaData::LumfStructureDefinition> definition,
        MapperPtr document, LumfPropertyEntry* parent, int index);

    const std::shared_ptr<MetaData::LumfStructureDefinition>&
    getStructureDefinition() const noexcept
    {
        return m_structureDefinition;
    }
    const std::vector<LumfPropertyItemPtr>& members() const noexcept { return m_members; }
    /// Null when no member is the unit.
    const LumfPropertyItemPtr& getUnitItem() const noexcept { return m_unitItem; }

private:
    std::shared_ptr<MetaData::LumfStructureDefinition> m_structureDefinition;
    std::vector<LumfPropertyItemPtr> m_members;
    LumfPropertyItemPtr m_unitItem;
};

/// The property definition of items and structures, the group definition of
/// groups and list items; null otherwise.
MetaData::LumfBaseDefinition* getEntryDefinition(const LumfPropertyEntry* entry);
/// Replaces that definition (null when `definition` is of the wrong kind);
/// a structure keeps its structure definition.
void setEntryDefinition(
    LumfPropertyEntry* entry, const std::shared_ptr<MetaData::LumfBaseDefinition>& definition);

} // namespace Libraries::Materials::PropertyTree
