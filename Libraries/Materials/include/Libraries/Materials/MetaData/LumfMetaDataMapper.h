#pragma once

#include <Libraries/Materials/MetaData/LumfDefinitions.h>
#include <Libraries/Materials/PropertyTree/LumfPropertyValue.h>

#include <memory>
#include <string>
#include <vector>

namespace lumf {
class LumfDocument;
class LumfDocEntry;
} // namespace lumf

namespace Libraries::Materials::MetaData {

/// The one place where the property tree reads and writes a material's
/// metadata document, by a definition's node path and property name. Shared
/// by every entry of one tree, so replacing its document re-targets them all.
/// GUI thread only.
class LumfMetaDataMapper {
public:
    const std::shared_ptr<lumf::LumfDocument>& getDocument() const noexcept { return m_document; }
    void setDocument(std::shared_ptr<lumf::LumfDocument> document)
    {
        m_document = std::move(document);
    }

    /// Child node names in insertion order; empty when the path is missing.
    std::vector<std::string> getChildNames(const NodePath& path) const;
    /// The stored value, or empty.
    PropertyTree::LumfPropertyValue readValue(
        const NodePath& path, const std::wstring& propertyName) const;
    /// The stored value with the processing properties' presentation rules
    /// and the default of required, non-editable properties.
    PropertyTree::LumfPropertyValue getValue(const LumfPropertyDefinition* definition) const;
    /// Stores (or, for an empty value, removes) the value, creating missing
    /// nodes. Throws Basics::Exceptions::InternalException "Could not write
    /// property ..." or "Could not create child node ... in ...".
    void setValue(const LumfPropertyDefinition* definition,
        const PropertyTree::LumfPropertyValue& value, bool overwrite);

private:
    lumf::LumfDocEntry* walk(const NodePath& path) const;

    std::shared_ptr<lumf::LumfDocument> m_document;
};

} // namespace Libraries::Materials::MetaData
