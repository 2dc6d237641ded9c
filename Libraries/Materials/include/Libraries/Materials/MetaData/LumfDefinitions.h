/*
 * Holds the tree of definitions that describes metadata: groups contain groups, lists and
 * properties, a list describes its elements through one item definition, and that item is itself a
 * group, so nesting can continue. Abstract classes carry the shared attributes, and a final class
 * per data type adds its own. A definition starts blank, is filled through setters and add
 * methods, can be merged with another through copyAttributes or applyOverrides, and is duplicated
 * through clone. Definitions refer to each other by shared pointers to mutable objects, so a
 * change to a child reached through a clone also shows in the original.
 */
#pragma once

#include <Libraries/Materials/PropertyTree/LumfPropertyValue.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Libraries::Materials::MetaData {

/// Data types of property definitions; 0 to 5 are the names the definition
/// files use, 6 is given to structures.
using LumfDataType = std::int32_t;
namespace DataType {
// Plain integers instead of an enum class, so the compiler does not report a switch that leaves
// one out. A new type needs a constant here and a class whose constructor passes it on.
inline constexpr LumfDataType String = 0;
inline constexpr LumfDataType DateTime = 1;
inline constexpr LumfDataType Boolean = 2;
inline constexpr LumfDataType Integer = 3;
inline constexpr LumfDataType Decimal = 4;
inline constexpr LumfDataType Enumeration = 5;
inline constexpr LumfDataType Structure = 6;
} // namespace DataType

using NodePath = std::vector<std::string>;
using NodePathPtr = std::shared_ptr<const NodePath>;

/// The one empty node path that definitions without a path of their own
/// share; made once, thread-safely.
const NodePathPtr& sharedEmptyNodePath();

// Declared ahead because the pointer aliases below need the names and the classes refer to each
// other in a circle: a group holds lists, a list holds an item definition, and an item definition
// is a group. A shared_ptr member is allowed while its target is still incomplete.
class LumfBaseDefinition;
class LumfPropertyDefinition;
class LumfGroupDefinition;
class LumfListDefinition;
class LumfListItemDefinition;
class LumfEnumerationValue;
using LumfBaseDefinitionPtr = std::shared_ptr<LumfBaseDefinition>;
using LumfPropertyDefinitionPtr = std::shared_ptr<LumfPropertyDefinition>;
using LumfGroupDefinitionPtr = std::shared_ptr<LumfGroupDefinition>;
using LumfListDefinitionPtr = std::shared_ptr<LumfListDefinition>;
using LumfListItemDefinitionPtr = std::shared_ptr<LumfListItemDefinition>;
using LumfEnumerationValuePtr = std::shared_ptr<LumfEnumerationValue>;

// Definitions say which metadata a material may carry. Optional attributes
// carry a set flag (std::optional): merges test the flag, never the value.
// After loading nothing changes them; the tree and its adapter work on
// clones, which are shallow (children, values, the node path and the linked
// property are shared; only the lists holding them are new). Read-only
// definitions may be read from any thread.

/// Root of every definition.
class LumfBaseDefinition {
public:
    // Virtual because definitions of different classes are held and destroyed through base
    // pointers.
    virtual ~LumfBaseDefinition();
    /// Empty when the file gave none; never the id.
    virtual const std::wstring& getDisplayName() const { return m_displayName; }
    // Returns a base pointer, so a caller that needs the concrete class has to cast back. A class
    // derived from a concrete definition must override this again: without its own override, a
    // LumfListItemDefinition would be cloned by the group's version and come back without its
    // default property.
    virtual LumfBaseDefinitionPtr clone() const = 0;
    /// Fills in from `other` what is not set here; each level only when
    /// `other` is of that level's class.
    virtual void copyAttributes(const LumfBaseDefinition& other);
    /// Takes from `other` what is set there, level by level as above.
    virtual void applyOverrides(const LumfBaseDefinition& other);

