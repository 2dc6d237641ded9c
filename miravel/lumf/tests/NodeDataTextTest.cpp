/*
 * Tests that texts, text lists, links and timestamps keep their meaning between a node's write and
 * read calls and the HDF5 file. Values either go through a scratch file written by the test or
 * come from a fixture opened read-only. Failed reads matter as much as good ones: several cases
 * seed the output with a marker and check that it survives. The last test opens one damaged file
 * in four ways and checks where the damage is reported.
 */
#include "CoreFixtures.h"
#include "NodeDataTestSupport.h"

#include <lumf/LastFailure.h>
#include <lumf/MaterialFileError.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using lumf::StoredString;
using lumf::StoredStringList;
using lumf::test::FixtureNodeFile;
using lumf::test::ScratchNodeFile;

// Each pass after the first rewrites the same dataset, so the new value must replace one of
// another length or character set.
TEST(NodeData, SingleTextsRoundTripInTheirCharacterSet)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    // The two long texts take more than 64 KiB: 100,000 x and one é are 100,001 Latin-1 bytes, and
    // 40,000 euro signs are 120,000 bytes as UTF-8, although their character count alone stays
    // below that mark.
    const std::wstring texts[] = { L"", L"caf\u00e9", L"5 \u20ac", L"a\u0085b",
        std::wstring(100'000, L'x') + L"\u00e9", std::wstring(40'000, L'\u20ac') };
    for (const std::wstring& text : texts) {
        node.writeStringData("text", text);
        std::wstring wide;
        ASSERT_TRUE(node.tryReadWStringData("text", wide)) << text.size();
        EXPECT_EQ(wide, text);
        StoredString stored;
        ASSERT_TRUE(node.readStoredStringData("text", stored));
        EXPECT_EQ(stored, StoredString::fromWString(text));
    }
    node.writeStringData("text", L"\u00e9 \u20ac");
    // é has the Latin-1 byte 0xE9, while the euro sign has none and becomes a question mark.
    EXPECT_EQ(node.readStringData("text", "fallback"), "\xe9 ?");
    EXPECT_EQ(node.readStringData("missing", "fallback"), "fallback");
    EXPECT_EQ(node.readWStringData("missing", L"fallback"), L"fallback");
    node.writeNarrowStringData("narrow", "\x80");
    // Reading it wide goes through Windows-1252, where 0x80 is the euro sign.
    EXPECT_EQ(node.readWStringData("narrow", L""), L"\u20ac");
    std::string untouched = "kept";
    EXPECT_FALSE(node.tryReadStringData("missing", untouched));
    EXPECT_EQ(untouched, "kept");
}

TEST(NodeData, TextsWrittenByH5py)
{
    FixtureNodeFile fixture;
    lumf::LumfBaseNode& node = fixture.node();
    EXPECT_EQ(node.readWStringData("vlenText", L""), L"Gr\u00fc\u00dfe \u2713");
    // The literal is split because a hex escape takes in every hex digit after it, so the e would
    // become part of the escape for 0xDF.
    EXPECT_EQ(node.readStringData("vlenText", ""),
        "Gr\xfc\xdf"
        "e ?");
    // Byte 0x80 in the ASCII set is Latin-1 read as Windows-1252.
    EXPECT_EQ(node.readWStringData("latin", L""),
        L"\u20ac"
        L"ab");

    // The stale entry shows that a successful read replaces the list instead of appending to it.
    std::vector<std::wstring> wide { L"stale" };
    ASSERT_TRUE(node.readWStringListData("textList", wide));
    EXPECT_EQ(wide, (std::vector<std::wstring> { L"a", L"\u00e9t\u00e9", L"" }));
    std::vector<std::string> raw;
    // The narrow list hands out the stored UTF-8 bytes, with é as 0xC3 0xA9, unlike
    // readStringData, which converts to Latin-1.
    ASSERT_TRUE(node.readStringListData("textList", raw));
    EXPECT_EQ(raw, (std::vector<std::string> { "a", "\xc3\xa9t\xc3\xa9", "" }));
    // A list is no single text; one fixed-length text is a list of one.
    EXPECT_FALSE(node.tryReadWStringData("textList", wide.front()));
    ASSERT_TRUE(node.readStringListData("latin", raw));
    EXPECT_EQ(raw,
        std::vector<std::string> { "\x80"
                                   "ab" });
    // Numbers are neither.
    EXPECT_FALSE(node.readStringListData("values", raw));
    // The refused read left the single text of "latin" in place.
    EXPECT_EQ(raw.size(), 1u);
    EXPECT_FALSE(node.tryReadWStringData("values", wide.front()));
}

