/*
 * Checks the conversions between wide text, where one wchar_t holds a whole code point, and
 * UTF-16, UTF-32, UTF-8, the current locale, Latin-1 and ASCII. The strict functions throw a
 * range_error on malformed input, while the narrowing ones put in a replacement character. Round
 * trips show what is kept, and tables of malformed sequences show what is refused. The last test
 * covers the rounding of byte counts for display.
 */
#include <ov/base/PathText.h>
#include <ov/base/StringConversion.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// U+1F600 as code point and as its UTF-16 surrogate pair.
const std::wstring grinning(1, wchar_t(0x1F600));
// 0x1F600 - 0x10000 is 0xF600; its upper ten bits, 0x3D, are added to 0xD800 and its lower ten,
// 0x200, to 0xDC00.
const std::u16string grinningUtf16 = { char16_t(0xD83D), char16_t(0xDE00) };

// Passes when the call throws std::range_error with the expected text. An exception of another
// type is not caught here, so it fails the calling test.
void expectBadConversion(const std::function<void()>& convert, const char* what)
{
    try {
        convert();
        ADD_FAILURE() << what << ": no exception";
    } catch (const std::range_error& error) {
        EXPECT_STREQ(error.what(), "bad conversion") << what;
    }
}

} // namespace

TEST(StringConversion, Utf16RoundTripsThroughSurrogatePairs)
{
    const std::wstring text = L"a\u00E9\u20AC" + grinning + L"z";
    const std::u16string utf16 = u"a\u00E9\u20AC" + grinningUtf16 + u"z";

    EXPECT_EQ(ov::to_u16string(text), utf16);
    EXPECT_EQ(ov::to_wstring(utf16), text);
    EXPECT_EQ(ov::to_u16string(text.data(), 3), u"a\u00E9\u20AC");
    // The length counts units of the source: five UTF-16 units are three letters and one surrogate
    // pair, so four wide characters.
    EXPECT_EQ(ov::to_wstring(utf16.data(), 5), text.substr(0, 4));
    // U+10FFFF is the last code point and uses the highest value of both surrogate halves.
    EXPECT_EQ(ov::to_u16string(std::wstring(1, wchar_t(0x10FFFF))),
        (std::u16string { char16_t(0xDBFF), char16_t(0xDFFF) }));
    EXPECT_TRUE(ov::to_wstring(std::u16string()).empty());
}

TEST(StringConversion, LoneLowSurrogatesPassThroughBothWays)
{
    // Only a low surrogate without a high one before it is let through; an unpaired high one is
    // refused, as the next test shows.
    const std::u16string utf16 = { u'x', char16_t(0xDC01), u'y' };
    const std::wstring wide = { L'x', wchar_t(0xDC01), L'y' };
    EXPECT_EQ(ov::to_wstring(utf16), wide);
    EXPECT_EQ(ov::to_u16string(wide), utf16);
    EXPECT_EQ(ov::to_u32string(wide), (std::u32string { U'x', char32_t(0xDC01), U'y' }));
}

TEST(StringConversion, MalformedTextIsABadConversion)
{
    const std::u16string highLast = { u'a', char16_t(0xD83D) };
    const std::u16string highThenLetter = { char16_t(0xD83D), u'a' };
    // The second and third units form a valid pair, but the first high surrogate has no partner,
    // so the whole text is refused.
    const std::u16string twoHighs = { char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00) };
    const std::wstring wideHigh = { L'a', wchar_t(0xD800) };
    const std::wstring wideTooLarge(1, wchar_t(0x110000));
    const std::u32string u32High = { char32_t(0xDBFF) };
    const std::u32string u32TooLarge = { char32_t(0x110000) };

    expectBadConversion([&] { ov::to_wstring(highLast); }, "UTF-16 high surrogate last");
    expectBadConversion([&] { ov::to_wstring(highThenLetter); }, "UTF-16 high surrogate alone");
    expectBadConversion([&] { ov::to_wstring(twoHighs); }, "UTF-16 two high surrogates");
    expectBadConversion([&] { ov::to_u16string(wideHigh); }, "wide high surrogate to UTF-16");
    expectBadConversion([&] { ov::to_u16string(wideTooLarge); }, "wide above U+10FFFF to UTF-16");
    expectBadConversion([&] { ov::to_u32string(wideHigh); }, "wide high surrogate to UTF-32");
    expectBadConversion([&] { ov::to_wstring(u32High); }, "UTF-32 high surrogate");
    expectBadConversion([&] { ov::to_wstring(u32TooLarge); }, "UTF-32 above U+10FFFF");
    expectBadConversion([&] { ov::wstring_to_utf8(wideHigh); }, "wide high surrogate to UTF-8");
}

