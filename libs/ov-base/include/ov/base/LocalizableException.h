#pragma once

#include <ov/base/Export.h>
#include <ov/base/LocalizableString.h>

#include <exception>
#include <memory>
#include <string>

namespace ov {

/// An exception whose user-visible text is a `LocalizableString`, rendered
/// (and translated) only where it is shown. `what()` is the untranslated
/// text in UTF-8. Copies share the string.
class OV_BASE_EXPORT LocalizableException : public std::exception {
public:
    explicit LocalizableException(LocalizableString text);
    ~LocalizableException() override;

    const LocalizableString& text() const noexcept { return *m_text; }
    const char* what() const noexcept override;

private:
    std::shared_ptr<const LocalizableString> m_text;
    std::shared_ptr<const std::string> m_what;
};

} // namespace ov
