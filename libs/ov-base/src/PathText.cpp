/*
 * Converts file names to wide text and back without losing bytes that are not valid UTF-8. Such a
 * byte travels as one reserved value from the low surrogates, which valid UTF-8 cannot produce, so
 * the way back can restore it. The validity check and the display form both start from this
 * conversion and look for reserved values.
 */
#include <ov/base/PathText.h>

#include <ov/base/StringConversion.h>

#include "Utf8Sequence.h"

#include <algorithm>
#include <stdexcept>

namespace ov {
namespace {

// The reserved range: U+DC00 + byte, for the bytes 0x80-0xFF. ASCII bytes
// are always valid UTF-8, so U+DC00-U+DC7F carry nothing.
constexpr char32_t carriedByteFirst = 0xDC80;
constexpr char32_t carriedByteLast = 0xDCFF;
constexpr char32_t carriedByteBase = 0xDC00;

bool isCarriedByte(char32_t value)
{
    return value >= carriedByteFirst && value <= carriedByteLast;
}

// The display form is needed here: wstring_to_utf8 throws on surrogates, so a name with carried
// bytes would fail while its own error message is being built.
std::string messageOf(const std::filesystem::path& path)
{
    return "The file name \"" + wstring_to_utf8(path_to_display_wstring(path))
        + "\" is not valid UTF-8.";
}

} // namespace

NameNotUtf8Error::NameNotUtf8Error(const std::filesystem::path& path)
    : ErrorOf(messageOf(path))
    , m_path(path)
{
}

NameNotUtf8Error::~NameNotUtf8Error() = default;

void require_utf8_name(const std::filesystem::path& path)
{
    if (!is_utf8_name(path))
        throw NameNotUtf8Error(path);
}

// A malformed sequence gives up its first byte only: the next byte may start
// a valid sequence, and every byte of a malformed one is 0x80 or above, so
// each can be carried on its own.
std::wstring path_to_wstring(const std::filesystem::path& path)
{
    const std::string& bytes = path.native();
    std::wstring text;
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t value = 0;
        // A result of 0 marks a malformed sequence. A lone byte 0xE9 then becomes U+DCE9, and
        // decoding restarts at the next byte.
        const std::size_t used = utf8::decodeSequence(data + i, bytes.size() - i, value);
        if (used == 0) {
            text += static_cast<wchar_t>(carriedByteBase + data[i]);
            ++i;
        } else {
            text += static_cast<wchar_t>(value);
            i += used;
        }
    }
    return text;
}

// Returns no path if a character is neither a carried byte nor encodable in UTF-8, such as a high
// surrogate.
std::optional<std::filesystem::path> wstring_to_path(const std::wstring& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    char encoded[4];
    for (const wchar_t c : text) {
        const auto value = static_cast<char32_t>(c);
        // Tested first, because carried bytes lie in the surrogate range and are not scalar
        // values. U+DCE9 becomes the single byte 0xE9 again.
        if (isCarriedByte(value))
            bytes += static_cast<char>(value - carriedByteBase);
        else if (utf8::isScalarValue(value))
            bytes.append(encoded, utf8::encodeSequence(value, encoded));
        else
            return std::nullopt;
    }
    return std::filesystem::path(std::move(bytes));
}

// For callers that treat unencodable text as an error: the empty result becomes an exception.
std::filesystem::path to_path(const std::wstring& text)
{
    auto path = wstring_to_path(text);
    if (!path)
        throw TextErrorOf<std::range_error>("bad conversion");
    return std::move(*path);
}

bool is_utf8_name(const std::filesystem::path& path)
{
    return !carries_non_utf8_bytes(path_to_wstring(path));
}

bool carries_non_utf8_bytes(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(),
        [](wchar_t c) { return isCarriedByte(static_cast<char32_t>(c)); });
}

std::wstring path_to_display_wstring(const std::filesystem::path& path)
{
    return without_carried_bytes(path_to_wstring(path));
}

// Each carried byte is replaced by one character, so the length stays the same. The original bytes
// are lost, so the result must not be used to find the file again.
std::wstring without_carried_bytes(const std::wstring& text)
{
    std::wstring shown = text;
    std::replace_if(
        shown.begin(), shown.end(),
        [](wchar_t c) { return isCarriedByte(static_cast<char32_t>(c)); },
        static_cast<wchar_t>(utf8::ReplacementCharacter));
    return shown;
}

} // namespace ov
