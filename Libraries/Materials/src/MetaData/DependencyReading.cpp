// The "Dependencies" element of a definition file, read on behalf of the
// definition reader with its identifier map, enumeration record and errors.

#include <Libraries/Materials/MetaData/LumfMetaDataDefinitionsReader.h>

#include <Libraries/Materials/MetaData/LumfDependencies.h>

#include <miravel/utils/Xml.h>

#include "DefinitionAttribute.h"

namespace Libraries::Materials::MetaData {

namespace {

using detail::attribute;

std::vector<LumfMetaDataDefinitionsReader::Element*> childrenNamed(
    const LumfMetaDataDefinitionsReader::Element* element, const std::wstring& name)
{
    std::vector<LumfMetaDataDefinitionsReader::Element*> children;
    MIRAVEL::xmlGetChildElements(element, name, children);
    return children;
}

} // namespace

// A dependency that cannot be read has already had its error recorded, so it is just skipped. If
// two have the same source property, the first stays and the second is reported.
void LumfMetaDataDefinitionsReader::readDependencies(
    const Element* element, LumfMetaDataDefinitions& set)
{
    for (const Element* child : childrenNamed(element, L"Dependency")) {
        auto dependency = readDependency(child);
        if (!dependency)
            continue;
        const std::wstring& sourceId = dependency->getSourceProperty()->getId();
        if (set.getDependency(sourceId)) {
            addFormatError(L"Duplicate source property ID found: \"" + sourceId + L"\"");
            continue;
        }
        set.addDependency(sourceId, std::move(dependency));
    }
}

// Builds the dependency of one source property: first the overrides for each source value, then
// the lists that make these values interchangeable. Source and dependents are looked up in
// m_definitionsById, so the definitions they refer to must have been read before. Null means that
// the source was unusable; a bad source value only loses its own entry.
std::shared_ptr<LumfDependencyDefinition> LumfMetaDataDefinitionsReader::readDependency(
    const Element* element)
{
    const std::wstring sourceId = attribute(element, L"SourceID");
    const auto found = m_definitionsById.find(sourceId);
    // An ID that belongs to something other than a property, such as a group, also ends as null
    // and is reported as not found.
    const auto source = found == m_definitionsById.end()
        ? nullptr
        : std::dynamic_pointer_cast<LumfPropertyDefinition>(found->second);
    if (!source) {
        addFormatError(L"Dependency source property ID \"" + sourceId + L"\" not found");
        return nullptr;
    }
    const bool isBoolean = source->getDataType() == DataType::Boolean;
    if (!isBoolean && source->getDataType() != DataType::Enumeration) {
        addFormatError(L"Dependencies for data type " + std::to_wstring(source->getDataType())
            + L" not supported");
        return nullptr;
    }
    // One object, two views: the typed pointer is needed for adding source values, the base
    // pointer for the steps common to both kinds. Only the typed pointer that fits the source is
    // set.
    std::shared_ptr<LumfBoolDependency> booleanDependency;
    std::shared_ptr<LumfEnumerationDependency> enumerationDependency;
    std::shared_ptr<LumfDependencyDefinition> dependency;
    if (isBoolean)
        dependency = booleanDependency = std::make_shared<LumfBoolDependency>(source);
    else
        dependency = enumerationDependency = std::make_shared<LumfEnumerationDependency>(source);
    dependency->setApplyDefaultValues(
        readBoolAttribute(element, L"ApplyDefaultValues", false).value_or(false));

    // Collects the IDs that at least one source value changes. readSourceValueDependents() adds to
    // it, and the completion below needs the full union, so it can run only after this loop.
    std::set<std::wstring, Utf16Less> dependentIds;
    for (const Element* sourceValue : childrenNamed(element, L"SourceValue")) {
        if (isBoolean) {
            const auto value = readBoolAttribute(sourceValue, L"LumfValue", std::nullopt);
            if (!value) {
                addFormatError(L"No source value defined for dependency \"" + sourceId + L"\"");
                continue;
            }
            // Tested before the dependents are read, so that a rejected duplicate adds nothing to
            // `dependentIds`.
            if (booleanDependency->getDependentsByValue().count(*value) != 0) {
                addFormatError(
                    L"Duplicate source value found for dependency \"" + sourceId + L"\"");
                continue;
            }
            booleanDependency->addSourceValue(*value,
                readSourceValueDependents(
                    sourceValue, attribute(sourceValue, L"LumfValue"), dependentIds));
        } else {
            const std::wstring value = attribute(sourceValue, L"LumfValue");
            // Only values that the source enumeration itself knows are accepted; as in the Boolean
            // case, both tests come before the dependents are read.
            if (!isEnumerationValue(*source, value)) {
                addFormatError(L"Unknown source value \"" + value + L"\" found for dependency \""
                    + sourceId + L"\"");
                continue;
            }
            if (enumerationDependency->getDependentsByValue().count(value) != 0) {
                addFormatError(L"Duplicate source value \"" + value + L"\" found for dependency \""
                    + sourceId + L"\"");
                continue;
            }
            enumerationDependency->addSourceValue(
                value, readSourceValueDependents(sourceValue, value, dependentIds));
        }
    }

    // The default list and the completion of every value's list with the
    // file-level definitions of the items only other values change.
    auto defaultList = std::make_shared<DependentsList>();
    // at() relies on each collected ID having been found in the map when its override was read.
    for (const auto& id : dependentIds)
        defaultList->push_back(m_definitionsById.at(id));
    dependency->setDefaultDependents(defaultList);
    // Say value A overrides p and q, and value B overrides q and r. The union is p, q, r, so A's
    // list gets the file-level r appended and B's the file-level p. Each list then covers the same
    // IDs, and a change of value also says what applies to items that only another value
    // overrides.
    for (const auto& value : dependency->getSourceValues()) {
        const DependentsListPtr list = dependency->getDependents(value);
        // IDs that the value overrides itself must be left out, or the file-level definition would
        // stand beside the override.
        std::set<std::wstring, Utf16Less> present;
        for (const auto& definition : *list)
            present.insert(definition->getId());
        for (const auto& id : dependentIds) {
            if (present.count(id) == 0)
                list->push_back(m_definitionsById.at(id));
        }
    }
    return dependency;
}

// Reads the overrides of one source value, properties first, then groups. `sourceValueText` serves
// only the error messages. A faulty child is reported and skipped, and the rest of the list is
// still read.
DependentsListPtr LumfMetaDataDefinitionsReader::readSourceValueDependents(const Element* element,
    const std::wstring& sourceValueText, std::set<std::wstring, Utf16Less>& dependentIds)
{
    auto list = std::make_shared<DependentsList>();
    std::set<std::wstring, Utf16Less> propertyIds;
    for (const Element* child : childrenNamed(element, L"Property")) {
        const std::wstring id = attribute(child, L"ID");
        const auto found = m_definitionsById.find(id);
        const auto base = found == m_definitionsById.end()
            ? nullptr
            : std::dynamic_pointer_cast<LumfPropertyDefinition>(found->second);
        if (!base) {
            addFormatError(L"Dependency base property ID \"" + id + L"\" for source value \""
                + sourceValueText + L"\" not found");
            continue;
        }
        if (propertyIds.count(id) != 0) {
            addFormatError(L"Duplicate dependency property ID \"" + id
                + L"\" found for source value \"" + sourceValueText + L"\"");
            continue;
        }
        auto variant = readOverride(child, *base);
        if (!variant)
            continue;
        // Recorded only after the override was read, so a failed one does not make a later, valid
        // entry with the same ID a duplicate. Groups below can record theirs right in the test,
        // because nothing after it can reject them.
        propertyIds.insert(id);
        variant->setDependencyVariant(true);
        // The nullopt default keeps "not stated" apart from an explicit false in these four
        // settings.
        variant->setRequired(readBoolAttribute(child, L"Required", std::nullopt));
        variant->setEditable(readBoolAttribute(child, L"Editable", std::nullopt));
        variant->setGlowboxApproval(readBoolAttribute(child, L"GlowboxApproval", std::nullopt));
        variant->setVisible(readBoolAttribute(child, L"Visible", std::nullopt));
        list->push_back(std::move(variant));
    }
    std::set<std::wstring, Utf16Less> groupIds;
    for (const Element* child : childrenNamed(element, L"Group")) {
        const std::wstring id = attribute(child, L"ID");
        const auto found = m_definitionsById.find(id);
        // List items also pass the cast to a group, so they have to be excluded explicitly.
        const bool isGroup = found != m_definitionsById.end()
            && std::dynamic_pointer_cast<LumfGroupDefinition>(found->second)
            && !std::dynamic_pointer_cast<LumfListItemDefinition>(found->second);
        if (!isGroup) {
            addFormatError(L"Dependency base group ID \"" + id + L"\" for source value \""
                + sourceValueText + L"\" not found");
            continue;
        }
        if (!groupIds.insert(id).second) {
            addFormatError(L"Duplicate dependency group ID \"" + id
                + L"\" found for source value \"" + sourceValueText + L"\"");
            continue;
        }
        // The variant is a new group with just the ID and the visibility, not a copy of the
        // file-level group with its contents.
        auto variant = std::make_shared<LumfGroupDefinition>();
        variant->setId(id);
        variant->setDependencyVariant(true);
        variant->setVisible(readBoolAttribute(child, L"Visible", std::nullopt));
        list->push_back(std::move(variant));
    }
    // Runs over the accepted entries only, so IDs that were reported as errors never reach the
    // completion in readDependency().
    for (const auto& definition : *list)
        dependentIds.insert(definition->getId());
    return list;
}

// The data type comes from `base`; the element supplies only what the override changes. Null is
// returned solely for an enumeration whose default value is unknown, and the caller then drops the
// override.
LumfPropertyDefinitionPtr LumfMetaDataDefinitionsReader::readOverride(
    const Element* element, const LumfPropertyDefinition& base)
{
    // A structure is overridden as text: its default value is read as a string, and the variant is
    // a string definition.
    const LumfDataType type
        = base.getDataType() == DataType::Structure ? DataType::String : base.getDataType();
    LumfPropertyDefinitionPtr variant;
    switch (type) {
    case DataType::DateTime: {
        auto dateTime = std::make_shared<LumfDateTimeDefinition>();
        dateTime->setUseCurrentAsDefault(
            readBoolAttribute(element, L"UseCurrentAsDefault", false).value_or(false));
        variant = dateTime;
        break;
    }
    case DataType::Boolean: {
        auto boolean = std::make_shared<LumfBoolDefinition>();
        boolean->setDefaultValue(readBoolAttribute(element, L"DefaultValue", std::nullopt));
        variant = boolean;
        break;
    }
    case DataType::Integer: {
        auto integer = std::make_shared<LumfIntDefinition>();
        integer->setDefaultValue(readIntAttribute(element, L"DefaultValue", std::nullopt));
        variant = integer;
        break;
    }
    case DataType::Decimal: {
        auto decimal = std::make_shared<LumfFloatDefinition>();
        decimal->setDefaultValue(readDecimalAttribute(element, L"DefaultValue", std::nullopt));
        variant = decimal;
        break;
    }
    case DataType::Enumeration: {
        auto enumeration = std::make_shared<LumfEnumerationDefinition>();
        enumeration->setId(base.getId());
        readEnumerationValues(element, *enumeration);
        const auto defaultValue = readTextAttribute(element, L"DefaultValue");
        // The default is checked against the new definition, not against `base`, so its values
        // have to be read first. A missing default is accepted.
        if (defaultValue && !enumeration->hasLumfValue(*defaultValue)) {
            addFormatError(L"Unknown default value \"" + *defaultValue
                + L"\" found for dependency property ID \"" + base.getId() + L"\"");
            return nullptr;
        }
        enumeration->setDefaultValue(defaultValue);
        variant = enumeration;
        break;
    }
    // Strings, structures and data types without a case of their own end up here.
    default: {
        auto text = std::make_shared<LumfStringDefinition>();
        text->setDefaultValue(readTextAttribute(element, L"DefaultValue"));
        variant = text;
        break;
    }
    }
    // The variant carries the ID of its base, by which readDependency() later finds the file-level
    // definition again.
    variant->setId(base.getId());
    return variant;
}

} // namespace Libraries::Materials::MetaData
