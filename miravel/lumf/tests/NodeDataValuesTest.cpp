/*
 * Tests the value types and helpers beneath the node data calls without opening a file: the choice
 * between Latin-1 and UTF-8, the treatment of malformed text, data type names, table columns, path
 * texts, the parent chain and chunk sizes. Where a test walks a table of inputs and expected
 * results, a new case needs only a new row. The chunk test reaches into the library's src folder
 * for its header, as it checks an internal function.
 */
#include <lumf/node/DataTable.h>
#include <lumf/node/DataType.h>
#include <lumf/node/NodeHelpers.h>
#include <lumf/node/StoredString.h>

#include "../src/node/DatasetLayout.h"
#include "NodeDataTestSupport.h"

#include <gtest/gtest.h>

using lumf::StoredString;
using lumf::StoredStringList;

TEST(NodeData, WideTextIsStoredAsLatin1OnlyWhenEveryCharacterFits)
{
    // U+00A0 and U+00FF are the ends of the upper range that stays at one byte each. A single
    // character outside it moves the whole text to UTF-8, so é grows to two bytes beside the
    // emoji.
    const struct {
        std::wstring wide;
        std::string bytes;
        bool utf8;
    } cases[] = {
        { L"", "", false },
        { L"plain", "plain", false },
        { L"caf\u00e9 \u00ff\u00a0", "caf\xe9 \xff\xa0", false },
        { L"5 \u20ac", "5 \xe2\x82\xac", true },
        // C1 controls would read back as Windows-1252 characters.
        { L"a\u0085", "a\xc2\x85", true },
        { L"\u009f", "\xc2\x9f", true },
        { L"\u00e9\U0001F600", "\xc3\xa9\xf0\x9f\x98\x80", true },
    };
    for (const auto& c : cases) {
        const StoredString stored = StoredString::fromWString(c.wide);
        EXPECT_EQ(stored.text, c.bytes);
        EXPECT_EQ(stored.isUtf8, c.utf8);
        EXPECT_EQ(stored.toWString(), c.wide);
    }
}

TEST(NodeData, StoredTextConvertsToWideLatin1AndAscii)
{
    // Each malformed byte becomes one U+FFFD, so the two bytes of a cut euro sign give two, and
    // then two question marks in the narrow forms. For valid UTF-8, toLatin1 keeps é as 0xE9 while
    // toAscii replaces it.
    const struct {
        StoredString stored;
        std::wstring wide;
        std::string latin1;
        std::string ascii;
    } cases[] = {
        // Latin-1 bytes: 0x80-0x9F through Windows-1252; narrow forms unchanged.
        { { "\x80 \xe9", false }, L"\u20ac \u00e9", "\x80 \xe9", "\x80 \xe9" },
        { { "caf\xc3\xa9 \xe2\x82\xac", true }, L"caf\u00e9 \u20ac", "caf\xe9 ?", "caf? ?" },
        // Malformed UTF-8 from a file: truncated, overlong, surrogate, stray continuation.
        { { "a\xe2\x82", true }, L"a\ufffd\ufffd", "a??", "a??" },
        { { "\xc0\xaf", true }, L"\ufffd\ufffd", "??", "??" },
        { { "\xed\xa0\x80", true }, L"\ufffd\ufffd\ufffd", "???", "???" },
        { { "\x80z", true }, L"\ufffdz", "?z", "?z" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.stored.toWString(), c.wide) << c.stored.text;
        EXPECT_EQ(c.stored.toLatin1(), c.latin1) << c.stored.text;
        EXPECT_EQ(c.stored.toAscii(), c.ascii) << c.stored.text;
    }
}

TEST(NodeData, OneElementNeedingUtf8MakesTheWholeListUtf8)
{
    const StoredStringList mixed = StoredStringList::fromWStrings({ L"\u00e9t\u00e9", L"\u20ac" });
    EXPECT_TRUE(mixed.isUtf8);
    EXPECT_EQ(mixed.texts, (std::vector<std::string> { "\xc3\xa9t\xc3\xa9", "\xe2\x82\xac" }));
    EXPECT_EQ(mixed.toWStrings(), (std::vector<std::wstring> { L"\u00e9t\u00e9", L"\u20ac" }));

    const StoredStringList latin = StoredStringList::fromWStrings({ L"\u00e9t\u00e9", L"x" });
    EXPECT_FALSE(latin.isUtf8);
    EXPECT_EQ(latin.texts, (std::vector<std::string> { "\xe9t\xe9", "x" }));
}

// The pair 0xD83D 0xDE00 stands for 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which takes four
// UTF-8 bytes.
TEST(NodeData, Utf8OfSurrogatesAndOutOfRangeValues)
{
    // A pair kept as two UTF-16 units is one character; lone halves are not text.
    EXPECT_EQ(lumf::toUtf8(std::wstring { wchar_t(0xD83D), wchar_t(0xDE00) }), "\xf0\x9f\x98\x80");
    // Only the lone half is replaced; the letter after it must not be swallowed as its partner.
    EXPECT_EQ(lumf::toUtf8(std::wstring { wchar_t(0xD83D), L'a' }),
        "\xef\xbf\xbd"
        "a");
    EXPECT_EQ(lumf::toUtf8(std::wstring { wchar_t(0xDE00) }), "\xef\xbf\xbd");
    // One past the last Unicode code point, 0x10FFFF; holding it in one element needs a 32-bit
    // wchar_t.
    EXPECT_EQ(lumf::toUtf8(std::wstring { wchar_t(0x110000) }), "\xef\xbf\xbd");
    // These are edges of the encoded lengths: U+07FF is the last of two bytes, U+0800 the first
    // and U+FFFF the last of three.
    EXPECT_EQ(lumf::toUtf8(L"\u07ff\u0800\uffff"), "\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf");
}

