/*
 * Compares wide strings character by character without regard to case, for whole texts, prefixes
 * and suffixes. The three public functions check lengths first and then hand equally long views to
 * one shared loop.
 */
#include "CaseInsensitiveText.h"

#include <locale>
#include <optional>

namespace ov::measurement::detail {

namespace {

/// Upper-cases like std::toupper with the global locale; the locale is only
/// fetched for the first character outside ASCII.
class UpperCaser {
public:
    wchar_t operator()(wchar_t c)
    {
        // Lower-case ASCII letters lie 32 above their capitals, so 'b' (98) becomes 'B' (66);
        // other ASCII characters are returned unchanged.
        if (c < 0x80) {
            return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - (L'a' - L'A')) : c;
        }
        if (!m_locale)
            m_locale.emplace();
        return std::toupper(c, *m_locale);
    }

private:
    std::optional<std::locale> m_locale;
};

bool sameCharactersIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    UpperCaser upper;
    // The loop runs over the length of a and indexes b with it, so callers must pass views of
    // equal length.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

} // namespace

bool equalsIgnoringCase(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() && sameCharactersIgnoringCase(a, b);
}

bool startsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix)
{
    return text.size() >= prefix.size()
        && sameCharactersIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool endsWithIgnoringCase(std::wstring_view text, std::wstring_view suffix)
{
    return text.size() >= suffix.size()
        && sameCharactersIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

} // namespace ov::measurement::detail
