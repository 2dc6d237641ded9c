/*
 * Extends a date option with a flag that marks the date as expired. The flag is handed in or
 * assigned, not worked out from the date, and it takes part in display, text form, comparison,
 * assignment and cloning. The text form adds ";1" or ";0" to the date's own text, and assignment
 * from text takes that suffix off again.
 */
#include <ov/measurement/metadata/QuorvelOptions.h>

namespace ov::measurement::metadata {

namespace {

constexpr const char* expirationDateContext = "ov::measurement::metadata::QuorvelExpirationDate";

} // namespace

QuorvelExpirationDate::QuorvelExpirationDate(ov::options::DateTime time, bool expired)
    : DateTimeOption(time)
    , m_expired(expired)
{
}

LocalizableString QuorvelExpirationDate::getName() const
{
    return LocalizableString(expirationDateContext, "Expiration Date");
}

LocalizableString QuorvelExpirationDate::getGroup() const
{
    return LocalizableString(expirationDateContext, "Quorvel");
}

LocalizableString QuorvelExpirationDate::getValue() const
{
    if (!m_expired)
        return DateTimeOption::getValue();
    // An expired date shows as the date's usual text followed by the word in brackets, "(expired)"
    // when untranslated.
    return LocalizableString(std::wstring(L"%1% (%2%)")) % DateTimeOption::getValue()
        % LocalizableString(expirationDateContext, "expired");
}

ov::options::OptionNameValue QuorvelExpirationDate::getNameValue() const
{
    ov::options::OptionNameValue nameValue = DateTimeOption::getNameValue();
    nameValue.value += m_expired ? L";1" : L";0";
    return nameValue;
}

bool QuorvelExpirationDate::isSameValue(const ov::options::Option& other) const
{
    const auto* otherDate = dynamic_cast<const QuorvelExpirationDate*>(&other);
    return otherDate && DateTimeOption::isSameValue(other) && m_expired == otherDate->m_expired;
}

bool QuorvelExpirationDate::tryAssign(const ov::options::OptionNameValue& nameValue)
{
    if (nameValue.name != getIdentifier())
        return false;
    const std::wstring& text = nameValue.value;
    // The suffix is a semicolon and one digit; testing the length first keeps size() - 2 from
    // wrapping round.
    if (text.size() < 2 || text[text.size() - 2] != L';')
        return false;
    const wchar_t flag = text.back();
    if (flag < L'0' || flag > L'9')
        return false;
    // The base class gets the text without the suffix, and the flag changes only once it has
    // accepted the date, so a rejected date leaves the flag as it was.
    if (!DateTimeOption::tryAssign(
            ov::options::OptionNameValue { nameValue.name, text.substr(0, text.size() - 2) }))
        return false;
    // Any digit but 0 means expired: ";2" is accepted and would be written back as ";1".
    m_expired = flag != L'0';
    return true;
}

bool QuorvelExpirationDate::tryAssign(const ov::options::Option& other)
{
    const auto* otherDate = dynamic_cast<const QuorvelExpirationDate*>(&other);
    if (!otherDate || !isSameOption(other) || !other.hasValidValue())
        return false;
    // The hasValidValue check has to come before this dereference, so that an option without a
    // valid date is turned down first.
    setDateTime(*otherDate->getDateTime());
    m_expired = otherDate->m_expired;
    return true;
}

ov::options::OptionPtr QuorvelExpirationDate::clone() const
{
    return ov::make_not_null_shared<QuorvelExpirationDate>(*this);
}

} // namespace ov::measurement::metadata
