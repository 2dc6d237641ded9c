#include <ov/base/StringConversion.h>

#include <ov/base/TextError.h>

#include "Utf8Sequence.h"

#include <algorithm>
#include <array>
#include <locale>
#include <stdexcept>

namespace ov {
namespace {

constexpr char32_t highSurrogateFirst = 0xD800;
constexpr char32_t highSurrogateLast = 0xDBFF;
constexpr char32_t lowSurrogateFirst = 0xDC00;
constexpr char32_t lowSurrogateLast = 0xDFFF;
constexpr char32_t lastCodePoint = 0x10FFFF;
constexpr char32_t lastBmpCodePoint = 0xFFFF;

bool isHighSurrogate(char32_t c)
{
    return c >= highSurrogateFirst && c <= highSurrogateLast;
}
bool isLowSurrogate(char32_t c)
{
    return c >= lowSurrogateFirst && c <= lowSurrogateLast;
}

[[noreturn]] void throwBadConversion()
{
    throw TextErrorOf<std::range_error>("bad conversion");
}

// The one rule every conversion out of a wide string applies. Lone low
// surrogates stay acceptable because UTF-16 data may carry them and we keep
// them through a round trip.
bool isValidWideCharacter(wchar_t c)
{
    const auto value = static_cast<char32_t>(c);
    return !isHighSurrogate(value) && value <= lastCodePoint;
}

// UTF-8 has no form for a surrogate of either kind (the decoder refuses
// one), so encoding refuses lone low surrogates too: what it writes always
// reads back.
bool isUtf8Encodable(wchar_t c)
{
    const auto value = static_cast<char32_t>(c);
    return isValidWideCharacter(c) && !isLowSurrogate(value);
}

char32_t checkedCodePoint(wchar_t c)
{
    if (!isValidWideCharacter(c))
        throwBadConversion();
    return static_cast<char32_t>(c);
}

// Whether UTF-16 conversions refuse a lone high surrogate (the strict public
// forms) or keep it as its own value (texts stored in archives, which must
// survive a round trip unchanged).
enum class LoneSurrogates { refuse, keep };

std::u16string encodeUtf16(const wchar_t* text, std::size_t length, LoneSurrogates loneSurrogates)
{
    std::u16string result;
    result.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto value = static_cast<char32_t>(text[i]);
        const bool acceptable = loneSurrogates == LoneSurrogates::refuse
            ? isValidWideCharacter(text[i])
            : value <= lastCodePoint;
        if (!acceptable)
            throwBadConversion();
        if (value <= lastBmpCodePoint) {
            result += char16_t(value);
        } else {
            const char32_t offset = value - 0x10000;
            result += char16_t(highSurrogateFirst + (offset >> 10));
            result += char16_t(lowSurrogateFirst + (offset & 0x3FF));
        }
    }
    return result;
}

std::wstring decodeUtf16(const char16_t* text, std::size_t length, LoneSurrogates loneSurrogates)
{
    std::wstring result;
    result.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const char32_t unit = text[i];
        const bool paired = isHighSurrogate(unit) && i + 1 < length && isLowSurrogate(text[i + 1]);
        if (paired) {
            const char32_t low = text[++i];
            result += wchar_t(
                0x10000 + ((unit - highSurrogateFirst) << 10) + (low - lowSurrogateFirst));
        } else if (isHighSurrogate(unit) && loneSurrogates == LoneSurrogates::refuse) {
            throwBadConversion();
        } else {
            result += wchar_t(unit);
        }
    }
    return result;
}

// Code page 1252 at 0x80-0x9F; U+FFFD marks its unassigned positions.
constexpr std::array<wchar_t, 32> cp1252Upper = {
    0x20AC,
    0xFFFD,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021, //
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0xFFFD,
    0x017D,
    0xFFFD, //
    0xFFFD,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014, //
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0xFFFD,
    0x017E,
    0x0178,
};

} // namespace

std::u16string to_u16string(const std::wstring& text)
{
    return to_u16string(text.data(), text.size());
}

std::u16string to_u16string(const wchar_t* text, std::size_t length)
{
    return encodeUtf16(text, length, LoneSurrogates::refuse);
}

std::u16string to_u16string_keeping_surrogates(const std::wstring& text)
{
    return encodeUtf16(text.data(), text.size(), LoneSurrogates::keep);
}

std::wstring to_wstring(const std::u16string& text)
{
    return to_wstring(text.data(), text.size());
}

std::wstring to_wstring(const char16_t* text, std::size_t length)
{
    return decodeUtf16(text, length, LoneSurrogates::refuse);
}

