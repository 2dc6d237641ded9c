/*
 * Implements the container for one set of metadata definitions, with its root group, dependencies
 * and dedicated properties, and the collection of such sets. Within a set, a second dependency or
 * dedicated property under the same key is an error and throws; the collection instead refuses a
 * conflicting set by returning false.
 */
#include <Libraries/Materials/MetaData/LumfMetaDataDefinitions.h>

#include <Libraries/Materials/MetaData/LumfDependencies.h>

#include <Libraries/Basics/Exceptions/Exception.h>

#include <algorithm>

namespace Libraries::Materials::MetaData {

// The root group exists from the start, so a reader can add children to it at once.
LumfMetaDataDefinitions::LumfMetaDataDefinitions()
    : m_rootGroup(std::make_shared<LumfGroupDefinition>())
{
    m_rootGroup->setId(L"Root");
}

LumfMetaDataDefinitions::~LumfMetaDataDefinitions() = default;

void LumfMetaDataDefinitions::addDependency(
    const std::wstring& sourceId, std::shared_ptr<LumfDependencyDefinition> dependency)
{
    if (m_dependencies.count(sourceId) != 0) {
        throw Basics::Exceptions::FileFormatException(
            {}, L"More than one dependencies defined for source value \"" + sourceId + L"\"");
    }
    m_dependencies.emplace(sourceId, std::move(dependency));
}

// The returned pointer is not owning: the set keeps the dependency, and null means there is none
// for this source.
LumfDependencyDefinition* LumfMetaDataDefinitions::getDependency(const std::wstring& sourceId) const
{
    const auto found = m_dependencies.find(sourceId);
    return found == m_dependencies.end() ? nullptr : found->second.get();
}

void LumfMetaDataDefinitions::addDedicatedProperty(
    const lumf::MetaDataProperty& identifier, LumfBaseDefinitionPtr definition)
{
    // A null definition is dropped silently, before the duplicate check.
    if (!definition)
        return;
    if (m_dedicatedProperties.count(identifier) != 0) {
        throw Basics::Exceptions::FileFormatException({},
            L"More than one dedicated property defined for enum "
                + lumf::metaDataPropertyName(identifier));
    }
    m_dedicatedProperties.emplace(identifier, std::move(definition));
}

LumfPropertyDefinitionPtr LumfMetaDataDefinitions::getDedicatedProperty(
    const lumf::MetaDataProperty& identifier) const
{
    const auto found = m_dedicatedProperties.find(identifier);
    if (found == m_dedicatedProperties.end())
        return nullptr;
    // Entries are stored as base definitions, so one that is not a property, such as a list, also
    // gives null here.
    return std::dynamic_pointer_cast<LumfPropertyDefinition>(found->second);
}

bool LumfMetaDataDefinitionSets::add(const LumfMetaDataDefinitionsPtr& set)
{
    // Either match is enough: sets with IDs A and B conflict if both name the same Lumf node. The
    // set added first stays.
    const bool conflicts = std::any_of(m_sets.begin(), m_sets.end(), [&set](const auto& present) {
        return present->getId() == set->getId() || present->getLumfNode() == set->getLumfNode();
    });
    if (conflicts)
        return false;
    m_sets.push_back(set);
    return true;
}

} // namespace Libraries::Materials::MetaData
