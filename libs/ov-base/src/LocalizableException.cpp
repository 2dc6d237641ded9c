/*
 * Converts the untranslated text once, at construction, and keeps both forms behind shared
 * pointers, so what() only hands out a pointer that lives as long as m_what.
 */
#include <ov/base/LocalizableException.h>

#include <ov/base/StringConversion.h>

#include <utility>

namespace ov {

LocalizableException::LocalizableException(LocalizableString text)
    : m_text(std::make_shared<const LocalizableString>(std::move(text)))
    , m_what(std::make_shared<const std::string>(wstring_to_current_locale(m_text->untranslated())))
{
}

LocalizableException::~LocalizableException() = default;

const char* LocalizableException::what() const noexcept
{
    return m_what->c_str();
}

} // namespace ov
