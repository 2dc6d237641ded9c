/*
 * Converts between wide text and UTF-16 units without losing lone surrogates in either direction.
 * Both functions are stateless and walk the input once.
 */
#include "Utf16.h"

#include <cstdint>
#include <stdexcept>

namespace ov::serialization::detail {

namespace {

constexpr std::uint32_t firstNonBmp = 0x10000;
constexpr std::uint32_t lastCodePoint = 0x10FFFF;

bool isHighSurrogate(std::uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(std::uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::u16string encodeUtf16(const std::wstring& text)
{
    std::u16string units;
    units.reserve(text.size());
    for (const wchar_t character : text) {
        const auto codePoint = static_cast<std::uint32_t>(character);
        if (codePoint < firstNonBmp) {
            units.push_back(static_cast<char16_t>(codePoint));
        } else if (codePoint <= lastCodePoint) {
            // The 20-bit offset is split into two halves of 10 bits. U+1F600 gives offset 0xF600,
            // so the units are 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            const std::uint32_t offset = codePoint - firstNonBmp;
            units.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        } else {
            throw std::range_error("bad conversion");
        }
    }
    return units;
}

std::wstring decodeUtf16(const std::u16string& units)
{
    std::wstring text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t unit = units[i];
        // The bounds test must come before units[i + 1] is read. A high surrogate at the end, or
        // one without a low surrogate after it, falls through and is kept.
        if (isHighSurrogate(unit) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            const std::uint32_t low = units[++i];
            text.push_back(
                static_cast<wchar_t>(firstNonBmp + ((unit - 0xD800) << 10) + (low - 0xDC00)));
        } else {
            text.push_back(static_cast<wchar_t>(unit));
        }
    }
    return text;
}

} // namespace ov::serialization::detail
