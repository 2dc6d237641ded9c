/*
 * Converts wide text to a byte string and back, writing characters that may not stand as they are
 * as hexadecimal code points in groups such as "<U+20AC+4E2D>". The encoder opens a group at the
 * first such character and closes it before the next plain one or at the end. The decoder tracks
 * the same two states, and turns malformed items into U+FFFD instead of failing.
 */
#include <miravel/utils/EscapedString.h>

#include "Windows1252.h"

#include <cstdio>
#include <cstring>

namespace MIRAVEL::utils {

namespace {

bool isHighSurrogate(unsigned long c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(unsigned long c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Only the first two characters of a sequence are compared. A sequence of one character matches
// only where `next` is 0, as at the end of the text.
bool formsSequence(wchar_t c, wchar_t next, const std::vector<std::string>& sequences)
{
    for (const std::string& sequence : sequences) {
        if (sequence.empty())
            continue;
        const auto first = static_cast<unsigned char>(sequence[0]);
        const auto second = sequence.size() > 1 ? static_cast<unsigned char>(sequence[1]) : 0u;
        if (static_cast<unsigned long>(c) == first && static_cast<unsigned long>(next) == second)
            return true;
    }
    return false;
}

bool isPlain(wchar_t c, wchar_t next, bool allowLatin1, const char* forbidden,
    const std::vector<std::string>& sequences)
{
    const auto value = static_cast<unsigned long>(c);
    // 0x80 to 0x9F are never plain, even with `allowLatin1`, because the decoder reads those bytes
    // as Windows-1252. Excluding 0 also keeps strchr below from matching the terminator of
    // `forbidden`.
    const bool representable
        = (value != 0 && value < 0x80) || (allowLatin1 && value >= 0xA0 && value <= 0xFF);
    if (!representable)
        return false;
    if (forbidden && std::strchr(forbidden, static_cast<int>(value)))
        return false;
    return !formsSequence(c, next, sequences);
}

void appendItem(std::string& out, unsigned long codePoint)
{
    // Both come back from the decoder as U+FFFD, so a NUL does not survive the round trip.
    if (codePoint == 0 || codePoint == 0xFFFD) {
        out += '?';
        return;
    }
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "+%04lX", codePoint);
    out += buffer;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// A literal "<U+" in the text would be decoded as a group unless `sequences` holds "<U", which
// makes the '<' itself an item, +003C.
std::string encodeEscapedString(const std::wstring& text, bool allowLatin1, const char* forbidden,
    const std::vector<std::string>& sequences)
{
    std::string out;
    bool groupOpen = false;
    for (std::size_t i = 0; i < text.size();) {
        const wchar_t c = text[i];
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
        if (isPlain(c, next, allowLatin1, forbidden, sequences)) {
            if (groupOpen)
                out += '>';
            groupOpen = false;
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (!groupOpen)
            out += "<U";
        groupOpen = true;
        const auto value = static_cast<unsigned long>(c);
        if (isHighSurrogate(value)) {
            if (i + 1 < text.size() && isLowSurrogate(static_cast<unsigned long>(next))) {
                // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written "+1F600".
                appendItem(out,
                    0x10000 + ((value - 0xD800) << 10)
                        + (static_cast<unsigned long>(next) - 0xDC00));
                i += 2;
            } else {
                // A high surrogate swallows the unit after it, as UTF-16
                // decoding would.
                out += '?';
                i += i + 1 < text.size() ? 2 : 1;
            }
        } else if (isLowSurrogate(value)) {
            out += '?';
            ++i;
        } else {
            appendItem(out, value);
            ++i;
        }
    }
    if (groupOpen)
        out += '>';
    return out;
}

std::wstring decodeEscapedString(const std::string& text)
{
    std::wstring out;
    // Without a NUL, find returns npos and the whole text is read.
    const std::size_t end = std::min(text.size(), text.find('\0'));
    bool inGroup = false;
    std::size_t i = 0;
    while (i < end) {
        const char c = text[i];
        if (!inGroup) {
            if (c == '<' && i + 2 < end && text[i + 1] == 'U'
                && (text[i + 2] == '+' || text[i + 2] == '?')) {
                inGroup = true;
                // Leaves `i` on the '+' or '?', which the group branch reads as its first item.
                i += 2;
                continue;
            }
            const auto byte = static_cast<unsigned char>(c);
            out += byte >= 0x80 && byte <= 0x9F ? windows1252Character(byte)
                                                : static_cast<wchar_t>(byte);
            ++i;
            continue;
        }
        if (c == '+') {
            ++i;
            // Leading zeros don't count towards the six digits allowed, but an item of zeros alone
            // is left with no digits and becomes U+FFFD.
            while (i < end && text[i] == '0')
                ++i;
            unsigned long value = 0;
            std::size_t digits = 0;
            while (i < end && hexValue(text[i]) >= 0) {
                // Stopping at seven digits keeps `value` from overflowing, while `digits` counts
                // on so that the overlong item is rejected.
                if (digits < 7)
                    value = value * 16 + static_cast<unsigned long>(hexValue(text[i]));
                ++digits;
                ++i;
            }
            const bool terminated = i < end && (text[i] == '+' || text[i] == '>' || text[i] == '?');
            const bool valid = terminated && digits >= 1 && digits <= 6 && value <= 0x10FFFF
                && !(value >= 0xD800 && value <= 0xDFFF);
            out += valid ? static_cast<wchar_t>(value) : L'\uFFFD';
        } else if (c == '?') {
            out += L'\uFFFD';
            ++i;
        } else if (c == '>') {
            inGroup = false;
            ++i;
        } else {
            // The character is not consumed: the next pass reads it again as text outside the
            // group.
            inGroup = false;
        }
    }
    return out;
}

} // namespace MIRAVEL::utils
