/*
 * Translates between property definitions and the values stored in a document's tree of entries. A
 * definition supplies a node path and a property name, and both reads and writes follow that path
 * from the document's root. Only writes create missing nodes on the way, while reads replace or
 * derive a few values. An empty value means "absent" in both directions: reading yields it when
 * nothing is stored and no fallback applies, and writing it removes the property.
 */
#include <Libraries/Materials/MetaData/LumfMetaDataMapper.h>

#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/TextConversion.h>

#include <lumf/metadata/MetaDataDocument.h>

namespace Libraries::Materials::MetaData {

namespace {

const std::string metaDataTypeKey = "com.orvane.MetaData";

PropertyTree::LumfPropertyValue text(const wchar_t* value)
{
    return lumf::LumfPropertyValue(std::wstring(value));
}

bool holdsText(const PropertyTree::LumfPropertyValue& value, const wchar_t* expected)
{
    return value && std::holds_alternative<std::wstring>(*value)
        && std::get<std::wstring>(*value) == expected;
}

} // namespace

// The null test at the start of each step covers a null root as well as a child that is missing or
// not a LumfDocEntry, since the cast turns both into null. The last child is returned untested, so
// callers must check the result. An empty path gives null, not the root.
lumf::LumfDocEntry* LumfMetaDataMapper::walk(const NodePath& path) const
{
    if (!m_document || path.empty())
        return nullptr;
    lumf::LumfDocEntry* node = m_document->root;
    for (const std::string& name : path) {
        if (!node)
            return nullptr;
        node = dynamic_cast<lumf::LumfDocEntry*>(node->findChild(name));
    }
    return node;
}

std::vector<std::string> LumfMetaDataMapper::getChildNames(const NodePath& path) const
{
    std::vector<std::string> names;
    if (const lumf::LumfDocEntry* node = walk(path))
        node->getChildNames(names, true);
    return names;
}

PropertyTree::LumfPropertyValue LumfMetaDataMapper::readValue(
    const NodePath& path, const std::wstring& propertyName) const
{
    const lumf::LumfDocEntry* node = walk(path);
    // getValue answers false for a missing value, so ask first.
    if (!node || !node->hasValue(propertyName))
        return {};
    return node->getValue(propertyName);
}

PropertyTree::LumfPropertyValue LumfMetaDataMapper::getValue(
    const LumfPropertyDefinition* definition) const
{
    if (!definition)
        return {};
    const NodePath& path = *definition->getLumfNode();
    const std::wstring& name = definition->getLumfProperty();
    PropertyTree::LumfPropertyValue stored = readValue(path, name);

    if (name == L"ProcessingMaterialType" && holdsText(stored, L"SVBRDF"))
        return text(L"Other");
    // The fallback goes through readValue, not getValue, so a stored type of SVBRDF is returned
    // here as it is and not as Other.
    if (name == L"ProcessingMaterialClass" && !stored) {
        PropertyTree::LumfPropertyValue type = readValue(path, L"ProcessingMaterialType");
        if (type)
            return type;
    }
    // Derived from the boolean only while no clear coat is stored: true gives OrangePeel, false
    // gives Smooth, and a missing or non-boolean value falls through to the default below.
    if (name == L"ProcessingClearCoat" && !stored) {
        const PropertyTree::LumfPropertyValue orangePeel = readValue(path, L"ProcessingOrangePeel");
        if (orangePeel && std::holds_alternative<bool>(*orangePeel))
            return text(std::get<bool>(*orangePeel) ? L"OrangePeel" : L"Smooth");
    }

    if (!stored && definition->getEditable() == false && definition->getRequired() == true)
        return definition->getDefaultValue();
    return stored;
}

void LumfMetaDataMapper::setValue(const LumfPropertyDefinition* definition,
    const PropertyTree::LumfPropertyValue& value, bool overwrite)
{
    if (!definition || definition->getLumfNode()->empty() || !m_document)
        return;
    const std::wstring& propertyName = definition->getLumfProperty();
    const auto unreachable = [&] {
        return Basics::Exceptions::InternalException(
            L"Could not write property \"" + propertyName + L"\"");
    };

    lumf::LumfDocEntry* node = m_document->root;
    for (const std::string& name : *definition->getLumfNode()) {
        if (!node) {
            // There is nothing to remove below a missing node, so an empty value ends here without
            // creating the branch.
            if (!value)
                return;
            throw unreachable();
        }
        auto* child = dynamic_cast<lumf::LumfDocEntry*>(node->findChild(name));
        if (!child && value) {
            child = node->createChild(name, metaDataTypeKey, true, nullptr);
            if (!child)
                throw Basics::Exceptions::InternalException(L"Could not create child node \""
                    + Basics::utf8ToWString(name) + L"\" in \"" + Basics::utf8ToWString(node->name)
                    + L"\"");
        }
        node = child;
    }
    if (!node) {
        if (!value)
            return;
        throw unreachable();
    }

    // Without overwrite, an existing value blocks removal as well as replacement, and the node's
    // comment stays as it was. A missing property is still written.
    if (node->hasValue(propertyName) && !overwrite)
        return;
    if (value)
        node->setValue(propertyName, *value, 3, false);
    else
        node->removeValue(propertyName);
    node->comment = definition->getDescription();
}

} // namespace Libraries::Materials::MetaData