    const std::wstring& getId() const noexcept { return m_id; }
    void setId(const std::wstring& id) { m_id = id; }
    void setDisplayName(const std::wstring& name) { m_displayName = name; }
    // Three states: unset, true and false. Testing the optional itself asks only whether it is
    // set, so one that holds false still passes `if (getVisible())`; dereference it or use
    // value_or to get the answer. The same holds for the other optional<bool> attributes below.
    const std::optional<bool>& getVisible() const noexcept { return m_visible; }
    void setVisible(const std::optional<bool>& visible) { m_visible = visible; }
    // A plain flag without an unset state. The copy constructor carries it over, so a copy of a
    // variant counts as a variant too until the flag is cleared.
    bool isDependencyVariant() const noexcept { return m_dependencyVariant; }
    void setDependencyVariant(bool variant) { m_dependencyVariant = variant; }

protected:
    LumfBaseDefinition() = default;
    // Protected so that a definition cannot be copied through its base, which would slice off the
    // derived attributes; clone is the way to copy one whose class is unknown.
    LumfBaseDefinition(const LumfBaseDefinition&) = default;
    // Deleting this also removes the implicit assignment of the derived classes. An existing
    // definition is therefore changed through its setters or a merge, never overwritten as a
    // whole, and pointers to it keep seeing the same object.
    LumfBaseDefinition& operator=(const LumfBaseDefinition&) = delete;

private:
    std::wstring m_id;
    std::wstring m_displayName;
    std::optional<bool> m_visible;
    bool m_dependencyVariant = false;
};

/// A typed property: where its value is stored and how it is edited.
class LumfPropertyDefinition : public LumfBaseDefinition {
public:
    // Overrides at each level are meant to chain to the level above, since the private fields
    // there are out of reach here. Classes without an override of their own, such as
    // LumfDateTimeDefinition and LumfStructureDefinition, run this level's version when merged.
    void copyAttributes(const LumfBaseDefinition& other) override;
    void applyOverrides(const LumfBaseDefinition& other) override;
    /// Empty when there is no default.
    virtual PropertyTree::LumfPropertyValue getDefaultValue() const = 0;

    const std::wstring& getDescription() const noexcept { return m_description; }
    void setDescription(const std::wstring& description) { m_description = description; }
    const NodePathPtr& getLumfNode() const noexcept { return m_lumfNode; }
    /// Stores a new shared list holding a copy of `path`.
    void setLumfNode(const NodePath& path);
    const std::wstring& getLumfProperty() const noexcept { return m_lumfProperty; }
    void setLumfProperty(const std::wstring& name) { m_lumfProperty = name; }
    /// The value name as UTF-8, as the material handler reads it.
    std::string getLumfPropertyUtf8() const;
    // There is no setter: the constructor of the concrete class fixes the type, and each constant
    // belongs to one final class. Code may therefore choose the class to cast to from this value,
    // for example Integer for LumfIntDefinition.
    LumfDataType getDataType() const noexcept { return m_dataType; }
    const std::optional<bool>& getRequired() const noexcept { return m_required; }
    void setRequired(const std::optional<bool>& value) { m_required = value; }
    const std::optional<bool>& getEditable() const noexcept { return m_editable; }
    void setEditable(const std::optional<bool>& value) { m_editable = value; }
    /// Set (to false) in a new definition.
    const std::optional<bool>& getGlowboxApproval() const noexcept { return m_glowboxApproval; }
    void setGlowboxApproval(const std::optional<bool>& value) { m_glowboxApproval = value; }
    bool isSearchable() const noexcept { return m_searchable; }
    void setSearchable(bool searchable) { m_searchable = searchable; }
    // Null when no property is linked. Copying a definition copies this pointer, so after cloning
    // two linked definitions each clone still points to the original partner and must be linked
    // anew if the clones are to refer to each other.
    const LumfPropertyDefinitionPtr& getLinkedProperty() const noexcept { return m_linkedProperty; }
    void setLinkedProperty(LumfPropertyDefinitionPtr linked)
    {
        m_linkedProperty = std::move(linked);
    }

protected:
    explicit LumfPropertyDefinition(LumfDataType dataType)
        : m_dataType(dataType)
    {
    }
    LumfPropertyDefinition(const LumfPropertyDefinition&) = default;

private:
    std::wstring m_description;
    // Starts at the shared empty path and not at null, so a new definition's path can be read
    // without a null check. The list is const, so giving a clone another path replaces the clone's
    // pointer and leaves the original's path as it was.
    NodePathPtr m_lumfNode = sharedEmptyNodePath();
    std::wstring m_lumfProperty;
    LumfDataType m_dataType;
    std::optional<bool> m_required;
    std::optional<bool> m_editable;
    // Starts with a value, unlike the two flags above, so a test for "is set" succeeds on a new
    // definition. Only assigning an empty optional makes it unset.
    std::optional<bool> m_glowboxApproval = false;
    bool m_searchable = false;
    // This pointer owns its target: two definitions that link to each other keep each other alive
    // until one link is reset.
    LumfPropertyDefinitionPtr m_linkedProperty;
};

