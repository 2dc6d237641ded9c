/*
 * Holds the behaviour of the metadata definition classes: cloning, merging one definition into
 * another and handing out typed default values. Merging comes in two directions. copyAttributes
 * fills gaps and leaves what is already set, while applyOverrides lets the values set in the other
 * definition win. Both call their parent level first and then cast the other definition to their
 * own type, so two definitions of different types exchange just the levels they have in common.
 * The small templates at the top carry the rule for a single field.
 */
#include <Libraries/Materials/MetaData/LumfDefinitions.h>

#include <lumf/node/StoredString.h>

#include <algorithm>

namespace Libraries::Materials::MetaData {

namespace {

// An optional that holds false or 0 counts as set and is kept. With mine = false and theirs = true
// the result stays false; with mine unset it becomes true.
template <typename T> void fillIfUnset(std::optional<T>& mine, const std::optional<T>& theirs)
{
    if (!mine)
        mine = theirs;
}

// The reverse of fillIfUnset: an unset value in theirs means no opinion and leaves mine alone, so
// an override cannot reset a field to unset.
template <typename T> void takeIfSet(std::optional<T>& mine, const std::optional<T>& theirs)
{
    if (theirs)
        mine = theirs;
}

// Plain strings have no unset state, so empty plays that part here; a text left empty on purpose
// is filled as well.
void fillIfEmpty(std::wstring& mine, const std::wstring& theirs)
{
    if (mine.empty())
        mine = theirs;
}

// Definition is deduced from the static type of the argument. Each clone() therefore has to pass
// its own *this; calling this through a base reference would not copy the derived part.
template <typename Definition> LumfBaseDefinitionPtr cloneOf(const Definition& definition)
{
    return std::make_shared<Definition>(definition);
}

} // namespace

// Gives callers a path pointer that is not null but leads to an empty path. The static is built
// once on first use, and since it lives until the program ends, the returned reference stays
// valid.
const NodePathPtr& sharedEmptyNodePath()
{
    static const NodePathPtr empty = std::make_shared<const NodePath>();
    return empty;
}

// --- base and property levels ----------------------------------------------

LumfBaseDefinition::~LumfBaseDefinition() = default;

// The ID is left out on purpose of the merge: the receiving definition keeps its own identity and
// takes over just a missing display name and visibility.
void LumfBaseDefinition::copyAttributes(const LumfBaseDefinition& other)
{
    fillIfEmpty(m_displayName, other.m_displayName);
    fillIfUnset(m_visible, other.m_visible);
}

// The display name is not overridden, unlike in copyAttributes, where an empty one is filled.
void LumfBaseDefinition::applyOverrides(const LumfBaseDefinition& other)
{
    takeIfSet(m_visible, other.m_visible);
}

void LumfPropertyDefinition::copyAttributes(const LumfBaseDefinition& other)
{
    LumfBaseDefinition::copyAttributes(other);
    // The cast gives null when the other definition is, for example, a group; the base attributes
    // copied above then remain the whole result.
    const auto* property = dynamic_cast<const LumfPropertyDefinition*>(&other);
    if (!property)
        return;
    fillIfEmpty(m_description, property->m_description);
    fillIfUnset(m_required, property->m_required);
    fillIfUnset(m_editable, property->m_editable);
    fillIfUnset(m_glowboxApproval, property->m_glowboxApproval);
}

// Required, editable and approval can be overridden; the description is filled by copyAttributes
// but not replaced here.
void LumfPropertyDefinition::applyOverrides(const LumfBaseDefinition& other)
{
    LumfBaseDefinition::applyOverrides(other);
    const auto* property = dynamic_cast<const LumfPropertyDefinition*>(&other);
    if (!property)
        return;
    takeIfSet(m_required, property->m_required);
    takeIfSet(m_editable, property->m_editable);
    takeIfSet(m_glowboxApproval, property->m_glowboxApproval);
}

// Allocates a new path instead of changing the present one, which is const and may be shared, so
// other holders of the old pointer keep seeing the old path.
void LumfPropertyDefinition::setLumfNode(const NodePath& path)
{
    m_lumfNode = std::make_shared<const NodePath>(path);
}

std::string LumfPropertyDefinition::getLumfPropertyUtf8() const
{
    return lumf::toUtf8(m_lumfProperty);
}

// --- typed levels -------------------------------------------------------------

LumfBaseDefinitionPtr LumfStringDefinition::clone() const
{
    return cloneOf(*this);
}

// Default and length limits are filled one by one, so the result can mix both sources: an own
// minimum of 3 stays while a missing maximum comes from the other definition.
void LumfStringDefinition::copyAttributes(const LumfBaseDefinition& other)
{
    LumfPropertyDefinition::copyAttributes(other);
    if (const auto* typed = dynamic_cast<const LumfStringDefinition*>(&other)) {
        fillIfUnset(m_defaultValue, typed->m_defaultValue);
        fillIfUnset(m_minLength, typed->m_minLength);
        fillIfUnset(m_maxLength, typed->m_maxLength);
    }
}

// Takes over a default value but not the length limits, which stay as this definition has them.
void LumfStringDefinition::applyOverrides(const LumfBaseDefinition& other)
{
    LumfPropertyDefinition::applyOverrides(other);
    if (const auto* typed = dynamic_cast<const LumfStringDefinition*>(&other))
        takeIfSet(m_defaultValue, typed->m_defaultValue);
}

// An empty result means that no default is defined. A default that is an empty string still yields
// a value, so callers can tell the two apart.
PropertyTree::LumfPropertyValue LumfStringDefinition::getDefaultValue() const
{
    if (!m_defaultValue)
        return {};
    return lumf::LumfPropertyValue(*m_defaultValue);
}

LumfBaseDefinitionPtr LumfDateTimeDefinition::clone() const
{
    return cloneOf(*this);
}

LumfBaseDefinitionPtr LumfBoolDefinition::clone() const
{
    return cloneOf(*this);
}

void LumfBoolDefinition::copyAttributes(const LumfBaseDefinition& other)
{
    LumfPropertyDefinition::copyAttributes(other);
    if (const auto* typed = dynamic_cast<const LumfBoolDefinition*>(&other)) {
        fillIfUnset(m_defaultValue, typed->m_defaultValue);
        fillIfEmpty(m_falseText, typed->m_falseText);
        fillIfEmpty(m_trueText, typed->m_trueText);
    }
}

// The texts for true and false are not touched by an override; just the default value is.
void LumfBoolDefinition::applyOverrides(const LumfBaseDefinition& other)
{
    LumfPropertyDefinition::applyOverrides(other);
    if (const auto* typed = dynamic_cast<const LumfBoolDefinition*>(&other))
        takeIfSet(m_defaultValue, typed->m_defaultValue);
}

// Tests the optional and not the bool inside it, so a default of false is returned as a value and
// not as missing.
PropertyTree::LumfPropertyValue LumfBoolDefinition::getDefaultValue() const
{
    if (!m_defaultValue)
        return {};
    return lumf::LumfPropertyValue(*m_defaultValue);
}

LumfBaseDefinitionPtr LumfIntDefinition::clone() const
{
    return cloneOf(*this);
}

void LumfIntDefinition::copyAttributes(const LumfBaseDefinition& other)
{
    LumfPropertyDefinition::copyAttributes(other);
    if (const auto* typed = dynamic_cast<const LumfIntDefinition*>(&other)) {
        fillIfUnset(m_minValue, typed->m_minValue);
        fillIfUnset(m_maxValue, typed->m_maxValue);
        fillIfUnset(m_defaultValue, typed->m_defaultValue);
    }
}

// The minimum and maximum stay as they are, and the new default is not checked against them here.
void LumfIntDefinition::applyOverrides(const LumfBaseDefinition& other)
{
    LumfPropertyDefinition::applyOverrides(other);
    if (const auto* typed = dynamic_cast<const LumfIntDefinition*>(&other))
        takeIfSet(m_defaultValue, typed->m_defaultValue);
}

// A default of 0 is a value; the empty result is kept for a default that was not set.
PropertyTree::LumfPropertyValue LumfIntDefinition::getDefaultValue() const
{
    if (!m_defaultValue)
        return {};
    return lumf::LumfPropertyValue(*m_defaultValue);
}

LumfBaseDefinitionPtr LumfFloatDefinition::clone() const
{
    return cloneOf(*this);
}

void LumfFloatDefinition::copyAttributes(const LumfBaseDefinition& other)
{
    LumfPropertyDefinition::copyAttributes(other);
    if (const auto* typed = dynamic_cast<const LumfFloatDefinition*>(&other)) {
        fillIfUnset(m_minValue, typed->m_minValue);
        fillIfUnset(m_maxValue, typed->m_maxValue);
        fillIfUnset(m_defaultValue, typed->m_defaultValue);
    }
}

// As with integers, the range limits are not part of an override.
void LumfFloatDefinition::applyOverrides(const LumfBaseDefinition& other)
{
    LumfPropertyDefinition::applyOverrides(other);
    if (const auto* typed = dynamic_cast<const LumfFloatDefinition*>(&other))
        takeIfSet(m_defaultValue, typed->m_defaultValue);
}

PropertyTree::LumfPropertyValue LumfFloatDefinition::getDefaultValue() const
{
    if (!m_defaultValue)
        return {};
    return lumf::LumfPropertyValue(*m_defaultValue);
}

LumfEnumerationValue::~LumfEnumerationValue() = default;

LumfBaseDefinitionPtr LumfEnumerationDefinition::clone() const
{
    return cloneOf(*this);
}

// The value list is taken over as a whole and just when there is none yet; two lists are not
// merged entry by entry. The copied list holds pointers to the same value entries as the other
// definition.
void LumfEnumerationDefinition::copyAttributes(const LumfBaseDefinition& other)
{
    LumfPropertyDefinition::copyAttributes(other);
    if (const auto* typed = dynamic_cast<const LumfEnumerationDefinition*>(&other)) {
        fillIfUnset(m_defaultValue, typed->m_defaultValue);
        if (m_values.empty())
            m_values = typed->m_values;
    }
}

void LumfEnumerationDefinition::applyOverrides(const LumfBaseDefinition& other)
{
    LumfPropertyDefinition::applyOverrides(other);
    if (const auto* typed = dynamic_cast<const LumfEnumerationDefinition*>(&other)) {
        takeIfSet(m_defaultValue, typed->m_defaultValue);
        // A non-empty list replaces the present one completely: own values A and B with an
        // override of C leave just C. An empty list counts as not given. The default is not
        // compared with the new list.
        if (!typed->m_values.empty())
            m_values = typed->m_values;
    }
}

PropertyTree::LumfPropertyValue LumfEnumerationDefinition::getDefaultValue() const
{
    if (!m_defaultValue)
        return {};
    return lumf::LumfPropertyValue(*m_defaultValue);
}

// Compares the stored Lumf value exactly, including case, and not the display name. With no values
// the answer is false.
bool LumfEnumerationDefinition::hasLumfValue(const std::wstring& lumfValue) const
{
    return std::any_of(
        m_values.begin(), m_values.end(), [&lumfValue](const LumfEnumerationValuePtr& value) {
            return value->getLumfValue() == lumfValue;
        });
}

LumfBaseDefinitionPtr LumfStructureDefinition::clone() const
{
    return cloneOf(*this);
}

// --- groups and lists ---------------------------------------------------------

LumfBaseDefinitionPtr LumfGroupDefinition::clone() const
{
    return cloneOf(*this);
}

// Matches by pointer and not by ID, so the set has to hold the very objects stored in this group.
// remove_if moves the kept properties forward in their old order and erase cuts off the rest;
// pointers not found in the group have no effect.
void LumfGroupDefinition::removeProperties(const std::set<LumfPropertyDefinitionPtr>& remove)
{
    m_properties.erase(std::remove_if(m_properties.begin(), m_properties.end(),
                           [&remove](const LumfPropertyDefinitionPtr& property) {
                               return remove.count(property) != 0;
                           }),
        m_properties.end());
}

void LumfGroupDefinition::setLumfNode(const NodePath& path)
{
    m_lumfNode = std::make_shared<const NodePath>(path);
}

LumfBaseDefinitionPtr LumfListItemDefinition::clone() const
{
    return cloneOf(*this);
}

LumfBaseDefinitionPtr LumfListDefinition::clone() const
{
    return cloneOf(*this);
}

void LumfListDefinition::setLumfNode(const NodePath& path)
{
    m_lumfNode = std::make_shared<const NodePath>(path);
}

} // namespace Libraries::Materials::MetaData
