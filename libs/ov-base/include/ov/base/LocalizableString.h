#pragma once

#include <ov/base/Export.h>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace ov {

/// Looks up the translation of `sourceText` in `context`. When `pluralCount`
/// holds a value, the translation replaces "%n" in the text with it.
using TranslatorFunction = std::wstring (*)(const char* context, const std::wstring& sourceText,
    const std::optional<std::int32_t>& pluralCount);

/// The final, translated and formatted form of a `LocalizableString`, as
/// UTF-16 text.
class TranslatedString {
public:
    explicit TranslatedString(std::u16string text)
        : m_text(std::move(text))
    {
    }

    const std::u16string& text() const { return m_text; }

private:
    std::u16string m_text;
};

/// Writes the text as a wide string, unchanged.
OV_BASE_EXPORT std::wostream& operator<<(std::wostream& out, const TranslatedString& text);

namespace detail {

/// A bound value as text, written the way "%1%" writes it in the classic
/// locale, so user locales never add digit grouping or decimal commas.
template <typename T> std::wstring formatLocalizableArgument(const T& value)
{
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

} // namespace detail

/// A user-visible text that is formatted, and translated if it can be, only
/// when it is shown.
///
/// It keeps its source text, the translation context it belongs to (normally
/// the qualified name of the class that made it; null for texts not meant to
/// be translated), its bound arguments and an optional plural count. The text
/// uses positional directives ("%1%", "%2%", ...) filled by the arguments in
/// the order they are bound; printf-style directives and "%%" are understood
/// too. A text without arguments is shown as it is, directives included.
///
/// The context is not owned: it must outlive the string (it is a literal in
/// practice). Rendering throws the formatter's exceptions
/// (`boost::io::format_error`) when the text is malformed or the number of
/// arguments does not match it; binding never throws for that.
class OV_BASE_EXPORT LocalizableString {
public:
    /// An empty text that is not translated.
    LocalizableString() = default;

    /// A translatable text; `sourceText` is UTF-8. Throws `std::range_error`
    /// ("bad conversion") for malformed UTF-8.
    LocalizableString(const char* context, const std::string& sourceText);

    /// A text that is not translated.
    explicit LocalizableString(std::wstring sourceText);

    /// Binds another localizable string, rendered (and translated) together
    /// with this one.
    LocalizableString& operator%(const LocalizableString& nested) &;
    LocalizableString operator%(const LocalizableString& nested) &&;

    /// Binds a value, turned into text right away.
    template <typename T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, LocalizableString>) LocalizableString&
    operator%(const T& value) &
    {
        return bindText(detail::formatLocalizableArgument(value));
    }

    template <typename T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, LocalizableString>) LocalizableString
    operator%(const T& value) &&
    {
        return std::move(bindText(detail::formatLocalizableArgument(value)));
    }

    /// The text in the source language, "%n" replaced by the plural count if
    /// there is one, formatted with the untranslated arguments.
    std::wstring untranslated() const;

    /// The text translated through `translator` (texts without a context are
    /// kept as they are), formatted with arguments translated the same way.
    TranslatedString translated(TranslatorFunction translator) const;

    /// A copy of `text` that carries the plural count `count`.
    friend LocalizableString with_plural_count(LocalizableString text, std::int32_t count);

private:
    // Produces the text of one argument, given the translator of the current
    // rendering (null when rendering untranslated).
    using ArgumentBinder = std::function<std::wstring(TranslatorFunction)>;

    LocalizableString& bindText(std::wstring text);
    LocalizableString& setPluralIndicatorValue(std::int32_t count);
    std::wstring format(const std::wstring& text, TranslatorFunction translator) const;

    std::wstring m_sourceText;
    const char* m_context = nullptr;
    std::optional<std::int32_t> m_pluralIndicator;
    std::vector<ArgumentBinder> m_arguments;
};

OV_BASE_EXPORT LocalizableString with_plural_count(LocalizableString text, std::int32_t count);

} // namespace ov
