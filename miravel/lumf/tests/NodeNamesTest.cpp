/*
 * Checks the text rules behind node names and paths: escaping and decoding, index names, unique
 * names, path splitting and code page conversion. The functions are called directly on strings,
 * without a file, and escaped names are also decoded again to show that no text is lost.
 */
#include <lumf/NodeNames.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(NodeNames, InvalidCharactersAndSequencesAreEscaped)
{
    // A dot is escaped just at the end of a name and "$" just before "(", so "a.b" and "$x(" stay
    // as they are. Neighbouring escaped characters share one run joined by "+", and a character
    // beyond U+FFFF is one code point, not two surrogates.
    const struct {
        std::wstring name;
        std::string expected;
    } cases[] = {
        { L"a.b", "a.b" },
        { L"a.", "a<U+002E>" },
        { L"..", ".<U+002E>" },
        { L"$(x)", "<U+0024>(x)" },
        { L"$x(", "$x(" },
        { L"a:b", "a<U+003A>b" },
        { L"a::b", "a<U+003A+003A>b" },
        { L"\"*/:<>?\\|", "<U+0022+002A+002F+003A+003C+003E+003F+005C+007C>" },
        { L"caf\u00e9", "caf<U+00E9>" },
        { L"\U0001F600", "<U+1F600>" },
        { L"plain name", "plain name" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lumf::makeValidNodeName(c.name), c.expected);
}

TEST(NodeNames, EscapedNamesDecodeBackToTheirText)
{
    const struct {
        std::wstring text;
        std::string name;
    } cases[] = {
        { L"a:b", "a<U+003A>b" },
        { L"x.", "x<U+002E>" },
        { L"$(", "<U+0024>(" },
        { L"::", "<U+003A+003A>" },
        { L"\U0001F600", "<U+1F600>" },
        { L"\U0010FFFF", "<U+10FFFF>" },
        { L"a\u00e9\u20ac/b", "a<U+00E9+20AC+002F>b" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lumf::makeValidNodeName(c.text), c.name);
        EXPECT_EQ(lumf::decodeNodeName(c.name), c.text) << c.name;
    }
}

TEST(NodeNames, PlainAndMalformedNamesStillDisplay)
{
    // Names written by other tools: Latin-1 bytes, Windows-1252 bytes and
    // broken escape runs all give something to show.
    EXPECT_EQ(lumf::decodeNodeName("caf\xe9"), L"caf\u00e9");
    // This lone byte is not valid UTF-8 and is read as Windows-1252.
    EXPECT_EQ(lumf::decodeNodeName("\x80"), L"\u20ac");
    EXPECT_EQ(lumf::decodeNodeName("<U+ZZZZ>").substr(0, 1), L"\ufffd");
    // U+10FFFF is the last code point, so this escape gives the replacement character. In the next
    // case the valid 0041 is kept and the broken rest is replaced.
    EXPECT_EQ(lumf::decodeNodeName("<U+110000>"), L"\ufffd");
    EXPECT_EQ(lumf::decodeNodeName("<U+0041?>"), L"A\ufffd");
}

TEST(NodeNames, IndexNames)
{
    // The last one is 2^32, so an index name is not limited to 32 bits.
    for (const char* name : { "0", "1", "10", "4294967296" })
        EXPECT_TRUE(lumf::isIndexName(name)) << name;
    // Just the canonical decimal spelling counts: no sign, space or leading zero.
    for (const char* name : { "", "00", "01", "1a", "+1", "-1", " 1", "1 " })
        EXPECT_FALSE(lumf::isIndexName(name)) << name;
    EXPECT_EQ(lumf::toDecimalString(-12), "-12");
    EXPECT_EQ(lumf::toDecimalString(std::size_t { 18446744073709551615u }), "18446744073709551615");
}

TEST(NodeNames, UniqueNamesCountUpFromOne)
{
    const std::vector<std::string> list { "Resource", "Resource_1", "Resource_3" };
    const std::set<std::string> set(list.begin(), list.end());
    // Takes the lowest free number, here the gap between 1 and 3, and a free name is returned
    // unchanged.
    EXPECT_EQ(lumf::makeUniqueName("Resource", list, "_"), "Resource_2");
    EXPECT_EQ(lumf::makeUniqueName("Resource", set, "_"), "Resource_2");
    EXPECT_EQ(lumf::makeUniqueName("Other", list, "_"), "Other");
    EXPECT_EQ(lumf::makeUniqueName("Resource", set, " "), "Resource 1");
}

TEST(NodeNames, SplittingPathsDropsEmptyComponents)
{
    // The old entry shows that the output is cleared first. "." and ".." are kept as components.
    std::vector<std::string> components { "stale" };
    lumf::splitNodePath("//a\\\\b/./..//c/", components);
    EXPECT_EQ(components, (std::vector<std::string> { "a", "b", ".", "..", "c" }));
    lumf::splitNodePath("/\\/", components);
    EXPECT_TRUE(components.empty());
    lumf::splitNodePath("", components);
    EXPECT_TRUE(components.empty());
}

TEST(NodeNames, CodePageConversions)
{
    EXPECT_EQ(lumf::toWindows1252(L"a\u00e4\u20ac\u0178"), std::string("a\xe4\x80\x9f"));
    // One character without a Windows-1252 byte fails the whole conversion, while empty text
    // succeeds with an empty string.
    EXPECT_EQ(lumf::toWindows1252(L"\u0100"), std::nullopt);
    EXPECT_EQ(lumf::toWindows1252(L""), std::string());
    EXPECT_EQ(lumf::latin1ToWString("a\xe4\xff"), L"a\u00e4\u00ff");
}
