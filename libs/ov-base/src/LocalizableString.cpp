/*
 * Builds a text from a source string and arguments whose rendering is postponed. An argument is
 * stored as a function taking the translator, so one object can yield both the untranslated wide
 * string and the translated UTF-16 one. Both paths end in format(), which runs the stored
 * functions in the order they were bound and feeds the results to boost::format.
 */
#include <ov/base/LocalizableString.h>

#include <ov/base/StringConversion.h>

#include <boost/format.hpp>

#include <ostream>

namespace ov {
namespace {

std::wstring replacePluralPlaceholders(std::wstring text, std::int32_t count)
{
    const std::wstring placeholder = L"%n";
    const std::wstring value = std::to_wstring(count);
    // The search resumes behind the inserted digits, so the loop ends: "%n of %n" with 3 becomes
    // "3 of 3".
    for (auto position = text.find(placeholder); position != std::wstring::npos;
         position = text.find(placeholder, position + value.size()))
        text.replace(position, placeholder.size(), value);
    return text;
}

} // namespace

std::wostream& operator<<(std::wostream& out, const TranslatedString& text)
{
    return out << to_wstring(text.text());
}

LocalizableString::LocalizableString(const char* context, const std::string& sourceText)
    : m_sourceText(utf8_to_wstring(sourceText))
    , m_context(context)
{
}

LocalizableString::LocalizableString(std::wstring sourceText)
    : m_sourceText(std::move(sourceText))
{
}

LocalizableString& LocalizableString::operator%(const LocalizableString& nested) &
{
    // The nested string is captured by copy, so a temporary may be bound. It is rendered with the
    // translator of the outer string; a null one selects its untranslated form.
    m_arguments.emplace_back([nested](TranslatorFunction translator) {
        if (!translator)
            return nested.untranslated();
        return to_wstring(nested.translated(translator).text());
    });
    return *this;
}

LocalizableString LocalizableString::operator%(const LocalizableString& nested) &&
{
    return std::move(*this % nested);
}

LocalizableString& LocalizableString::bindText(std::wstring text)
{
    m_arguments.emplace_back([text = std::move(text)](TranslatorFunction) { return text; });
    return *this;
}

LocalizableString& LocalizableString::setPluralIndicatorValue(std::int32_t count)
{
    m_pluralIndicator = count;
    return *this;
}

LocalizableString with_plural_count(LocalizableString text, std::int32_t count)
{
    text.setPluralIndicatorValue(count);
    return text;
}

std::wstring LocalizableString::untranslated() const
{
    // The count goes in before format() runs, so boost::format does not meet the "%n".
    if (m_pluralIndicator && !m_sourceText.empty())
        return format(replacePluralPlaceholders(m_sourceText, *m_pluralIndicator), nullptr);
    return format(m_sourceText, nullptr);
}

TranslatedString LocalizableString::translated(TranslatorFunction translator) const
{
    const std::wstring text = (m_context && translator)
        ? translator(m_context, m_sourceText, m_pluralIndicator)
        : m_sourceText;
    return TranslatedString(to_u16string(format(text, translator)));
}

std::wstring LocalizableString::format(
    const std::wstring& text, TranslatorFunction translator) const
{
    // Without arguments the text is not a format: a lone "%" or "%%" in it is
    // meant literally.
    if (m_arguments.empty())
        return text;
    // boost::format throws if the number of arguments does not match the placeholders. The classic
    // locale keeps the result independent of the global one.
    boost::basic_format<wchar_t> formatter(text, std::locale::classic());
    for (const ArgumentBinder& argument : m_arguments)
        formatter % argument(translator);
    return formatter.str();
}

} // namespace ov
