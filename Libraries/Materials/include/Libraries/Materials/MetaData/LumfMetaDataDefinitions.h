#pragma once

#include <Libraries/Materials/MetaData/LumfDefinitions.h>
#include <Libraries/Materials/MetaData/Utf16Order.h>

#include <lumf/metadata/MetaDataTypes.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Libraries::Materials::MetaData {

class LumfDependencyDefinition;
class LumfMetaDataDefinitions;
class LumfMetaDataDefinitionSets;
using LumfMetaDataDefinitionsPtr = std::shared_ptr<LumfMetaDataDefinitions>;
using LumfMetaDataDefinitionSetsPtr = std::shared_ptr<LumfMetaDataDefinitionSets>;

/// Everything one definition file defines. Filled by the reader, then not
/// changed; readable from any thread.
class LumfMetaDataDefinitions {
public:
    using Dependencies
        = std::map<std::wstring, std::shared_ptr<LumfDependencyDefinition>, Utf16Less>;
    using DedicatedProperties = std::map<lumf::MetaDataProperty, LumfBaseDefinitionPtr>;

    /// Empty texts, XmlEncoding "utf-8" and an empty root group "Root".
    LumfMetaDataDefinitions();
    ~LumfMetaDataDefinitions();

    /// The loaded sets of every definition folder, loading them on the first
    /// call of the process. That call throws ExceptionList when the files
    /// had errors; the sets stay loaded and later calls return them.
    static LumfMetaDataDefinitionSetsPtr getInstance();

    const std::wstring& getId() const noexcept { return m_id; }
    void setId(const std::wstring& id) { m_id = id; }
    const std::wstring& getDisplayName() const noexcept { return m_displayName; }
    void setDisplayName(const std::wstring& name) { m_displayName = name; }
    const std::string& getLumfNode() const noexcept { return m_lumfNode; }
    void setLumfNode(const std::string& node) { m_lumfNode = node; }
    const std::wstring& getXmlNode() const noexcept { return m_xmlNode; }
    void setXmlNode(const std::wstring& node) { m_xmlNode = node; }
    const std::wstring& getXmlEncoding() const noexcept { return m_xmlEncoding; }
    void setXmlEncoding(const std::wstring& encoding) { m_xmlEncoding = encoding; }
    const LumfGroupDefinitionPtr& getRootGroup() const noexcept { return m_rootGroup; }
    const Dependencies& getDependencies() const noexcept { return m_dependencies; }
    const DedicatedProperties& getDedicatedProperties() const noexcept
    {
        return m_dedicatedProperties;
    }
    const std::string& getXmlText() const noexcept { return m_xmlText; }
    void setXmlText(const std::string& text) { m_xmlText = text; }
    const std::wstring& getSourcePath() const noexcept { return m_sourcePath; }
    void setSourcePath(const std::wstring& path) { m_sourcePath = path; }

    /// Throws FileFormatException (empty path) "More than one dependencies
    /// defined for source value "<id>"" when the id has one; nothing changes.
    void addDependency(
        const std::wstring& sourceId, std::shared_ptr<LumfDependencyDefinition> dependency);
    /// Null when the id (compared exactly) has none.
    LumfDependencyDefinition* getDependency(const std::wstring& sourceId) const;
    /// Null adds nothing. Throws FileFormatException (empty path) "More than
    /// one dedicated property defined for enum <name>" when bound already.
    void addDedicatedProperty(
        const lumf::MetaDataProperty& identifier, LumfBaseDefinitionPtr definition);
    /// Null when nothing is bound or the binding is no property (the list of
    /// SubMaterialsList).
    LumfPropertyDefinitionPtr getDedicatedProperty(const lumf::MetaDataProperty& identifier) const;

private:
    std::wstring m_id;
    std::wstring m_displayName;
    std::string m_lumfNode;
    std::wstring m_xmlNode;
    std::wstring m_xmlEncoding = L"utf-8";
    LumfGroupDefinitionPtr m_rootGroup;
    Dependencies m_dependencies;
    DedicatedProperties m_dedicatedProperties;
    std::string m_xmlText;
    std::wstring m_sourcePath;
};

/// The loaded definition sets in reading order; no two share an id or a
/// root node name.
class LumfMetaDataDefinitionSets {
public:
    /// Appends the set unless one in the list has the same id or the same
    /// lumfNode (exact comparisons); false then, the list unchanged.
    bool add(const LumfMetaDataDefinitionsPtr& set);
    const std::vector<LumfMetaDataDefinitionsPtr>& getSets() const noexcept { return m_sets; }
    std::size_t size() const noexcept { return m_sets.size(); }
    bool empty() const noexcept { return m_sets.empty(); }
    const LumfMetaDataDefinitionsPtr& operator[](std::size_t index) const { return m_sets[index]; }
    auto begin() const { return m_sets.begin(); }
    auto end() const { return m_sets.end(); }

private:
    std::vector<LumfMetaDataDefinitionsPtr> m_sets;
};

} // namespace Libraries::Materials::MetaData
