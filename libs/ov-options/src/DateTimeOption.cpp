/*
 * Holds an optional point in time and leaves its text form to `formatDateTime` and
 * `parseDateTime`. No time is written as the empty text, which reads back as no time, so both
 * states survive the exchange form.
 */
#include <ov/options/DateTimeOption.h>

#include "DateTimeText.h"

namespace ov::options {

DateTimeOption::DateTimeOption(DateTime time)
    : m_time(time)
{
}

void DateTimeOption::setDateTime(DateTime time)
{
    m_time = time;
}

void DateTimeOption::resetDateTime()
{
    m_time.reset();
}

LocalizableString DateTimeOption::getValue() const
{
    if (!m_time)
        return LocalizableString();
    return LocalizableString(detail::formatDateTime(*m_time));
}

OptionNameValue DateTimeOption::getNameValue() const
{
    return { getIdentifier(), m_time ? detail::formatDateTime(*m_time) : std::wstring() };
}

bool DateTimeOption::hasValidValue() const
{
    return m_time.has_value();
}

bool DateTimeOption::isSameValue(const Option& other) const
{
    const auto* otherTime = dynamic_cast<const DateTimeOption*>(&other);
    // Two options without a time do not count as having the same value.
    return otherTime && isSameOption(other) && other.hasValidValue() && m_time
        && m_time == otherTime->m_time;
}

bool DateTimeOption::tryAssign(const OptionNameValue& nameValue)
{
    if (nameValue.name != getIdentifier())
        return false;
    if (nameValue.value.empty()) {
        m_time.reset();
        return true;
    }
    const auto time = detail::parseDateTime(nameValue.value);
    // A text such as "2024-02-30T00:00:00Z" names no real date and is refused; the former time
    // stays.
    if (!time)
        return false;
    m_time = *time;
    return true;
}

bool DateTimeOption::tryAssign(const Option& other)
{
    const auto* otherTime = dynamic_cast<const DateTimeOption*>(&other);
    if (!otherTime || !isSameOption(other))
        return false;
    // Copies the absence of a time too: an empty source empties this option and still returns
    // true.
    m_time = otherTime->m_time;
    return true;
}

} // namespace ov::options
