#pragma once

#include <ov/base/crash/TextAppender.h>

#include <cstddef>
#include <cstdint>

// Number formatting and UTF-8 conversion into fixed buffers. The crash path
// may run inside a signal handler on a damaged heap, so none of this
// allocates, locks or throws.
namespace ov::crash {

using Appender = detail::TextAppender<char>;

/// "%0<digits>llX": upper-case hexadecimal, zero-padded to `digits`.
void appendHex(Appender& text, std::uint64_t value, int digits);
/// "%lld".
void appendDecimal(Appender& text, std::int64_t value);
/// "%0<digits>d" for non-negative values.
void appendDecimalPadded(Appender& text, std::uint64_t value, int digits);

/// UTF-8 (possibly malformed: each bad byte becomes U+FFFD) to wide text.
void utf8ToWide(const char* text, detail::TextAppender<wchar_t>& out);
/// Wide text to UTF-8; values that are no Unicode scalar become U+FFFD.
void wideToUtf8(const wchar_t* text, Appender& out);

/// The length of a zero-terminated text.
std::size_t textLength(const char* text);

/// Writes the whole text to a file descriptor, retrying after interruptions.
void writeAll(int fd, const char* data, std::size_t size);
void writeText(int fd, const char* text);

} // namespace ov::crash
