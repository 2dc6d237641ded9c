#pragma once

#include <string>

namespace Libraries::Basics {

/// UTF-8 bytes as wide text. Text that is not valid UTF-8 is taken byte by
/// byte instead, each byte one character of the same value. Never throws but
/// std::bad_alloc.
std::wstring utf8ToWString(const std::string& text);

/// Wide text as bytes of the same length: a character up to U+00FF becomes
/// that byte, every other character one "?". Never throws but std::bad_alloc.
std::string toLatin1(const std::wstring& text);

} // namespace Libraries::Basics