TEST(StringConversion, Utf8EncodingRefusesWhatUtf8DecodingRefuses)
{
    // A lone low surrogate would be written as the bytes ED B0 80, which no
    // decoder takes back.
    const std::wstring lowSurrogates[] = {
        { L'a', wchar_t(0xDC00) },
        { wchar_t(0xDFFF) },
    };
    for (const std::wstring& text : lowSurrogates) {
        expectBadConversion([&] { ov::wstring_to_utf8(text); }, "wide low surrogate to UTF-8");
        EXPECT_FALSE(ov::wstring_to_path(text).has_value());
        expectBadConversion([&] { ov::to_path(text); }, "wide low surrogate to a path");
    }
    EXPECT_EQ(ov::wstring_to_current_locale({ L'a', wchar_t(0xDC00), L'b' }), "a?b");
    // Every text it does encode decodes to itself.
    const std::wstring text = L"a\u00E9\uD7FF\uE000\uFFFD" + grinning;
    // U+D7FF and U+E000 are the neighbours of the surrogate range, so a check that is off by one
    // at either end fails here.
    EXPECT_EQ(ov::utf8_to_wstring(ov::wstring_to_utf8(text)), text);
}

TEST(StringConversion, StoredTextFormsKeepLoneSurrogatesOfEitherKind)
{
    // Six units become five characters. The first D83D is followed by a letter and stays alone,
    // while the second joins with DE00 into U+1F600. DC01 and DBFF stand in the wrong order for a
    // pair, so both are kept, and going back gives the same units.
    const std::u16string utf16 = { char16_t(0xD83D), u'a', char16_t(0xD83D), char16_t(0xDE00),
        char16_t(0xDC01), char16_t(0xDBFF) };
    const std::wstring wide
        = { wchar_t(0xD83D), L'a', wchar_t(0x1F600), wchar_t(0xDC01), wchar_t(0xDBFF) };
    EXPECT_EQ(ov::to_wstring_keeping_surrogates(utf16), wide);
    EXPECT_EQ(ov::to_u16string_keeping_surrogates(wide), utf16);
    // Surrogates are tolerated, but a value above U+10FFFF has no UTF-16 form at all and still
    // throws.
    expectBadConversion(
        [] { ov::to_u16string_keeping_surrogates(std::wstring(1, wchar_t(0x110000))); },
        "stored text above U+10FFFF");
}

TEST(StringConversion, Utf32KeepsCodePoints)
{
    const std::u32string text = U"a\u00E9\U0001F600";
    EXPECT_EQ(ov::to_wstring(text), L"a\u00E9" + grinning);
    EXPECT_EQ(ov::to_u32string(ov::to_wstring(text)), text);
    EXPECT_EQ(ov::to_wstring(text.data(), 2), L"a\u00E9");
    EXPECT_TRUE(ov::to_u32string(std::wstring()).empty());
}

TEST(StringConversion, Utf8DecodesStrictly)
{
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const std::wstring wide = L"a\u00E9\u20AC" + grinning;
    EXPECT_EQ(ov::utf8_to_wstring(utf8), wide);
    EXPECT_EQ(ov::wstring_to_utf8(wide), utf8);
    // The test sets no locale, and the locale functions are expected to give the same results as
    // the UTF-8 ones.
    EXPECT_EQ(ov::current_locale_to_wstring(utf8), wide);
    EXPECT_EQ(ov::wstring_to_current_locale(wide), utf8);

    // Overlong forms are refused because they would give a character a second spelling: C0 AF
    // would decode to 0x2F, the slash. F4 90 80 80 would decode to 0x110000, one past the last
    // code point.
    const std::vector<std::pair<std::string, const char*>> malformed = {
        { "\xC3", "truncated sequence" },
        { "a\xA9", "stray continuation byte" },
        { "\xC3\x28", "lead without continuation" },
        { "\xC0\xAF", "overlong slash" },
        { "\xE0\x80\xAF", "overlong three-byte slash" },
        { "\xED\xA0\x80", "encoded high surrogate" },
        { "\xED\xB0\x80", "encoded low surrogate" },
        { "\xF4\x90\x80\x80", "above U+10FFFF" },
        { "\xF8\x88\x80\x80\x80", "five-byte form" },
        { "\xFF", "invalid byte" },
    };
    for (const auto& [text, what] : malformed) {
        expectBadConversion([&] { ov::utf8_to_wstring(text); }, what);
        expectBadConversion([&] { ov::current_locale_to_wstring(text); }, what);
    }
}

