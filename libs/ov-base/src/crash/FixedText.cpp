/*
 * Formats numbers, converts between UTF-8 and wide text, and writes to file descriptors, using
 * only small local arrays and the caller's buffer. Numbers are built backwards, lowest digit
 * first, and then appended in reverse. The file descriptor functions report no failure, so callers
 * cannot tell a short write from a full one.
 */
#include "crash/FixedText.h"

#include "Utf8Sequence.h"

#include <cerrno>
#include <unistd.h>

namespace ov::crash {

void appendHex(Appender& text, std::uint64_t value, int digits)
{
    char reversed[17];
    int count = 0;
    // The body runs at least once so that zero still gets a digit. For 0x2F and 4 digits the array
    // becomes F, 2, 0, 0 and is appended as 002F.
    do {
        reversed[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    // `digits` is a minimum, never a cut: longer values keep all their digits. The limit of 16 is
    // the full width of a 64-bit value and keeps the padding inside the array.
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
    // The largest 64-bit value has 20 decimal digits, so padding stops there whatever `digits`
    // asks for.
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

void utf8ToWide(const char* text, detail::TextAppender<wchar_t>& out)
{
    if (text == nullptr)
        return;
    auto bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes != 0)
        out.append(static_cast<wchar_t>(utf8::decodeLeniently(bytes)));
}

void wideToUtf8(const wchar_t* text, Appender& out)
{
    if (text == nullptr)
        return;
    for (; *text != L'\0'; ++text) {
        auto value = static_cast<char32_t>(*text);
        if (!utf8::isScalarValue(value))
            value = utf8::ReplacementCharacter;
        // Room for the longest UTF-8 sequence, 4 bytes, and the zero that ends it for append().
        char encoded[5] = {};
        const std::size_t length = utf8::encodeSequence(value, encoded);
        // A character is written whole or not at all.
        if (out.length() + length >= out.capacity())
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
        // A write may take only part of the data; the loop goes on with the remainder.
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