TEST(NodeData, DataTypeNamesValuesAndUnlistedNames)
{
    using lumf::DataType;
    const std::pair<const wchar_t*, DataType::value_type> listed[] = {
        { L"boolean", DataType::boolean },
        { L"half", DataType::half },
        { L"link", DataType::link },
        { L"timestamp", DataType::timestamp },
    };
    for (const auto& [name, value] : listed) {
        EXPECT_EQ(DataType(name).value(), value);
        EXPECT_EQ(DataType(value).wstring(), name);
    }
    // An unlisted name keeps its text and takes the value 4. The same value built from the number
    // alone counts as not set.
    const DataType unlisted(L"weird");
    EXPECT_TRUE(unlisted.isSetButUnknown());
    EXPECT_EQ(int(unlisted.value()), 4);
    EXPECT_EQ(unlisted.wstring(), L"weird");
    EXPECT_FALSE(DataType(DataType::value_type(4)).isSet());
    EXPECT_FALSE(DataType(L"").isSet());
}

TEST(NodeData, TableColumnsHoldOneVectorOfTheirType)
{
    lumf::DataColumn column { std::vector<std::int16_t> { 1, 2, 3 } };
    EXPECT_EQ(column.size(), 3u);
    ASSERT_NE(column.as<std::int16_t>(), nullptr);
    // A column answers only for the element type it holds and does not convert, so callers must
    // test for null.
    EXPECT_EQ(column.as<float>(), nullptr);
}

TEST(NodeData, PathTextHelpers)
{
    // A leading slash or backslash makes a path absolute; a separator further in, or a text such
    // as $(MATERIAL), does not.
    const std::pair<std::string, bool> absolute[] = { { "", false }, { "/a", true },
        { "\\a", true }, { "a/b", false }, { "$(MATERIAL)", false } };
    for (const auto& [path, expected] : absolute)
        EXPECT_EQ(lumf::isAbsoluteNodePath(path), expected) << path;
    EXPECT_EQ(lumf::replacePathSeparators("a/b\\c"), "a_b_c");
    EXPECT_EQ(lumf::replacePathSeparators("plain"), "plain");
}

// The first argument is the candidate ancestor, and a node counts as its own: root is found from
// leaf, but leaf not from root. Null on either side gives false.
TEST(NodeData, SelfOrAncestorFollowsTheParentChain)
{
    lumf::test::TestNode root, middle, leaf, stranger;
    middle.adoptParent(&root);
    leaf.adoptParent(&middle);
    EXPECT_TRUE(lumf::isSelfOrAncestor(&leaf, &leaf));
    EXPECT_TRUE(lumf::isSelfOrAncestor(&root, &leaf));
    EXPECT_TRUE(lumf::isSelfOrAncestor(&middle, &leaf));
    EXPECT_FALSE(lumf::isSelfOrAncestor(&leaf, &root));
    EXPECT_FALSE(lumf::isSelfOrAncestor(&stranger, &leaf));
    EXPECT_FALSE(lumf::isSelfOrAncestor(nullptr, &leaf));
    EXPECT_FALSE(lumf::isSelfOrAncestor(&leaf, nullptr));
}

// HDF5 needs positive chunk extents, so a zero becomes 1: a request of {100, 0} for extents {10,
// 20} gives {10, 1}. The last case asks for 2^32 elements of 2 bytes, 8 GiB, and gets 2^30
// elements, or 2 GiB.
TEST(NodeData, WholeDatasetChunksAreSplitBelowTheChunkLimit)
{
    using lumf::detail::chunkDimensions;
    using lumf::detail::maxChunkBytes;
    using lumf::detail::splitChunkBytes;
    using Dims = std::vector<hsize_t>;
    const struct {
        Dims dims;
        std::uint64_t elementSize;
        Dims requested;
        Dims expected;
    } cases[] = {
        { { 7680 }, 4, {}, { 7680 } },
        { { 3, 0, 5 }, 4, {}, { 3, 1, 5 } },
        // Just under 4 GiB stays one chunk.
        { { maxChunkBytes / 4 }, 4, {}, { maxChunkBytes / 4 } },
        // 4 GiB of floats: halves of 2 GiB.
        { { hsize_t(1) << 30 }, 4, {}, { hsize_t(1) << 29 } },
        // Slowest axis first: slices of 5000 x 50 floats (1,000,000 bytes).
        { { 5000, 5000, 50 }, 4, {}, { splitChunkBytes / 1'000'000, 5000, 50 } },
        // A single slice above the limit is cut along the next axis too.
        { { 4, hsize_t(1) << 33 }, 1, {}, { 1, splitChunkBytes } },
        // Requested chunks are clamped to the extents and kept below the limit.
        { { 10, 20 }, 4, { 100, 0 }, { 10, 1 } },
        { { hsize_t(1) << 32 }, 2, { hsize_t(1) << 32 }, { hsize_t(1) << 30 } },
    };
    for (const auto& c : cases) {
        const Dims chunk = chunkDimensions(c.dims, c.elementSize, c.requested);
        EXPECT_EQ(chunk, c.expected);
        // The size is worked out again from the result, so the limit is checked independently of
        // the expected extents in the table.
        std::uint64_t bytes = c.elementSize;
        for (const hsize_t extent : chunk)
            bytes *= extent;
        EXPECT_LE(bytes, maxChunkBytes);
    }
}
