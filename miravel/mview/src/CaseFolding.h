#pragma once

#include <string>

namespace MIRAVEL::mview::detail {

/// Upper case by the wide ctype of the C.UTF-8 locale (the global locale
/// stays as it is), so that "zoë" and "ZOË" fold alike.
std::wstring foldCase(const std::wstring& text);
/// The same for UTF-8 text (bytes that do not decode stay as they are).
std::wstring foldCase(const std::string& utf8);

} // namespace MIRAVEL::mview::detail
