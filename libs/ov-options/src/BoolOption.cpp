/*
 * Keeps a yes/no value that is always valid, and converts it to and from text. Reading accepts
 * several words in any letter case, while the exchange form is only ever "Yes" or "No", both of
 * which read back. Display goes through `getText`, apart from the exchange form, so changed
 * display words do not affect stored values.
 */
#include <ov/options/BoolOption.h>

#include <algorithm>
#include <array>
#include <locale>

namespace ov::options {

namespace {

// Letter case is folded with the global locale, as the user types it.
bool equalsIgnoringCase(const std::wstring& text, std::wstring_view word)
{
    const std::locale locale;
    // The sizes are compared first because std::equal gets no end for `word` and would read past
    // it when the text is longer.
    return text.size() == word.size()
        && std::equal(text.begin(), text.end(), word.begin(), [&](wchar_t a, wchar_t b) {
               return std::toupper(a, locale) == std::toupper(b, locale);
           });
}

bool isOneOf(const std::wstring& text, const std::array<std::wstring_view, 3>& words)
{
    return std::any_of(words.begin(), words.end(),
        [&](std::wstring_view word) { return equalsIgnoringCase(text, word); });
}

} // namespace

BoolOption::BoolOption(bool value)
    : m_value(value)
{
}

void BoolOption::setValue(bool value)
{
    m_value = value;
}

bool BoolOption::isTrue() const
{
    return m_value;
}

LocalizableString BoolOption::getText(bool value) const
{
    return LocalizableString("ov::options::BoolOption", value ? "Yes" : "No");
}

LocalizableString BoolOption::getValue() const
{
    return getText(isTrue());
}

OptionNameValue BoolOption::getNameValue() const
{
    // Written directly: a subclass's display words are not the exchange form.
    return { getIdentifier(), m_value ? L"Yes" : L"No" };
}

bool BoolOption::hasValidValue() const
{
    return true;
}

// The whole text must be one of the words, without trimming: "TRUE" sets true, but " yes" has four
// characters, matches nothing and returns false. A refused text, the empty one included, leaves
// the value unchanged.
bool BoolOption::tryAssign(const OptionNameValue& nameValue)
{
    if (nameValue.name != getIdentifier())
        return false;
    if (isOneOf(nameValue.value, { L"yes", L"true", L"1" })) {
        setValue(true);
        return true;
    }
    if (isOneOf(nameValue.value, { L"no", L"false", L"0" })) {
        setValue(false);
        return true;
    }
    return false;
}

bool BoolOption::tryAssign(const Option& other)
{
    const auto* otherBool = dynamic_cast<const BoolOption*>(&other);
    if (!otherBool || !isSameOption(other) || !other.hasValidValue())
        return false;
    setValue(otherBool->isTrue());
    return true;
}

bool BoolOption::isSameValue(const Option& other) const
{
    const auto* otherBool = dynamic_cast<const BoolOption*>(&other);
    return otherBool && isSameOption(other) && other.hasValidValue()
        && isTrue() == otherBool->isTrue();
}

} // namespace ov::options
