/*
 * Pins down how encodeEscapedString writes wide text with escapes such as <U+003A>, and how
 * decodeEscapedString reads them back. Two tables fix single cases, and a random run then checks
 * that decoding undoes encoding.
 */
#include <miravel/utils/EscapedString.h>

#include <gtest/gtest.h>

#include <random>

using namespace MIRAVEL::utils;

namespace {

// `<` is in the set, so plain text cannot pass for an escape.
const char* const forbidden = "\"*/:<>?\\|";
// The cases expect `$(` to lose only its `$`, and `.` to be escaped at the end of a text but not
// inside report.txt.
const std::vector<std::string> sequences { "$(", "." };

std::string encode(const std::wstring& text)
{
    return encodeEscapedString(text, false, forbidden, sequences);
}

} // namespace

TEST(EscapedString, Encoding)
{
    struct Case {
        std::wstring text;
        std::string encoded;
    };
    // Neighbouring escaped characters share one pair of brackets. A surrogate pair becomes one
    // code point; a high surrogate without its partner swallows the next character, here the x.
    const Case cases[] = {
        { L"", "" },
        { L"report.txt", "report.txt" },
        { L"a:b", "a<U+003A>b" },
        { L"\u00e4\u00f6", "<U+00E4+00F6>" },
        { L"\U0001F600", "<U+1F600>" },
        { L"end.", "end<U+002E>" },
        { L"$(x)", "<U+0024>(x)" },
        { std::wstring(L"a\0b", 3), "a<U?>b" },
        { L"\ufffd", "<U?>" },
        { std::wstring(1, wchar_t(0xDC00)), "<U?>" },
        { std::wstring { wchar_t(0xD83D), wchar_t(0xDE00) }, "<U+1F600>" },
        { std::wstring { wchar_t(0xD83D), L'x', L'y' }, "<U?>y" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(encode(c.text), c.encoded);
    }
    // With `true` the character is expected as the single byte 0xE4, not as an escape.
    EXPECT_EQ(encodeEscapedString(L"\u00e4", true, nullptr, {}), "\xe4");
}

TEST(EscapedString, Decoding)
{
    struct Case {
        std::string encoded;
        std::wstring text;
    };
    // Zero, surrogates, values above 10FFFF and seven digits all decode to U+FFFD. Raw bytes read
    // as Windows-1252, where 0x80 is the euro sign and 0x81 is unassigned.
    const Case cases[] = {
        { "<U+00E4>?", L"\u00e4?" },
        { "<U+0000>", L"\ufffd" },
        { "<U+110000>", L"\ufffd" },
        { "<U+D800>", L"\ufffd" },
        { "<U?>", L"\ufffd" },
        { "<U+1234567>", L"\ufffd" },
        { "<U+1f600>", L"\U0001F600" },
        { "<U+0041>x", L"Ax" },
        { "<U+0041x", L"\ufffdx" },
        { "\x80\x81\xe4", L"\u20ac\ufffd\u00e4" },
        { "<Ux", L"<Ux" },
        { std::string("ab\0cd", 5), L"ab" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(decodeEscapedString(c.encoded), c.text);
    }
}

TEST(EscapedString, RandomTextsRoundTrip)
{
    // A fixed seed, so a failing text comes up again on the next run.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> length(0, 12);
    std::uniform_int_distribution<int> kind(0, 3);
    for (int round = 0; round < 500; ++round) {
        std::wstring text;
        for (int i = length(random); i > 0; --i) {
            wchar_t c = 0;
            switch (kind(random)) {
            case 0:
                // Starts at 1, because a null character encodes to <U?> and would not come back.
                c = static_cast<wchar_t>(std::uniform_int_distribution<int>(1, 0x7F)(random));
                break;
            case 1:
                c = static_cast<wchar_t>(std::uniform_int_distribution<int>(0x80, 0xFF)(random));
                break;
            case 2:
                // Stops below the surrogates, which do not survive alone.
                c = static_cast<wchar_t>(std::uniform_int_distribution<int>(0x100, 0xD7FF)(random));
                break;
            default:
                c = static_cast<wchar_t>(
                    std::uniform_int_distribution<int>(0x10000, 0x10FFFF)(random));
            }
            text += c;
        }
        const std::string encoded = encode(text);
        for (char byte : encoded)
            ASSERT_LT(static_cast<unsigned char>(byte), 0x80u);
        ASSERT_EQ(decodeEscapedString(encoded), text) << encoded;
    }
}
