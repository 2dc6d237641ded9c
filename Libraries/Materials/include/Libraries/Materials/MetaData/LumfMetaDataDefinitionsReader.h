#pragma once

#include <Libraries/Materials/MetaData/LumfDefinitions.h>
#include <Libraries/Materials/MetaData/LumfDependencies.h>
#include <Libraries/Materials/MetaData/LumfMetaDataDefinitions.h>
#include <Libraries/Materials/MetaData/Utf16Order.h>

#include <exception>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END
namespace MIRAVEL {
class XmlDocWrapperClass;
}

namespace Libraries::Materials::MetaData {

class LumfDependencyDefinition;

/// Reads the definition files of a list of folders into definition sets.
/// Definition files are written by hand, so every broken rule is recorded
/// (FileFormatException with the file's path, or FilesystemException) and
/// reading goes on; getErrors hands them over. One reader serves one load
/// on one thread.
class LumfMetaDataDefinitionsReader {
public:
    using Element = XERCES_CPP_NAMESPACE::DOMElement;

    LumfMetaDataDefinitionsReader();
    ~LumfMetaDataDefinitionsReader();

    /// Every existing folder in order, their sets in one list. Failures of
    /// the file system while listing pass as std::filesystem errors.
    LumfMetaDataDefinitionSetsPtr readFolders(const std::vector<std::filesystem::path>& folders);
    /// The regular files of one folder (no sub-folders) whose name ends in
    /// "xml" in any case, in listing order.
    LumfMetaDataDefinitionSetsPtr readFolder(const std::filesystem::path& folder);
    /// One definition file; null when it yields no set.
    LumfMetaDataDefinitionsPtr readFile(const std::filesystem::path& path);
    std::vector<std::exception_ptr> getErrors() const { return m_errors; }

    /// The text is recorded as a LumfValue of the enumeration of that id.
    bool isEnumerationValue(const LumfBaseDefinition& definition, const std::wstring& text) const;

private:
    using DefinitionMap = std::map<std::wstring, LumfBaseDefinitionPtr, Utf16Less>;

    std::shared_ptr<MIRAVEL::XmlDocWrapperClass> readDocument(std::istream& stream);
    LumfMetaDataDefinitionsPtr readDefinitions(
        const std::shared_ptr<MIRAVEL::XmlDocWrapperClass>& document);
    void addDefinitionSet(const LumfMetaDataDefinitionsPtr& set, LumfMetaDataDefinitionSets& list);
    void addError(std::exception_ptr error) { m_errors.push_back(std::move(error)); }
    void addFormatError(const std::wstring& detail);

    // --- the definition tree ---
    void readChildren(const Element* element, LumfGroupDefinition& group);
    LumfGroupDefinitionPtr readGroup(const Element* element, const NodePath& defaultPath);
    LumfListDefinitionPtr readList(const Element* element, const NodePath& defaultPath);
    LumfPropertyDefinitionPtr readProperty(const Element* element, const NodePath& defaultPath);
    LumfPropertyDefinitionPtr readStructure(const Element* element, const NodePath& defaultPath);
    void readCommonAttributes(
        const Element* element, LumfPropertyDefinition& definition, const NodePath& defaultPath);
    void readTypedAttributes(const Element* element, LumfPropertyDefinition& definition);
    void readEnumerationValues(const Element* element, LumfEnumerationDefinition& definition);
    /// Enters the id, or records the duplicate and answers false.
    bool takeIdentifier(const LumfBaseDefinitionPtr& definition);
    void resolveLinkedProperties();
    void readDedicatedProperties(const Element* root, LumfMetaDataDefinitions& set);
    void registerEnumerationValue(const LumfBaseDefinition& definition, const std::wstring& text);

    // --- dependencies ---
    void readDependencies(const Element* element, LumfMetaDataDefinitions& set);
    std::shared_ptr<LumfDependencyDefinition> readDependency(const Element* element);
    DependentsListPtr readSourceValueDependents(const Element* element,
        const std::wstring& sourceValueText, std::set<std::wstring, Utf16Less>& dependentIds);
    LumfPropertyDefinitionPtr readOverride(
        const Element* element, const LumfPropertyDefinition& base);

    // --- attributes ---
    std::optional<bool> readBoolAttribute(
        const Element* element, const std::wstring& name, const std::optional<bool>& defaultValue);
    std::optional<std::int32_t> readIntAttribute(const Element* element, const std::wstring& name,
        const std::optional<std::int32_t>& defaultValue);
    std::optional<float> readDecimalAttribute(
        const Element* element, const std::wstring& name, const std::optional<float>& defaultValue);
    std::optional<std::wstring> readTextAttribute(const Element* element, const std::wstring& name);
    NodePath readNodePath(
        const Element* element, const std::wstring& name, const NodePath& defaultPath);
    std::optional<LumfDataType> readDataType(const Element* element);
    void reportInvalidAttribute(
        const Element* element, const std::wstring& name, const std::wstring& value);

    std::filesystem::path m_currentPath;
    DefinitionMap m_definitionsById;
    std::map<std::wstring, std::set<std::wstring, Utf16Less>, Utf16Less> m_enumerationValues;
    std::vector<std::exception_ptr> m_errors;
    /// Linking property -> linked id, until the links are resolved.
    std::map<const LumfPropertyDefinition*, std::wstring> m_pendingLinks;
};

/// Splits a node path text at "/" and "\", trims each part and makes it a
/// node name.
NodePath parseNodePath(const std::wstring& text);

} // namespace Libraries::Materials::MetaData
