#pragma once

#include <string>

namespace ov::serialization::detail {

/// Wide text (one code point per character) as UTF-16: characters above
/// U+FFFF become surrogate pairs, everything else one unit, so a lone
/// surrogate keeps its value. Throws std::range_error "bad conversion" for a
/// character beyond U+10FFFF.
std::u16string encodeUtf16(const std::wstring& text);

/// UTF-16 as wide text: a surrogate pair becomes one character, a surrogate
/// without its partner is kept as it is (stored texts may hold them).
std::wstring decodeUtf16(const std::u16string& units);

} // namespace ov::serialization::detail