class LumfStringDefinition final : public LumfPropertyDefinition {
public:
    LumfStringDefinition()
        : LumfPropertyDefinition(DataType::String)
    {
    }
    LumfStringDefinition(const LumfStringDefinition&) = default;
    LumfBaseDefinitionPtr clone() const override;
    void copyAttributes(const LumfBaseDefinition& other) override;
    void applyOverrides(const LumfBaseDefinition& other) override;
    PropertyTree::LumfPropertyValue getDefaultValue() const override;

    // An empty text that was set is still a default; only an empty optional means there is none.
    const std::optional<std::wstring>& getDefault() const noexcept { return m_defaultValue; }
    void setDefaultValue(const std::optional<std::wstring>& value) { m_defaultValue = value; }
    // Unset means no limit was given, which differs from a limit of 0. The setters store minimum
    // and maximum independently and do not compare them, so a minimum above the maximum is stored
    // as given.
    const std::optional<std::int32_t>& getMinLength() const noexcept { return m_minLength; }
    void setMinLength(const std::optional<std::int32_t>& value) { m_minLength = value; }
    const std::optional<std::int32_t>& getMaxLength() const noexcept { return m_maxLength; }
    void setMaxLength(const std::optional<std::int32_t>& value) { m_maxLength = value; }

private:
    std::optional<std::wstring> m_defaultValue;
    std::optional<std::int32_t> m_minLength;
    std::optional<std::int32_t> m_maxLength;
};

class LumfDateTimeDefinition final : public LumfPropertyDefinition {
public:
    LumfDateTimeDefinition()
        : LumfPropertyDefinition(DataType::DateTime)
    {
    }
    LumfDateTimeDefinition(const LumfDateTimeDefinition&) = default;
    LumfBaseDefinitionPtr clone() const override;
    /// Always empty, also with useCurrentAsDefault.
    PropertyTree::LumfPropertyValue getDefaultValue() const override { return {}; }

    // getDefaultValue stays empty even when this is true, so code that creates a value has to test
    // this flag and supply the current time itself.
    bool getUseCurrentAsDefault() const noexcept { return m_useCurrentAsDefault; }
    void setUseCurrentAsDefault(bool value) { m_useCurrentAsDefault = value; }

private:
    bool m_useCurrentAsDefault = false;
};

class LumfBoolDefinition final : public LumfPropertyDefinition {
public:
    LumfBoolDefinition()
        : LumfPropertyDefinition(DataType::Boolean)
    {
    }
    LumfBoolDefinition(const LumfBoolDefinition&) = default;
    LumfBaseDefinitionPtr clone() const override;
    void copyAttributes(const LumfBaseDefinition& other) override;
    void applyOverrides(const LumfBaseDefinition& other) override;
    PropertyTree::LumfPropertyValue getDefaultValue() const override;

    // A default of false and no default are different: both read as "not true", but only the first
    // has_value().
    const std::optional<bool>& getDefault() const noexcept { return m_defaultValue; }
    void setDefaultValue(const std::optional<bool>& value) { m_defaultValue = value; }
    const std::wstring& getFalseText() const noexcept { return m_falseText; }
    void setFalseText(const std::wstring& text) { m_falseText = text; }
    const std::wstring& getTrueText() const noexcept { return m_trueText; }
    void setTrueText(const std::wstring& text) { m_trueText = text; }

private:
    std::optional<bool> m_defaultValue;
    std::wstring m_falseText;
    std::wstring m_trueText;
};

class LumfIntDefinition final : public LumfPropertyDefinition {
public:
    LumfIntDefinition()
        : LumfPropertyDefinition(DataType::Integer)
    {
    }
    LumfIntDefinition(const LumfIntDefinition&) = default;
    LumfBaseDefinitionPtr clone() const override;
    void copyAttributes(const LumfBaseDefinition& other) override;
    void applyOverrides(const LumfBaseDefinition& other) override;
    PropertyTree::LumfPropertyValue getDefaultValue() const override;

    // Minimum, maximum and default are independent of each other. The setters accept them in any
    // order and neither compare nor clamp: with a range of 1 to 10, setDefaultValue(20) stores 20.
    const std::optional<std::int32_t>& getMinValue() const noexcept { return m_minValue; }
    void setMinValue(const std::optional<std::int32_t>& value) { m_minValue = value; }
    const std::optional<std::int32_t>& getMaxValue() const noexcept { return m_maxValue; }
    void setMaxValue(const std::optional<std::int32_t>& value) { m_maxValue = value; }
    const std::optional<std::int32_t>& getDefault() const noexcept { return m_defaultValue; }
    void setDefaultValue(const std::optional<std::int32_t>& value) { m_defaultValue = value; }
    std::int32_t getStepSize() const noexcept { return m_stepSize; }
    void setStepSize(std::int32_t step) { m_stepSize = step; }

private:
    std::optional<std::int32_t> m_minValue;
    std::optional<std::int32_t> m_maxValue;
    std::optional<std::int32_t> m_defaultValue;
    // Has no set flag, so an explicit step of 1 looks the same as a definition that was given
    // none.
    std::int32_t m_stepSize = 1;
};

