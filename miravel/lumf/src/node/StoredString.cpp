/*
 * Converts between wide strings and their stored form, bytes with an `isUtf8` flag that tells
 * UTF-8 from Latin-1. Writing picks Latin-1 when every character fits and UTF-8 otherwise; reading
 * goes by the flag alone, so bytes and flag must stay together. Malformed UTF-8 and unpaired
 * surrogates become U+FFFD instead of ending the conversion.
 */
#include <lumf/node/StoredString.h>

#include <ov/base/StringConversion.h>

#include <algorithm>
#include <cstdint>

namespace lumf {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// The control codes 0x80 to 0x9F are left out, so a text holding one of them is stored as UTF-8.
bool fitsLatin1(wchar_t c)
{
    const auto code = static_cast<std::uint32_t>(c);
    return code < 0x80 || (code >= 0xA0 && code <= 0xFF);
}

bool allLatin1(const std::wstring& text)
{
    return std::all_of(text.begin(), text.end(), fitsLatin1);
}

// The lead byte carries the length and top bits, each following byte six more: U+20AC becomes E2
// 82 AC. Callers replace surrogates and codes above 0x10FFFF beforehand, as nothing is checked
// here.
void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

/// Decodes UTF-8 from a file, which may be malformed: every byte that does
/// not start a well-formed sequence gives U+FFFD.
std::wstring decodeUtf8(const std::string& bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    const auto byteAt = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char lead = byteAt(i);
        std::size_t length = 0;
        char32_t code = 0;
        // The least code that needs this length. It rejects overlong forms: C0 80 would decode to
        // 0, which is below 0x80.
        char32_t smallest = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            smallest = 0x10000;
        }
        // The length is tested first, so a sequence cut off by the end of the text is never read
        // past it.
        bool valid = length > 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (byteAt(i + k) & 0xC0) == 0x80;
            code = (code << 6) | (byteAt(i + k) & 0x3F);
        }
        valid
            = valid && code >= smallest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        out += wchar_t(valid ? code : replacementCharacter);
        // After a fault only one byte is skipped, so the next bytes get their own chance: E2 82 41
        // gives U+FFFD twice, then "A".
        i += valid ? length : 1;
    }
    return out;
}

} // namespace

std::string toUtf8(const std::wstring& wide)
{
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const auto code = static_cast<std::uint32_t>(wide[i]);
        const bool high = code >= 0xD800 && code <= 0xDBFF;
        const bool low = code >= 0xDC00 && code <= 0xDFFF;
        if (high && i + 1 < wide.size()) {
            const auto next = static_cast<std::uint32_t>(wide[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Joins a surrogate pair into one code: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. The extra increment steps over the low half.
                appendUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, high || low || code > 0x10FFFF ? replacementCharacter : char32_t(code));
    }
    return out;
}

StoredString StoredString::fromWString(const std::wstring& wide)
{
    // An empty text passes this test too and is stored as Latin-1.
    if (allLatin1(wide))
        return { ov::wstring_to_latin1_strict(wide), false };
    return { toUtf8(wide), true };
}

std::wstring StoredString::toWString() const
{
    return isUtf8 ? decodeUtf8(text) : ov::latin1_to_wstring(text);
}

std::string StoredString::toLatin1() const
{
    return isUtf8 ? ov::wstring_to_latin1_strict(decodeUtf8(text)) : text;
}

std::string StoredString::toAscii() const
{
    return isUtf8 ? ov::to_plain_ascii_string(decodeUtf8(text), '?') : text;
}

StoredStringList StoredStringList::fromWStrings(const std::vector<std::wstring>& wide)
{
    StoredStringList list;
    // The list has one flag for all its texts, so a single element outside Latin-1 turns every
    // element into UTF-8.
    list.isUtf8 = !std::all_of(wide.begin(), wide.end(), allLatin1);
    list.texts.reserve(wide.size());
    for (const std::wstring& element : wide)
        list.texts.push_back(list.isUtf8 ? toUtf8(element) : ov::wstring_to_latin1_strict(element));
    return list;
}

std::vector<std::wstring> StoredStringList::toWStrings() const
{
    std::vector<std::wstring> wide;
    wide.reserve(texts.size());
    for (const std::string& text : texts)
        wide.push_back(StoredString { text, isUtf8 }.toWString());
    return wide;
}

} // namespace lumf
