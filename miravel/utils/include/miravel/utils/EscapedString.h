#pragma once

#include <string>
#include <vector>

namespace MIRAVEL::utils {

/// Escaped-ASCII text: plain bytes, and groups "<U" ... ">" of items
/// "+XXXX" (a code point, four to six upper-case hex digits) or "?" (a
/// character that cannot be represented). Scene files and node names store
/// wide text this way. Neither function fails.

/// Encodes `text`: characters that are not ASCII (or Latin-1 with
/// `allowLatin1`), NUL, the characters of `forbidden` (may be null) and the
/// first character of each two-character sequence of `sequences` (a
/// one-character sequence matches that character at the end of the text)
/// become items. NUL, U+FFFD and unpaired surrogates become "?".
std::string encodeEscapedString(const std::wstring& text, bool allowLatin1, const char* forbidden,
    const std::vector<std::string>& sequences);

/// Decodes escaped-ASCII text up to its first NUL byte; malformed items
/// become U+FFFD, bytes 0x80-0x9F outside groups are read as Windows-1252.
std::wstring decodeEscapedString(const std::string& text);

} // namespace MIRAVEL::utils