class LumfFloatDefinition final : public LumfPropertyDefinition {
public:
    LumfFloatDefinition()
        : LumfPropertyDefinition(DataType::Decimal)
    {
    }
    LumfFloatDefinition(const LumfFloatDefinition&) = default;
    LumfBaseDefinitionPtr clone() const override;
    void copyAttributes(const LumfBaseDefinition& other) override;
    void applyOverrides(const LumfBaseDefinition& other) override;
    PropertyTree::LumfPropertyValue getDefaultValue() const override;

    const std::optional<float>& getMinValue() const noexcept { return m_minValue; }
    void setMinValue(const std::optional<float>& value) { m_minValue = value; }
    const std::optional<float>& getMaxValue() const noexcept { return m_maxValue; }
    void setMaxValue(const std::optional<float>& value) { m_maxValue = value; }
    const std::optional<float>& getDefault() const noexcept { return m_defaultValue; }
    void setDefaultValue(const std::optional<float>& value) { m_defaultValue = value; }
    std::int32_t getDecimals() const noexcept { return m_decimals; }
    void setDecimals(std::int32_t decimals) { m_decimals = decimals; }
    float getStepSize() const noexcept { return m_stepSize; }
    void setStepSize(float step) { m_stepSize = step; }

private:
    std::optional<float> m_minValue;
    std::optional<float> m_maxValue;
    std::optional<float> m_defaultValue;
    // Like the step size, this has no unset state: 2 may be the initial value or one that was set
    // explicitly.
    std::int32_t m_decimals = 2;
    float m_stepSize = 1.0f;
};

/// One allowed value: the text shown and the text stored (its identity).
class LumfEnumerationValue {
public:
    LumfEnumerationValue() = default;
    LumfEnumerationValue(std::wstring displayName, std::wstring lumfValue)
        : m_displayName(std::move(displayName))
        , m_lumfValue(std::move(lumfValue))
    {
    }
    virtual ~LumfEnumerationValue();
    virtual const std::wstring& getDisplayName() const { return m_displayName; }
    // Fixed at construction, with no setter, because the value objects are shared between an
    // enumeration definition and its clones.
    const std::wstring& getLumfValue() const noexcept { return m_lumfValue; }

private:
    std::wstring m_displayName;
    std::wstring m_lumfValue;
};

class LumfEnumerationDefinition final : public LumfPropertyDefinition {
public:
    using Values = std::vector<LumfEnumerationValuePtr>;

    LumfEnumerationDefinition()
        : LumfPropertyDefinition(DataType::Enumeration)
    {
    }
    LumfEnumerationDefinition(const LumfEnumerationDefinition&) = default;
    LumfBaseDefinitionPtr clone() const override;
    void copyAttributes(const LumfBaseDefinition& other) override;
    void applyOverrides(const LumfBaseDefinition& other) override;
    PropertyTree::LumfPropertyValue getDefaultValue() const override;

    /// The lumfValue of the default value.
    const std::optional<std::wstring>& getDefault() const noexcept { return m_defaultValue; }
    // Stored as text and not as a pointer into the values, so it can be set before the values are
    // added. It is not checked against them here; hasLumfValue can answer that once the list is
    // complete.
    void setDefaultValue(const std::optional<std::wstring>& value) { m_defaultValue = value; }
    const Values& getValues() const noexcept { return m_values; }
    // Copies the list but not the values in it, so both lists then hold the same value objects.
    // Adding to one list afterwards leaves the other unchanged.
    void setValues(const Values& values) { m_values = values; }
    // Appends without looking for a null pointer or an equal lumfValue already in the list; the
    // caller answers for both.
    void addValue(LumfEnumerationValuePtr value) { m_values.push_back(std::move(value)); }
    bool hasLumfValue(const std::wstring& lumfValue) const;

private:
    std::optional<std::wstring> m_defaultValue;
    Values m_values;
};

