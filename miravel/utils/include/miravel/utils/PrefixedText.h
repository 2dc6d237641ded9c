#pragma once

#include <string>

namespace MIRAVEL::utils {

/// `prefix` (each byte widened to the character of the same value) followed
/// by `text`; the progress log's "Writing material " and "Reading material "
/// before a material's name.
inline std::wstring prefixedText(const char* prefix, const std::wstring& text)
{
    std::wstring joined;
    joined.reserve(text.size() + 17);
    for (const char* c = prefix; *c; ++c)
        joined.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    joined += text;
    return joined;
}

} // namespace MIRAVEL::utils
