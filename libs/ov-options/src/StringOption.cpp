/*
 * Holds a plain text together with a fixed rule on whether empty text counts as a value. Setting
 * stores any text, and the rule shows only in hasValidValue() and in the identity of the option.
 */
#include <ov/options/StringOption.h>

namespace ov::options {

StringOption::StringOption(bool emptyAllowed)
    : m_emptyAllowed(emptyAllowed)
{
}

void StringOption::setValue(const std::wstring& value)
{
    m_value = value;
}

LocalizableString StringOption::getValue() const
{
    return LocalizableString(m_value);
}

OptionNameValue StringOption::getNameValue() const
{
    return { getIdentifier(), m_value };
}

bool StringOption::hasValidValue() const
{
    return m_emptyAllowed || !m_value.empty();
}

bool StringOption::isSameOption(const Option& other) const
{
    const auto* otherString = dynamic_cast<const StringOption*>(&other);
    // The base class check compares the exact class, name and group; the empty rule is added
    // because a text valid under one rule may be invalid under the other.
    return otherString && Option::isSameOption(other)
        && m_emptyAllowed == otherString->m_emptyAllowed;
}

bool StringOption::isSameValue(const Option& other) const
{
    const auto* otherString = dynamic_cast<const StringOption*>(&other);
    return otherString && isSameOption(other) && m_value == otherString->m_value;
}

bool StringOption::tryAssign(const OptionNameValue& nameValue)
{
    if (nameValue.name != getIdentifier())
        return false;
    // Empty text is stored even where it is not allowed, and the call still returns true; callers
    // have to ask hasValidValue() afterwards.
    setValue(nameValue.value);
    return true;
}

bool StringOption::tryAssign(const Option& other)
{
    const auto* otherString = dynamic_cast<const StringOption*>(&other);
    // Unlike the name/value overload, this one refuses a source without a valid value, so an empty
    // text cannot replace the current one unless both options allow it.
    if (!otherString || !isSameOption(other) || !other.hasValidValue())
        return false;
    setValue(otherString->getStringValue());
    return true;
}

} // namespace ov::options