class LumfStructureDefinition final : public LumfPropertyDefinition {
public:
    LumfStructureDefinition()
        : LumfPropertyDefinition(DataType::Structure)
    {
    }
    LumfStructureDefinition(const LumfStructureDefinition&) = default;
    LumfBaseDefinitionPtr clone() const override;
    /// Always empty.
    PropertyTree::LumfPropertyValue getDefaultValue() const override { return {}; }

    const std::optional<std::wstring>& getUnitId() const noexcept { return m_unitId; }
    void setUnitId(const std::optional<std::wstring>& id) { m_unitId = id; }
    // Members are full property definitions with their own type, path and limits. They are shared
    // with clones of the structure, so a clone's member must itself be cloned before it is
    // changed.
    const std::vector<LumfPropertyDefinitionPtr>& getMembers() const noexcept { return m_members; }
    void addMember(LumfPropertyDefinitionPtr member) { m_members.push_back(std::move(member)); }

private:
    std::optional<std::wstring> m_unitId;
    std::vector<LumfPropertyDefinitionPtr> m_members;
};

/// A group of groups, lists and properties, in file order per kind.
class LumfGroupDefinition : public LumfBaseDefinition {
public:
    LumfGroupDefinition() = default;
    LumfGroupDefinition(const LumfGroupDefinition&) = default;
    LumfBaseDefinitionPtr clone() const override;

    // Each kind has its own list, so the order between a group and a property that stood side by
    // side is not kept. Example: a group with two properties is cloned and addProperty is called
    // on the clone; the clone then has three and the original two, but setVisible on one of the
    // first two shows in both.
    const std::vector<LumfGroupDefinitionPtr>& getGroups() const noexcept { return m_groups; }
    void addGroup(LumfGroupDefinitionPtr group) { m_groups.push_back(std::move(group)); }
    const std::vector<LumfListDefinitionPtr>& getLists() const noexcept { return m_lists; }
    void addList(LumfListDefinitionPtr list) { m_lists.push_back(std::move(list)); }
    const std::vector<LumfPropertyDefinitionPtr>& getProperties() const noexcept
    {
        return m_properties;
    }
    void addProperty(LumfPropertyDefinitionPtr property)
    {
        m_properties.push_back(std::move(property));
    }
    /// Drops every definition of `remove`, keeping the others in order.
    void removeProperties(const std::set<LumfPropertyDefinitionPtr>& remove);
    const NodePathPtr& getLumfNode() const noexcept { return m_lumfNode; }
    void setLumfNode(const NodePath& path);

private:
    std::vector<LumfGroupDefinitionPtr> m_groups;
    std::vector<LumfListDefinitionPtr> m_lists;
    // Definitions are told apart by pointer and not by id: the set passed to removeProperties
    // orders its entries by address, so a clone of a listed property does not match the original.
    std::vector<LumfPropertyDefinitionPtr> m_properties;
    NodePathPtr m_lumfNode = sharedEmptyNodePath();
};

/// One element of a list; its properties have paths relative to the
/// element's node.
class LumfListItemDefinition final : public LumfGroupDefinition {
public:
    LumfListItemDefinition() = default;
    LumfListItemDefinition(const LumfListItemDefinition&) = default;
    LumfBaseDefinitionPtr clone() const override;

    const LumfPropertyDefinitionPtr& getDefaultProperty() const noexcept
    {
        // Null until set. It is kept apart from the property list: setting it does not add the
        // property to the group, and adding a property does not make it the default.
        return m_defaultProperty;
    }
    void setDefaultProperty(LumfPropertyDefinitionPtr property)
    {
        m_defaultProperty = std::move(property);
    }

private:
    LumfPropertyDefinitionPtr m_defaultProperty;
};

/// A node whose child nodes are elements of equal structure.
class LumfListDefinition final : public LumfBaseDefinition {
public:
    LumfListDefinition() = default;
    LumfListDefinition(const LumfListDefinition&) = default;
    LumfBaseDefinitionPtr clone() const override;

    const NodePathPtr& getLumfNode() const noexcept { return m_lumfNode; }
    void setLumfNode(const NodePath& path);
    // Null until setItemDefinition is called, so check it before descending. One item definition
    // describes every element, however many child nodes a material has, and is shared with clones
    // of the list.
    const LumfListItemDefinitionPtr& getItemDefinition() const noexcept { return m_itemDefinition; }
    void setItemDefinition(LumfListItemDefinitionPtr item) { m_itemDefinition = std::move(item); }

private:
    NodePathPtr m_lumfNode = sharedEmptyNodePath();
    LumfListItemDefinitionPtr m_itemDefinition;
};

} // namespace Libraries::Materials::MetaData
