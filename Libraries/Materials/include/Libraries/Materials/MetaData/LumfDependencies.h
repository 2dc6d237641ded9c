#pragma once

#include <Libraries/Materials/MetaData/LumfDefinitions.h>
#include <Libraries/Materials/MetaData/Utf16Order.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Libraries::Materials::MetaData {

/// The items one source value affects: partial definitions (variants) for
/// what that value changes, file-level definitions for the rest.
using DependentsList = std::vector<LumfBaseDefinitionPtr>;
using DependentsListPtr = std::shared_ptr<DependentsList>;

class LumfDependencyDefinition;
using LumfDependencyDefinitionPtr = std::shared_ptr<LumfDependencyDefinition>;

/// How groups and properties change with the value of one Boolean or
/// Enumeration property (the source). Built while a definition file is read,
/// unchanged afterwards; the lists are shared by clones.
class LumfDependencyDefinition {
public:
    virtual ~LumfDependencyDefinition();
    /// The values with an entry, in ascending order.
    virtual std::vector<lumf::LumfPropertyValue> getSourceValues() const = 0;
    /// The entry of `value` when it holds the dependency's alternative and
    /// has one (the stored list itself); else the default list when set;
    /// else a new empty list.
    virtual DependentsListPtr getDependents(const PropertyTree::LumfPropertyValue& value) const = 0;
    /// False, storing nothing, for a value of another alternative.
    virtual bool setDependents(const lumf::LumfPropertyValue& value, DependentsListPtr list) = 0;
    virtual void setDefaultDependents(DependentsListPtr list) = 0;
    /// Some value's list (not the default list) holds a definition with
    /// exactly this id.
    virtual bool hasDependent(const std::wstring& id) const = 0;
    virtual void clear() = 0;
    virtual LumfDependencyDefinitionPtr clone() const = 0;

    const LumfPropertyDefinitionPtr& getSourceProperty() const noexcept { return m_sourceProperty; }
    bool getApplyDefaultValues() const noexcept { return m_applyDefaultValues; }
    void setApplyDefaultValues(bool apply) { m_applyDefaultValues = apply; }

protected:
    explicit LumfDependencyDefinition(LumfPropertyDefinitionPtr sourceProperty)
        : m_sourceProperty(std::move(sourceProperty))
    {
    }
    LumfDependencyDefinition(const LumfDependencyDefinition&) = default;

private:
    LumfPropertyDefinitionPtr m_sourceProperty;
    bool m_applyDefaultValues = false;
};

/// The part both kinds share, over the key type of their source values.
template <typename Key, typename Less = std::less<Key>>
class LumfKeyedDependency : public LumfDependencyDefinition {
public:
    std::vector<lumf::LumfPropertyValue> getSourceValues() const override;
    DependentsListPtr getDependents(const PropertyTree::LumfPropertyValue& value) const override;
    bool setDependents(const lumf::LumfPropertyValue& value, DependentsListPtr list) override;
    void setDefaultDependents(DependentsListPtr list) override
    {
        m_defaultDependents = std::move(list);
    }
    bool hasDependent(const std::wstring& id) const override;
    void clear() override;

    const std::map<Key, DependentsListPtr, Less>& getDependentsByValue() const noexcept
    {
        return m_dependentsByValue;
    }
    const DependentsListPtr& getDefaultDependents() const noexcept { return m_defaultDependents; }

protected:
    using LumfDependencyDefinition::LumfDependencyDefinition;
    LumfKeyedDependency(const LumfKeyedDependency&) = default;
    /// Stores `list` under `key`; false, storing nothing, when it has one.
    bool insert(const Key& key, DependentsListPtr list);

private:
    std::map<Key, DependentsListPtr, Less> m_dependentsByValue;
    DependentsListPtr m_defaultDependents;
};

/// A dependency on a Boolean source (false before true).
class LumfBoolDependency final : public LumfKeyedDependency<bool> {
public:
    explicit LumfBoolDependency(LumfPropertyDefinitionPtr sourceProperty)
        : LumfKeyedDependency<bool>(std::move(sourceProperty))
    {
    }
    LumfBoolDependency(const LumfBoolDependency&) = default;
    LumfDependencyDefinitionPtr clone() const override;
    /// Throws FileFormatException (empty path) "Duplicate source value found
    /// in dependency "<source id>"" when the value has an entry.
    void addSourceValue(bool value, DependentsListPtr list);
};

/// A dependency on an Enumeration source, keyed by lumfValue texts.
class LumfEnumerationDependency final : public LumfKeyedDependency<std::wstring, Utf16Less> {
public:
    explicit LumfEnumerationDependency(LumfPropertyDefinitionPtr sourceProperty)
        : LumfKeyedDependency<std::wstring, Utf16Less>(std::move(sourceProperty))
    {
    }
    LumfEnumerationDependency(const LumfEnumerationDependency&) = default;
    LumfDependencyDefinitionPtr clone() const override;
    /// Throws FileFormatException (empty path) "Duplicate source value
    /// "<value>" found in dependency "<source id>"" when it has an entry.
    void addSourceValue(const std::wstring& value, DependentsListPtr list);
};

extern template class LumfKeyedDependency<bool>;
extern template class LumfKeyedDependency<std::wstring, Utf16Less>;

} // namespace Libraries::Materials::MetaData
