/*
 * Checks conversions between byte and wide strings, where an integer code picks the conversion.
 * The cases pin down what each code gives for good text, malformed input and characters the target
 * cannot hold: an exception, an empty string or question marks. The Windows-1252 conversion and
 * the prefix helper follow.
 */
#include <miravel/utils/PrefixedText.h>
#include <miravel/utils/StringConversion.h>

#include <ov/base/StringConversion.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace MIRAVEL::utils;

TEST(StringConversion, EncodingCodes)
{
    // Characters of one, two and four UTF-8 bytes: seven bytes become three wide characters, which
    // needs a 32-bit wchar_t.
    const std::string utf8 = "a\xc3\xa4\xf0\x9f\x98\x80";
    const std::wstring wide = L"a\u00e4\U0001F600";
    EXPECT_EQ(to_wstring(utf8, 0), wide);
    EXPECT_EQ(to_wstring(utf8, 0).size(), 3u);
    EXPECT_EQ(from_wstring(wide, 0), utf8);
    for (int code : { 2, 3, 4 }) {
        SCOPED_TRACE(code);
        EXPECT_EQ(to_wstring(utf8, code), wide);
        EXPECT_EQ(from_wstring(wide, code), utf8);
        EXPECT_EQ(to_wstring("\xff\xfe", code), L"");
    }
    EXPECT_EQ(to_wstring("abc", 6), L"abc");
    // One question mark per wide character, not per UTF-8 byte.
    EXPECT_EQ(from_wstring(wide, 6), "a??");
    for (int code : { 7, -1 }) {
        EXPECT_EQ(to_wstring("abc", code), L"");
        EXPECT_EQ(from_wstring(L"abc", code), "");
    }
    EXPECT_EQ(to_wstring("", 0), L"");
    try {
        // 0xC3 starts a two-byte sequence, and the string ends before its second byte.
        to_wstring("\xc3", 0);
        FAIL() << "no exception";
    } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "bad conversion");
    }
    EXPECT_EQ(wstringToNarrowAscii(L"x\u00e4"), "x?");
    EXPECT_EQ(ov::latin1_to_wstring("\x80\xe4"), L"\u20ac\u00e4");
}

TEST(StringConversion, NarrowingGivesNothingTheWideningRefuses)
{
    // UTF-8 cannot hold a lone low surrogate: its three-byte imitation would
    // be refused when read back.
    const std::wstring lone = { L'a', wchar_t(0xDC00) };
    for (int code : { 0, 5 }) {
        SCOPED_TRACE(code);
        try {
            from_wstring(lone, code);
            FAIL() << "no exception";
        } catch (const std::range_error& error) {
            EXPECT_STREQ(error.what(), "bad conversion");
        }
    }
    for (int code : { 2, 3, 4 })
        EXPECT_EQ(from_wstring(lone, code), "") << code;
}

TEST(StringConversion, Windows1252)
{
    std::string out = "stale";
    EXPECT_TRUE(toWindows1252(L"\u20ac", out, false));
    EXPECT_EQ(out, "\x80");
    // With true even the euro sign is refused, though 0x80 stands for it.
    EXPECT_FALSE(toWindows1252(L"\u20ac", out, true));
    EXPECT_TRUE(toWindows1252(L"a\u00e4", out, true));
    EXPECT_EQ(out, "a\xe4");
    EXPECT_TRUE(toWindows1252(L"\ufffd", out, false));
    EXPECT_EQ(out, "\x81");
    EXPECT_FALSE(toWindows1252(L"\u0100", out, false));
    EXPECT_FALSE(toWindows1252(L"\u0100", out, true));
}

TEST(PrefixedText, TheBytesWidenedBeforeTheText)
{
    EXPECT_EQ(MIRAVEL::utils::prefixedText("Reading material ", L"Gl\u00e4nzend"),
        L"Reading material Gl\u00e4nzend");
    // 0xE9 is widened by value; as UTF-8 it would be an incomplete sequence.
    EXPECT_EQ(MIRAVEL::utils::prefixedText("\xe9", L""), std::wstring(1, L'\u00e9'));
}
