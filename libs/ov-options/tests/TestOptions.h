#pragma once

// Concrete options for the tests: the library's classes are abstract until
// something names them and knows how to clone them.

#include <ov/base/LocalizableString.h>
#include <ov/base/StringConversion.h>
#include <ov/options/Option.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace ov::options::testing {

template <typename Base> class TestOption final : public Base {
public:
    template <typename... Args>
    TestOption(std::wstring group, std::wstring name, Args&&... args)
        : Base(std::forward<Args>(args)...)
        , m_group(std::move(group))
        , m_name(std::move(name))
    {
    }

    LocalizableString getName() const override { return LocalizableString(m_name); }
    LocalizableString getGroup() const override { return LocalizableString(m_group); }
    OptionPtr clone() const override { return OptionPtr(std::make_shared<TestOption>(*this)); }

private:
    std::wstring m_group;
    std::wstring m_name;
};

// Renders through a translator that shows the context: "[context]text".
inline std::wstring showContext(
    const char* context, const std::wstring& text, const std::optional<std::int32_t>&)
{
    return L"[" + (context ? utf8_to_wstring(context) : std::wstring(L"-")) + L"]" + text;
}

inline std::wstring translatedWithContext(const LocalizableString& text)
{
    return to_wstring(text.translated(&showContext).text());
}

} // namespace ov::options::testing
