#pragma once

#include <cstddef>

// One UTF-8 sequence at a time, in header code that neither allocates nor
// throws: the strict converters, the crash path (which may run on a damaged
// heap) and the crash dialog program all read and write UTF-8 through it, and
// each decides for itself what a malformed sequence means.
namespace ov::utf8 {

constexpr char32_t ReplacementCharacter = 0xFFFD;

/// A bound for `decodeSequence` on zero-terminated text: the terminator is no
/// continuation byte, so a sequence never reads past it.
constexpr std::size_t ZeroTerminated = static_cast<std::size_t>(-1);

/// A Unicode scalar value: at most U+10FFFF and no surrogate.
inline bool isScalarValue(char32_t value)
{
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

/// Decodes the sequence at `text`, reading at most `available` bytes. Answers
/// the number of bytes used, or 0 when the sequence is malformed: a bad lead
/// or continuation byte, a cut-off sequence, an overlong form, an encoded
/// surrogate or a value above U+10FFFF.
inline std::size_t decodeSequence(const unsigned char* text, std::size_t available, char32_t& value)
{
    const unsigned char lead = text[0];
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        value = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    if (length > available)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (text[i] & 0x3F);
    }
    if (value < minimum || !isScalarValue(value))
        return 0;
    return length;
}

/// The next character of zero-terminated text, moving `bytes` past it; a
/// malformed sequence gives U+FFFD and moves on by one byte.
inline char32_t decodeLeniently(const unsigned char*& bytes)
{
    char32_t value = 0;
    const std::size_t used = decodeSequence(bytes, ZeroTerminated, value);
    bytes += used != 0 ? used : 1;
    return used != 0 ? value : ReplacementCharacter;
}

/// Encodes `value` (at most U+10FFFF; lone surrogates are encoded like any
/// other value) into `out`, which has room for 4 bytes. Answers the number of
/// bytes written; no terminator is added.
inline std::size_t encodeSequence(char32_t value, char* out)
{
    if (value < 0x80) {
        out[0] = static_cast<char>(value);
        return 1;
    }
    if (value < 0x800) {
        out[0] = static_cast<char>(0xC0 | (value >> 6));
        out[1] = static_cast<char>(0x80 | (value & 0x3F));
        return 2;
    }
    if (value < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (value >> 12));
        out[1] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (value & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (value >> 18));
    out[1] = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (value & 0x3F));
    return 4;
}

} // namespace ov::utf8
