#pragma once

#include <string>

// The Latin-1, plain-ASCII and UTF-8 conversions themselves are ov-base's
// (ov/base/StringConversion.h); these add the program's encoding codes.

namespace MIRAVEL::utils {

/// Encoding codes of the narrow/wide conversions.
namespace Encoding {
inline constexpr int utf8 = 0; ///< UTF-8; throws std::range_error "bad conversion"
inline constexpr int currentLocale = 1;
inline constexpr int ansiCodePage = 2; ///< UTF-8 here; "" on failure
inline constexpr int consoleOutput = 3; ///< UTF-8 here; "" on failure
inline constexpr int consoleInput = 4; ///< UTF-8 here; "" on failure
inline constexpr int fileSystem = 5; ///< file paths: UTF-8
inline constexpr int plainAscii = 6;
} // namespace Encoding

/// Narrow text to wide text by encoding code. An empty text or an unknown
/// code gives an empty result. Code 6 takes every byte as one character.
std::wstring to_wstring(const std::string& text, int code);
/// Wide text to narrow text by encoding code. An empty text or an unknown
/// code gives an empty result. Code 6 turns every non-ASCII character into "?".
std::string from_wstring(const std::wstring& text, int code);

/// ASCII, "?" for every other character (ov::to_plain_ascii_string).
std::string wstringToNarrowAscii(std::wstring text);

/// Strict Windows-1252: false (out unusable) for a character the code page
/// lacks, or for any character of 0x80-0x9F and above 0xFF with
/// `latin1Only`. `out` is cleared first.
bool toWindows1252(const std::wstring& text, std::string& out, bool latin1Only);

} // namespace MIRAVEL::utils
