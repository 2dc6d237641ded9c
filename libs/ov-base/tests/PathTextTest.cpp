/*
 * Checks that file names survive the trip through wide text, even names that are not valid UTF-8.
 * Valid sequences become code points, and a byte that fits none is carried as a low surrogate,
 * 0xDC00 plus the byte, which to_path turns back into that byte. The tests compare native bytes,
 * wide text and the display form, then check that other surrogates are refused and that the plain
 * text conversions do not accept carried bytes.
 */
#include <ov/base/PathText.h>
#include <ov/base/StringConversion.h>
#include <ov/base/TextError.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

/// The wide character that carries a byte that is not UTF-8.
wchar_t carried(unsigned char byte)
{
    // Byte 0xE9 becomes U+DCE9. Bytes below 0x80 are valid UTF-8 by themselves, so real names give
    // values from 0xDC80 to 0xDCFF.
    return static_cast<wchar_t>(0xDC00 + byte);
}

void expectNoPathNamed(const std::wstring& text, const char* what)
{
    // The two conversions report the same refusal differently: wstring_to_path returns an empty
    // optional, and to_path throws.
    EXPECT_FALSE(ov::wstring_to_path(text).has_value()) << what;
    try {
        ov::to_path(text);
        ADD_FAILURE() << what << ": no exception";
    } catch (const ov::TextError& error) {
        EXPECT_STREQ(error.what(), "bad conversion") << what;
    }
}

} // namespace

TEST(PathText, NamesOfEveryScriptAreTheirUtf8BytesWhateverTheLocale)
{
    // The standard conversions would go through the "C" locale here and
    // refuse every one of these names.
    const std::wstring name = L"/d\u00e9mo/\u03a9\u03bc\u03ad\u03b3\u03b1/\u6750\u6599 \U0001F600";
    const std::string bytes = "/d\xc3\xa9mo/\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1/"
                              "\xe6\x9d\x90\xe6\x96\x99 \xf0\x9f\x98\x80";
    EXPECT_EQ(ov::to_path(name).native(), bytes);
    EXPECT_EQ(ov::wstring_to_path(name)->native(), bytes);
    EXPECT_EQ(ov::path_to_wstring(fs::path(bytes)), name);
    EXPECT_TRUE(ov::is_utf8_name(fs::path(bytes)));
    // The check looks for carried bytes, not for characters outside ASCII, so accented letters and
    // the emoji do not count.
    EXPECT_FALSE(ov::carries_non_utf8_bytes(name));
    EXPECT_EQ(ov::path_to_display_wstring(fs::path(bytes)), name);
}

