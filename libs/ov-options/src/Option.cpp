/*
 * Gives options their default identity and comparison, both based on untranslated texts, so that a
 * change of language alters neither. Two options compare as the same option only if class, name
 * and group all agree, and isSameValue() requires that before it looks at the values.
 */
#include <ov/options/Option.h>

#include <typeinfo>

namespace ov::options {

Option::~Option() = default;

std::wstring Option::getIdentifier() const
{
    // Group "G" and name "N" give "G/N", the name under which an exchanged value is matched.
    return getGroup().untranslated() + L"/" + getName().untranslated();
}

OptionNameValue Option::getNameValue() const
{
    return { getIdentifier(), getValue().untranslated() };
}

bool Option::containsSensitiveData() const
{
    return false;
}

bool Option::isSameOption(const Option& other) const
{
    // The exact dynamic class, not a cast: a derived option is another option.
    return typeid(*this) == typeid(other)
        && getName().untranslated() == other.getName().untranslated()
        && getGroup().untranslated() == other.getGroup().untranslated();
}

bool Option::isSameValue(const Option& other) const
{
    return isSameOption(other) && getValue().untranslated() == other.getValue().untranslated();
}

} // namespace ov::options
