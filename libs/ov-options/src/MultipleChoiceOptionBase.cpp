/*
 * Stores a choice as an optional index into choices that getNumChoices() counts and
 * getChoiceText() names. The exchange text is the decimal index, not the choice's text, so it does
 * not depend on the wording or the language. An index is checked against the number of choices
 * when it is stored, not again when it is used.
 */
#include <ov/options/MultipleChoiceOptionBase.h>

#include <ov/base/NumberText.h>

#include <cstdint>

namespace ov::options {

void MultipleChoiceOptionBase::setSelectedIndex(std::size_t index)
{
    // With three choices, index 2 is stored, while 3 clears the selection instead of keeping the
    // previous one.
    if (index < getNumChoices())
        m_selectedIndex = index;
    else
        m_selectedIndex.reset();
}

void MultipleChoiceOptionBase::setInvalidIndex()
{
    m_selectedIndex.reset();
}

LocalizableString MultipleChoiceOptionBase::getValue() const
{
    if (!hasValidValue())
        return LocalizableString();
    return getChoiceText(*m_selectedIndex);
}

OptionNameValue MultipleChoiceOptionBase::getNameValue() const
{
    if (!m_selectedIndex)
        return { getIdentifier(), std::wstring() };
    const std::string text = printNumber(static_cast<std::uint64_t>(*m_selectedIndex));
    return { getIdentifier(), std::wstring(text.begin(), text.end()) };
}

bool MultipleChoiceOptionBase::hasValidValue() const
{
    return m_selectedIndex.has_value();
}

bool MultipleChoiceOptionBase::isSameValue(const Option& other) const
{
    const auto* otherChoice = dynamic_cast<const MultipleChoiceOptionBase*>(&other);
    return otherChoice && isSameOption(other) && m_selectedIndex == otherChoice->m_selectedIndex;
}

bool MultipleChoiceOptionBase::tryAssign(const OptionNameValue& nameValue)
{
    if (nameValue.name != getIdentifier())
        return false;
    // Empty text is what getNameValue() writes when nothing is selected, so that state also reads
    // back.
    if (nameValue.value.empty()) {
        m_selectedIndex.reset();
        return true;
    }
    std::uint64_t index = 0;
    // The range is checked on the 64-bit number, before the cast to std::size_t could shorten it.
    // Returning here also keeps the old selection, which setSelectedIndex() would clear.
    if (!parseNumber(nameValue.value, index) || index >= getNumChoices())
        return false;
    setSelectedIndex(static_cast<std::size_t>(index));
    return true;
}

} // namespace ov::options