TEST(NodeData, TextListsShareOneCharacterSet)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    // The euro sign needs UTF-8, so é in the same list is stored as 0xC3 0xA9 instead of 0xE9.
    node.writeWStringListData("list", { L"\u00e9t\u00e9", L"\u20ac", L"" });
    StoredStringList list;
    ASSERT_TRUE(node.readStoredStringListData("list", list));
    EXPECT_TRUE(list.isUtf8);
    EXPECT_EQ(list.texts, (std::vector<std::string> { "\xc3\xa9t\xc3\xa9", "\xe2\x82\xac", "" }));

    node.writeStringListData("list", { "\xe9", "b" });
    ASSERT_TRUE(node.readStoredStringListData("list", list));
    EXPECT_FALSE(list.isUtf8);
    std::vector<std::wstring> wide;
    ASSERT_TRUE(node.readWStringListData("list", wide));
    EXPECT_EQ(wide, (std::vector<std::wstring> { L"\u00e9", L"b" }));

    // An empty list removes the dataset left by the write before it instead of storing zero
    // elements.
    node.writeStringListData("list", {});
    EXPECT_FALSE(node.hasDataset("list"));
}

TEST(NodeData, LinksAreTypedTextsAndAnEmptyPathRemovesThem)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    node.writeLink("target", "$(MATERIAL)/Resources/a");
    EXPECT_EQ(node.getDataType("target"), lumf::DataType::link);
    EXPECT_EQ(node.readStringData("target", ""), "$(MATERIAL)/Resources/a");
    node.writeLink("target", "");
    EXPECT_FALSE(node.hasDataset("target"));
}

TEST(NodeData, TimestampsAreUtcWhateverTheLocalZone)
{
    FixtureNodeFile fixture;
    const char* previous = std::getenv("TZ");
    // Copied, because a later setenv may invalidate the memory that getenv pointed to.
    const std::string saved = previous ? previous : "";
    for (const char* zone : { "UTC", "Asia/Tokyo", "America/Los_Angeles" }) {
        // A reading that used local time would be off by 9 hours, or 32,400 seconds, in Tokyo.
        setenv("TZ", zone, 1);
        tzset();
        lumf::Timestamp instant {};
        ASSERT_TRUE(fixture.node().readTimestamp("stamp", instant)) << zone;
        EXPECT_EQ(
            std::chrono::duration_cast<std::chrono::seconds>(instant.time_since_epoch()).count(),
            1614834367)
            << zone;
        // The clock counts ticks of 100 ns, ten million to the second.
        EXPECT_EQ(instant.time_since_epoch().count(), 16148343670000000);
    }
    // An unset TZ is not the same as an empty one, so it is removed again rather than set to the
    // empty copy.
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    lumf::Timestamp instant {};
    EXPECT_FALSE(fixture.node().readTimestamp("untypedStamp", instant));
    EXPECT_FALSE(fixture.node().readTimestamp("missing", instant));
}

