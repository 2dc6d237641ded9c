#include "crash/FixedText.h"

#include <cerrno>
#include <unistd.h>

namespace ov::crash {

void appendHex(Appender& text, std::uint64_t value, int digits)
{
    char reversed[17];
    int count = 0;
    do {
        reversed[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count < digits && count < 16)
        reversed[count++] = '0';
    while (count > 0)
        text.append(reversed[--count]);
}

void appendDecimalPadded(Appender& text, std::uint64_t value, int digits)
{
    char reversed[21];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count < digits && count < 20)
        reversed[count++] = '0';
    while (count > 0)
        text.append(reversed[--count]);
}

void appendDecimal(Appender& text, std::int64_t value)
{
    if (value < 0) {
        text.append('-');
        // Negating in unsigned arithmetic keeps the most negative value.
        appendDecimalPadded(text, 0 - static_cast<std::uint64_t>(value), 0);
    } else {
        appendDecimalPadded(text, static_cast<std::uint64_t>(value), 0);
    }
}

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

bool isScalarValue(char32_t value)
{
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

/// Decodes one UTF-8 sequence at `text`; answers the number of bytes used.
std::size_t decodeOne(const unsigned char* text, char32_t& value)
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
        value = ReplacementCharacter;
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) {
            value = ReplacementCharacter;
            return 1;
        }
        value = (value << 6) | (text[i] & 0x3F);
    }
    if (value < minimum || !isScalarValue(value)) {
        value = ReplacementCharacter;
        return 1;
    }
    return length;
}

} // namespace

void utf8ToWide(const char* text, detail::TextAppender<wchar_t>& out)
{
    if (text == nullptr)
        return;
    auto bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes != 0) {
        char32_t value = 0;
        bytes += decodeOne(bytes, value);
        out.append(static_cast<wchar_t>(value));
    }
}

void wideToUtf8(const wchar_t* text, Appender& out)
{
    if (text == nullptr)
        return;
    for (; *text != L'\0'; ++text) {
        auto value = static_cast<char32_t>(*text);
        if (!isScalarValue(value))
            value = ReplacementCharacter;
        char encoded[5] = {};
        if (value < 0x80) {
            encoded[0] = static_cast<char>(value);
        } else if (value < 0x800) {
            encoded[0] = static_cast<char>(0xC0 | (value >> 6));
            encoded[1] = static_cast<char>(0x80 | (value & 0x3F));
        } else if (value < 0x10000) {
            encoded[0] = static_cast<char>(0xE0 | (value >> 12));
            encoded[1] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            encoded[2] = static_cast<char>(0x80 | (value & 0x3F));
        } else {
            encoded[0] = static_cast<char>(0xF0 | (value >> 18));
            encoded[1] = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
            encoded[2] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            encoded[3] = static_cast<char>(0x80 | (value & 0x3F));
        }
        // A character is written whole or not at all.
        if (out.length() + textLength(encoded) >= out.capacity())
            return;
        out.append(encoded);
    }
}

std::size_t textLength(const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

void writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void writeText(int fd, const char* text)
{
    if (text != nullptr)
        writeAll(fd, text, textLength(text));
}

} // namespace ov::crash