TEST(PathText, NamesThatAreNotUtf8KeepEveryByteThroughWideText)
{
    // A malformed sequence gives up its bytes one at a time, so whatever
    // follows a bad byte is read on its own merits.
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring text;
    };
    // In the cut sequence, E2 and 82 are carried one by one and C3 A9 still reads as U+00E9. The
    // encoded low surrogate matters most: ED B3 A9 would decode to U+DCE9, the very character that
    // carries byte E9, and two different names would then share one text. Carrying its three bytes
    // keeps them apart.
    const Case cases[] = {
        { "Latin-1 letter", "Caf\xe9", { L'C', L'a', L'f', carried(0xe9) } },
        { "cut two-byte sequence", "Caf\xc3", { L'C', L'a', L'f', carried(0xc3) } },
        { "byte-order mark of UTF-16", "\xff\xfe", { carried(0xff), carried(0xfe) } },
        { "cut sequence before a valid one", "\xe2\x82\xc3\xa9",
            { carried(0xe2), carried(0x82), L'\u00e9' } },
        { "stray continuation byte in a folder", "/d\x80/x",
            { L'/', L'd', carried(0x80), L'/', L'x' } },
        { "overlong slash", "a\xc0\xaf", { L'a', carried(0xc0), carried(0xaf) } },
        { "encoded low surrogate", "\xed\xb3\xa9",
            { carried(0xed), carried(0xb3), carried(0xa9) } },
        { "above U+10FFFF", "\xf4\x90\x80\x80",
            { carried(0xf4), carried(0x90), carried(0x80), carried(0x80) } },
        { "five-byte form", "\xf8\x88", { carried(0xf8), carried(0x88) } },
        { "valid and invalid mixed", "\xc3\xa9\xe9\xf0\x9f\x98\x80",
            { L'\u00e9', carried(0xe9), wchar_t(0x1F600) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path(c.bytes);
        EXPECT_EQ(ov::path_to_wstring(path), c.text);
        EXPECT_EQ(ov::to_path(c.text).native(), c.bytes);
        ASSERT_TRUE(ov::wstring_to_path(c.text).has_value());
        EXPECT_EQ(ov::wstring_to_path(c.text)->native(), c.bytes);
        // These two answers have to agree: a name is not UTF-8 exactly when its wide text carries
        // a byte.
        EXPECT_FALSE(ov::is_utf8_name(path));
        EXPECT_TRUE(ov::carries_non_utf8_bytes(c.text));
        // Shown, each carried byte is a replacement character.
        std::wstring shown = c.text;
        // The display form swaps characters one for one, so its length matches the carried text.
        // It cannot be turned back into the name, because the byte values are gone.
        for (wchar_t& character : shown)
            if (character >= 0xDC80 && character <= 0xDCFF)
                character = 0xFFFD;
        EXPECT_EQ(ov::path_to_display_wstring(path), shown);
        EXPECT_EQ(ov::without_carried_bytes(c.text), shown);
    }
}

TEST(PathText, EveryPairOfBytesComesBackAsItWas)
{
    // Starts at 1 because a POSIX file name cannot contain a zero byte. The 255 * 255 pairs cover
    // every lead byte with every following byte, and the x in front shows that a bad byte does not
    // disturb what precedes it.
    for (int first = 1; first < 256; ++first)
        for (int second = 1; second < 256; ++second) {
            const std::string bytes = { 'x', char(first), char(second) };
            const fs::path path(bytes);
            const std::wstring text = ov::path_to_wstring(path);
            // Stops at the first failing pair, so that one fault does not print thousands of
            // messages.
            ASSERT_EQ(ov::to_path(text).native(), bytes) << first << " " << second;
            ASSERT_EQ(ov::is_utf8_name(path), !ov::carries_non_utf8_bytes(text))
                << first << " " << second;
        }
}

TEST(PathText, TextsThatNoNameGivesAreABadConversion)
{
    expectNoPathNamed({ L'a', wchar_t(0xD800) }, "high surrogate");
    // U+DC80 alone would be a carried byte, but the high surrogate before it makes the whole text
    // invalid.
    expectNoPathNamed({ wchar_t(0xDBFF), wchar_t(0xDC80) }, "surrogate pair");
    // U+DC00-U+DC7F would carry ASCII bytes, which are always valid UTF-8.
    expectNoPathNamed({ wchar_t(0xDC00) }, "low surrogate of an ASCII byte");
    expectNoPathNamed({ wchar_t(0xDC7F) }, "last low surrogate of an ASCII byte");
    // U+DCFF carries the last byte value, 0xFF, so U+DD00 is the first value past the range.
    expectNoPathNamed({ wchar_t(0xDD00) }, "low surrogate past the carried bytes");
    expectNoPathNamed({ wchar_t(0xDFFF) }, "last low surrogate");
    expectNoPathNamed({ wchar_t(0x110000) }, "above U+10FFFF");
}

TEST(PathText, TextConversionsStayStrictAboutCarriedBytes)
{
    // Only paths carry bytes: as text, a name that is not UTF-8 is refused,
    // never read as another name.
    const std::wstring text = ov::path_to_wstring(fs::path("Caf\xe9"));
    EXPECT_THROW(ov::wstring_to_utf8(text), std::range_error);
    EXPECT_THROW(ov::utf8_to_wstring("Caf\xe9"), std::range_error);
    // The locale conversion does not throw; it puts a question mark in place of the carried byte.
    EXPECT_EQ(ov::wstring_to_current_locale(text), "Caf?");
}