TEST(StringConversion, CurrentLocaleNarrowsInvalidTextInsteadOfThrowing)
{
    // One character that cannot be encoded changes the treatment of the whole text: the valid
    // U+00E9 also becomes a question mark, although it is written as UTF-8 when the text is well
    // formed.
    const std::wstring text = { L'a', wchar_t(0xD800), L'b', wchar_t(0x00E9) };
    EXPECT_EQ(ov::wstring_to_current_locale(text), "a?b?");
}

TEST(StringConversion, Latin1ReadsTheUpperControlRangeAsCodePage1252)
{
    // Bytes 0x80 to 0x9F follow code page 1252, so 0x80 is the euro sign. The five bytes without a
    // character there, 81, 8D, 8F, 90 and 9D, become U+FFFD. 0x7F and 0xA0 lie just outside that
    // range and keep their value.
    const std::vector<std::pair<unsigned char, wchar_t>> cases = {
        { 0x41, L'A' },
        { 0x7F, 0x7F },
        { 0x80, 0x20AC },
        { 0x81, 0xFFFD },
        { 0x8A, 0x0160 },
        { 0x8D, 0xFFFD },
        { 0x8F, 0xFFFD },
        { 0x90, 0xFFFD },
        { 0x93, 0x201C },
        { 0x9D, 0xFFFD },
        { 0x9F, 0x0178 },
        { 0xA0, 0xA0 },
        { 0xE9, 0xE9 },
        { 0xFF, 0xFF },
    };
    for (const auto& [byte, expected] : cases) {
        const std::wstring result = ov::latin1_to_wstring(std::string(1, char(byte)));
        ASSERT_EQ(result.size(), 1u);
        EXPECT_EQ(result[0], expected) << "byte " << int(byte);
    }
    // The length is given explicitly because the text contains a zero character, which must not
    // end the conversion.
    EXPECT_EQ(ov::latin1_to_wstring(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
}

TEST(StringConversion, StrictLatin1ReplacesEverythingOutsideLatin1)
{
    // Writing is stricter than reading: U+0080 and U+009F are replaced, and the euro sign is not
    // mapped back to 0x80. The emoji gives two question marks, one for each unit of its UTF-16
    // form.
    const std::wstring text = L"A\u007F\u0080\u009F\u00A0\u00E9\u00FF\u0100\u20AC" + grinning;
    EXPECT_EQ(ov::wstring_to_latin1_strict(text),
        "A\x7F??\xA0\xE9\xFF??"
        "??");
}

TEST(StringConversion, PlainAsciiGivesOneReplacementPerCharacter)
{
    // Here the emoji gives a single replacement, unlike in the Latin-1 conversion above.
    EXPECT_EQ(ov::to_plain_ascii_string(L"\u00E9" + grinning, '_'), "__");
    EXPECT_EQ(ov::to_plain_ascii_string(L"caf\u00E9 \u20AC5", '?'), "caf? ?5");
    // Nothing is dropped: a lone surrogate is a character of its own, while
    // UTF-16 units of a pair kept in a wide string count as one character.
    const std::pair<std::wstring, std::string> cases[] = {
        { { L'a', wchar_t(0xDC00), L'b' }, "a?b" },
        { { L'a', wchar_t(0xD83D), L'b' }, "a?b" },
        { { wchar_t(0xDC00), wchar_t(0xD83D) }, "??" },
        { { L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'b' }, "a?b" },
        { { wchar_t(0xD83D), wchar_t(0xDE00), wchar_t(0xDE00) }, "??" },
    };
    // In the last case the first two units pair up and give one question mark, and the leftover
    // 0xDE00 gives the other. A low surrogate before a high one is no pair, so it gives two.
    for (const auto& [text, ascii] : cases)
        EXPECT_EQ(ov::to_plain_ascii_string(text, '?'), ascii);
}

TEST(StringConversion, SiSizeRoundsHalfUpWithinTheChosenUnit)
{
    // The unit is chosen from the count before rounding, so 999999 is still shown in kB and rounds
    // to 1000 kB, not 1 MB. GB is the largest unit, and bigger counts just get more digits. The
    // maximum shows that rounding must not overflow: adding half a unit to it before dividing
    // would wrap around.
    const std::vector<std::pair<std::uint64_t, std::wstring>> cases = {
        { 0, L"0 B" },
        { 999, L"999 B" },
        { 1000, L"1 kB" },
        { 1499, L"1 kB" },
        { 1500, L"2 kB" },
        { 999999, L"1000 kB" },
        { 1000000, L"1 MB" },
        { 2500000, L"3 MB" },
        { 999999999, L"1000 MB" },
        { 1000000000, L"1 GB" },
        { 1234567890123, L"1235 GB" },
        { UINT64_MAX, L"18446744074 GB" },
    };
    for (const auto& [count, expected] : cases)
        EXPECT_EQ(ov::to_SI_size(count), expected) << count;
}
