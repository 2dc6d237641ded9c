#include <ov/base/PathText.h>

#include <ov/base/StringConversion.h>

#include <stdexcept>

namespace ov {

std::wstring path_to_wstring(const std::filesystem::path& path)
{
    try {
        return utf8_to_wstring(path.string());
    } catch (const std::range_error&) {
        return latin1_to_wstring(path.string());
    }
}

std::optional<std::filesystem::path> wstring_to_path(const std::wstring& text)
{
    try {
        return std::filesystem::path(wstring_to_utf8(text));
    } catch (const std::range_error&) {
        return std::nullopt;
    }
}

std::filesystem::path to_path(const std::wstring& text)
{
    return std::filesystem::path(wstring_to_utf8(text));
}

} // namespace ov