std::wstring to_wstring_keeping_surrogates(const std::u16string& text)
{
    return decodeUtf16(text.data(), text.size(), LoneSurrogates::keep);
}

std::u32string to_u32string(const std::wstring& text)
{
    return to_u32string(text.data(), text.size());
}

std::u32string to_u32string(const wchar_t* text, std::size_t length)
{
    std::u32string result;
    result.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        result += checkedCodePoint(text[i]);
    return result;
}

std::wstring to_wstring(const std::u32string& text)
{
    return to_wstring(text.data(), text.size());
}

std::wstring to_wstring(const char32_t* text, std::size_t length)
{
    std::wstring result;
    result.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        result += wchar_t(checkedCodePoint(wchar_t(text[i])));
    return result;
}

std::wstring utf8_to_wstring(const std::string& text)
{
    return utf8_to_wstring(text.data(), text.size());
}

std::wstring utf8_to_wstring(const char* text, std::size_t length)
{
    std::wstring result;
    result.reserve(length);
    std::size_t i = 0;
    while (i < length) {
        char32_t c = 0;
        const std::size_t used
            = utf8::decodeSequence(reinterpret_cast<const unsigned char*>(text + i), length - i, c);
        if (used == 0)
            throwBadConversion();
        result += wchar_t(c);
        i += used;
    }
    return result;
}

std::string wstring_to_utf8(const std::wstring& text)
{
    return wstring_to_utf8(text.data(), text.size());
}

std::string wstring_to_utf8(const wchar_t* text, std::size_t length)
{
    std::string result;
    result.reserve(length);
    char encoded[4];
    for (std::size_t i = 0; i < length; ++i) {
        if (!isUtf8Encodable(text[i]))
            throwBadConversion();
        result.append(encoded, utf8::encodeSequence(static_cast<char32_t>(text[i]), encoded));
    }
    return result;
}

std::wstring current_locale_to_wstring(const std::string& text)
{
    return utf8_to_wstring(text);
}

std::string wstring_to_current_locale(const std::wstring& text)
{
    if (std::all_of(text.begin(), text.end(), isUtf8Encodable))
        return wstring_to_utf8(text);

    // Callers use this for logs and messages, where a readable approximation
    // beats an exception. One byte per UTF-16 code unit, as the 16-bit form of
    // the text would give.
    const auto& facet = std::use_facet<std::ctype<wchar_t>>(std::locale());
    std::string result;
    result.reserve(text.size());
    for (const wchar_t c : text) {
        if (static_cast<char32_t>(c) > lastBmpCodePoint)
            result += "??";
        else
            result += facet.narrow(c, '?');
    }
    return result;
}

std::wstring latin1_to_wstring(const std::string& text)
{
    std::wstring result;
    result.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        result += (byte >= 0x80 && byte <= 0x9F) ? cp1252Upper[byte - 0x80] : wchar_t(byte);
    }
    return result;
}

std::string wstring_to_latin1_strict(const std::wstring& text)
{
    std::string result;
    result.reserve(text.size());
    for (const wchar_t c : text) {
        const auto value = static_cast<char32_t>(c);
        if (value < 0x80 || (value >= 0xA0 && value <= 0xFF))
            result += char(value);
        else if (value > lastBmpCodePoint)
            result += "??";
        else
            result += '?';
    }
    return result;
}

std::string to_plain_ascii_string(const std::wstring& text, char replacement)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto value = static_cast<char32_t>(text[i]);
        // A low surrogate after a high one completes a character that already
        // has its replacement. Dropping a lone one instead would let "1", a
        // lone surrogate and "2" read as the number 12.
        const bool completesPair
            = isLowSurrogate(value) && i > 0 && isHighSurrogate(static_cast<char32_t>(text[i - 1]));
        if (value < 0x80)
            result += char(value);
        else if (!completesPair)
            result += replacement;
    }
    return result;
}

std::wstring to_SI_size(std::uint64_t byteCount)
{
    struct Unit {
        std::uint64_t size;
        const wchar_t* name;
    };
    static constexpr std::array<Unit, 3> units = { {
        { 1'000'000'000, L" GB" },
        { 1'000'000, L" MB" },
        { 1'000, L" kB" },
    } };
    for (const Unit& unit : units) {
        if (byteCount >= unit.size) {
            // Rounded half up without adding first, so the largest counts
            // cannot overflow.
            const std::uint64_t rounded
                = byteCount / unit.size + (byteCount % unit.size >= unit.size / 2 ? 1 : 0);
            return std::to_wstring(rounded) + unit.name;
        }
    }
    return std::to_wstring(byteCount) + L" B";
}

} // namespace ov
