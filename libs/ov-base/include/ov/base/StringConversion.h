#pragma once

#include <ov/base/Export.h>

#include <cstddef>
#include <cstdint>
#include <string>

/// Text conversions between the encodings the libraries meet.
///
/// In memory a wide string (`std::wstring`) holds Unicode code points, one per
/// character. A wide string is "valid" when it holds no high surrogate
/// (U+D800-U+DBFF) and nothing above U+10FFFF; lone low surrogates
/// (U+DC00-U+DFFF) are tolerated and pass through every conversion unchanged,
/// so texts read from UTF-16 data survive a round trip.
///
/// Every function that can meet malformed input says so; those throw
/// `std::range_error` with the text "bad conversion", as a
/// `TextErrorOf<std::range_error>` (TextError.h). The others accept every
/// input.
namespace ov {

/// Wide text to UTF-16: characters above U+FFFF become surrogate pairs.
/// Throws `std::range_error` for a high surrogate or a value above U+10FFFF.
OV_BASE_EXPORT std::u16string to_u16string(const std::wstring& text);
OV_BASE_EXPORT std::u16string to_u16string(const wchar_t* text, std::size_t length);

/// UTF-16 to wide text: a surrogate pair becomes one character, a lone low
/// surrogate keeps its own value. Throws `std::range_error` for a high
/// surrogate that is not followed by a low one.
OV_BASE_EXPORT std::wstring to_wstring(const std::u16string& text);
OV_BASE_EXPORT std::wstring to_wstring(const char16_t* text, std::size_t length);

/// The two UTF-16 conversions above for stored texts, which must come back
/// exactly as they were: a surrogate without its partner, of either kind, is
/// kept as its own value. Only a character above U+10FFFF throws
/// `std::range_error`.
OV_BASE_EXPORT std::u16string to_u16string_keeping_surrogates(const std::wstring& text);
OV_BASE_EXPORT std::wstring to_wstring_keeping_surrogates(const std::u16string& text);

/// Wide text to UTF-32. Throws `std::range_error` for an invalid wide string.
OV_BASE_EXPORT std::u32string to_u32string(const std::wstring& text);
OV_BASE_EXPORT std::u32string to_u32string(const wchar_t* text, std::size_t length);

/// UTF-32 to wide text. Throws `std::range_error` for a high surrogate or a
/// value above U+10FFFF.
OV_BASE_EXPORT std::wstring to_wstring(const std::u32string& text);
OV_BASE_EXPORT std::wstring to_wstring(const char32_t* text, std::size_t length);

/// Strict UTF-8 decoding. Throws `std::range_error` for malformed UTF-8
/// (bad sequences, overlong forms, encoded surrogates, values above U+10FFFF).
OV_BASE_EXPORT std::wstring utf8_to_wstring(const std::string& text);
OV_BASE_EXPORT std::wstring utf8_to_wstring(const char* text, std::size_t length);

/// UTF-8 encoding. Throws `std::range_error` for an invalid wide string: a
/// surrogate of either kind (which UTF-8 cannot hold, so utf8_to_wstring
/// would refuse it) or a value above U+10FFFF.
OV_BASE_EXPORT std::string wstring_to_utf8(const std::wstring& text);
OV_BASE_EXPORT std::string wstring_to_utf8(const wchar_t* text, std::size_t length);

/// 8-bit text of the system's code page (UTF-8) to wide text. Throws
/// `std::range_error` for malformed input.
OV_BASE_EXPORT std::wstring current_locale_to_wstring(const std::string& text);

/// Wide text to the system's code page (UTF-8). Never throws for bad input: an
/// invalid wide string is narrowed character by character instead, with "?"
/// for every character the global locale cannot narrow.
OV_BASE_EXPORT std::string wstring_to_current_locale(const std::wstring& text);

/// Latin-1 bytes to wide text, one character per byte; 0x80-0x9F are read as
/// Windows code page 1252, its five unassigned positions giving U+FFFD.
OV_BASE_EXPORT std::wstring latin1_to_wstring(const std::string& text);

/// Wide text to Latin-1, one byte per UTF-16 code unit: U+0000-U+007F and
/// U+00A0-U+00FF keep their value, everything else becomes "?" (so a
/// character above U+FFFF, two code units, gives "??").
OV_BASE_EXPORT std::string wstring_to_latin1_strict(const std::wstring& text);

/// Wide text to plain ASCII: ASCII is copied, every other character gives one
/// `replacement`. A high surrogate followed by a low one (UTF-16 units kept in
/// a wide string) counts as one character; a lone surrogate of either kind is
/// a character of its own, so no character is ever dropped and a text that is
/// not ASCII never passes as ASCII.
OV_BASE_EXPORT std::string to_plain_ascii_string(const std::wstring& text, char replacement);

/// A byte count as a short size text with decimal units ("999 B", "2 kB",
/// "1 MB", "3 GB"), rounded half up within the unit chosen before rounding.
OV_BASE_EXPORT std::wstring to_SI_size(std::uint64_t byteCount);

} // namespace ov
