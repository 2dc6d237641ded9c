#pragma once

#include <optional>

namespace MIRAVEL::utils {

/// The character Windows-1252 gives a byte of 0x80-0x9F (U+FFFD at its five
/// undefined positions).
wchar_t windows1252Character(unsigned char byte);
/// The first byte of 0x80-0x9F that stands for `c` (U+FFFD gives 0x81).
std::optional<unsigned char> windows1252Byte(wchar_t c);

} // namespace MIRAVEL::utils
