/*
 * Maps the value of a source property to the list of definitions that depend on it. The keyed
 * template does the storing and lookup for both bool and text keys, and the two concrete classes
 * add cloning and an addSourceValue that rejects duplicates by throwing. A lookup tries the entry
 * for the value first, then the default list, and finally gives an empty list.
 */
#include <Libraries/Materials/MetaData/LumfDependencies.h>

#include <Libraries/Basics/Exceptions/Exception.h>

#include <algorithm>

namespace Libraries::Materials::MetaData {

LumfDependencyDefinition::~LumfDependencyDefinition() = default;

// Returns the keys in the order of the map, each wrapped as a property value; the default list has
// no key and so does not show up.
template <typename Key, typename Less>
std::vector<lumf::LumfPropertyValue> LumfKeyedDependency<Key, Less>::getSourceValues() const
{
    std::vector<lumf::LumfPropertyValue> values;
    for (const auto& entry : m_dependentsByValue)
        values.emplace_back(entry.first);
    return values;
}

template <typename Key, typename Less>
DependentsListPtr LumfKeyedDependency<Key, Less>::getDependents(
    const PropertyTree::LumfPropertyValue& value) const
{
    // An unset value, or one holding another type than Key, skips the search and goes to the
    // default. For a bool dependency the text "true" is therefore no match for the key true.
    if (value && std::holds_alternative<Key>(*value)) {
        const auto found = m_dependentsByValue.find(std::get<Key>(*value));
        if (found != m_dependentsByValue.end())
            return found->second;
    }
    if (m_defaultDependents)
        return m_defaultDependents;
    // A new list is made for each such call, so additions to it do not reach this dependency.
    return std::make_shared<DependentsList>();
}

template <typename Key, typename Less>
bool LumfKeyedDependency<Key, Less>::setDependents(
    const lumf::LumfPropertyValue& value, DependentsListPtr list)
{
    // A value of the wrong type is refused before the map is touched, because std::get would throw
    // on it.
    if (!std::holds_alternative<Key>(value))
        return false;
    // Replaces a list already stored for the key, unlike insert, which keeps the first one.
    m_dependentsByValue[std::get<Key>(value)] = std::move(list);
    return true;
}

template <typename Key, typename Less>
bool LumfKeyedDependency<Key, Less>::hasDependent(const std::wstring& id) const
{
    return std::any_of(
        m_dependentsByValue.begin(), m_dependentsByValue.end(), [&id](const auto& entry) {
            // A key may be stored with a null list, so the pointer is tested before its entries
            // are searched.
            return entry.second
                && std::any_of(entry.second->begin(), entry.second->end(),
                    [&id](const LumfBaseDefinitionPtr& definition) {
                        return definition->getId() == id;
                    });
        });
}

template <typename Key, typename Less> void LumfKeyedDependency<Key, Less>::clear()
{
    m_dependentsByValue.clear();
    m_defaultDependents.reset();
}

template <typename Key, typename Less>
bool LumfKeyedDependency<Key, Less>::insert(const Key& key, DependentsListPtr list)
{
    // emplace leaves an existing entry unchanged and reports false, which addSourceValue turns
    // into an exception.
    return m_dependentsByValue.emplace(key, std::move(list)).second;
}

// The template members are defined in this source file, so other units can link just against the
// key types instantiated here. A new key type needs its own line.
template class LumfKeyedDependency<bool>;
template class LumfKeyedDependency<std::wstring, Utf16Less>;

LumfDependencyDefinitionPtr LumfBoolDependency::clone() const
{
    return std::make_shared<LumfBoolDependency>(*this);
}

// The source property has to be set before a duplicate occurs, as its ID goes into the message.
// With bool keys at most two calls can succeed.
void LumfBoolDependency::addSourceValue(bool value, DependentsListPtr list)
{
    if (!insert(value, std::move(list))) {
        throw Basics::Exceptions::FileFormatException({},
            L"Duplicate source value found in dependency \"" + getSourceProperty()->getId()
                + L"\"");
    }
}

LumfDependencyDefinitionPtr LumfEnumerationDependency::clone() const
{
    return std::make_shared<LumfEnumerationDependency>(*this);
}

void LumfEnumerationDependency::addSourceValue(const std::wstring& value, DependentsListPtr list)
{
    if (!insert(value, std::move(list))) {
        throw Basics::Exceptions::FileFormatException({},
            L"Duplicate source value \"" + value + L"\" found in dependency \""
                + getSourceProperty()->getId() + L"\"");
    }
}

} // namespace Libraries::Materials::MetaData