TEST(NodeData, TimestampTextsMustMatchTheFormat)
{
    ScratchNodeFile scratch;
    lumf::LumfBaseNode& node = scratch.node();
    // Each refused text breaks one thing: no Z, month 13, a space for the T, or no text at all.
    const std::pair<const char*, bool> texts[] = {
        { "1970-01-01T00:00:00Z", true },
        { "2021-03-04T05:06:07", false },
        { "2021-13-04T05:06:07Z", false },
        { "2021-03-04 05:06:07Z", false },
        { "", false },
    };
    for (const auto& [text, parses] : texts) {
        node.writeNarrowStringData("stamp", text);
        node.setDataType("stamp", lumf::DataType(lumf::DataType::timestamp));
        // Starts five seconds off, so a reader that reports success without storing the epoch's
        // zero would be noticed.
        lumf::Timestamp instant { std::chrono::seconds(5) };
        EXPECT_EQ(node.readTimestamp("stamp", instant), parses) << text;
        if (parses) {
            EXPECT_EQ(instant.time_since_epoch().count(), 0);
        }
    }
}

namespace {

/// Opens element-size-bomb.lumf from its path or from its image in memory.
std::unique_ptr<lumf::LumfFile> openElementSizeBomb(
    bool fromMemory, bool lazy, const std::string& image)
{
    if (fromMemory)
        return std::make_unique<lumf::LumfFile>(image.data(), image.size(), lazy);
    return std::make_unique<lumf::LumfFile>(
        lumf::test::coreFixture("element-size-bomb.lumf").string(), false, true, lazy);
}

} // namespace

// HDF5 copies a compact dataset's data by the size its type declares, which
// a damaged file may raise far beyond the bytes stored: such data is not
// read, while its neighbours are. A text attribute of that kind runs past
// its attribute message, which HDF5 decodes whenever any attribute of the
// group is looked for: the group is refused where it is opened, and a whole
// reading with it.
TEST(NodeData, DataLargerThanItsStoredBytesIsNotRead)
{
    const std::string image
        = lumf::test::fileBytes(lumf::test::coreFixture("element-size-bomb.lumf"));
    // Only the start of the message is compared; what follows the object path is left open.
    const std::string refusal
        = "Damaged group: an attribute whose data runs past its message (object \"/m\"";
    for (const bool fromMemory : { false, true }) {
        for (const bool lazy : { false, true }) {
            SCOPED_TRACE(
                std::string(fromMemory ? "from memory" : "from the file") + (lazy ? ", lazy" : ""));
            const std::unique_ptr<lumf::LumfFile> file
                = openElementSizeBomb(fromMemory, lazy, image);
            // Without lazy reading the damaged group "m" is met while the file is opened, which
            // leaves it closed with the reason in getLastFailure. Lazy reading puts this off until
            // "m" is asked for, so "n" can still be used.
            if (!lazy) {
                EXPECT_FALSE(file->isOpen());
                EXPECT_EQ(lumf::getLastFailure().find(refusal), 0u) << lumf::getLastFailure();
                continue;
            }
            ASSERT_TRUE(file->isOpen());
            const lumf::LumfBaseNode* node = file->getNodeByPath("n");
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->getTypeKey(), "com.orvane.Regular");

            std::string text = "untouched";
            EXPECT_TRUE(node->tryReadStringData("Kept", text));
            EXPECT_EQ(text, "kept");
            text = "untouched";
            EXPECT_FALSE(node->tryReadStringData("Label", text));
            EXPECT_EQ(text, "untouched");
            EXPECT_EQ(node->readStringData("Label", "fallback"), "fallback");
            std::vector<std::string> texts { "untouched" };
            EXPECT_FALSE(node->readStringListData("Label", texts));
            EXPECT_EQ(texts, std::vector<std::string> { "untouched" });
            std::uint16_t count = 1;
            EXPECT_FALSE(node->readUInt16Data("Count", &count, 1));
            EXPECT_EQ(count, 1);

            // Written out instead of using EXPECT_THROW so that the message can be compared too.
            try {
                file->getNodeByPath("m");
                ADD_FAILURE() << "the group \"m\" was read";
            } catch (const lumf::MaterialFileError& error) {
                EXPECT_EQ(std::string(error.what()).find(refusal), 0u) << error.what();
            }
        }
    }
}
