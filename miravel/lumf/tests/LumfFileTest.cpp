#include "ChangeInChild.h"
#include "CoreFixtures.h"
#include "LogCapture.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/StoredString.h>
#include <lumf/resource/ColorSpecCacheEntry.h>

#include <hdf5.h>

#include <SmallFileSystem.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

using lumf::LumfFile;
using lumf::LumfVersion;
using lumf::test::ChildChange;
using lumf::test::ChildIds;
using lumf::test::copyFixture;
using lumf::test::coreFixture;
using lumf::test::dumpedVersion;
using lumf::test::LogCapture;
using lumf::test::noise;
using MIRAVEL::utils::test::ScratchFolder;
using Severity = base::logging::Severity;

namespace {

using ov::testing::SmallFileSystem;

/// Writes a small material file with one group at `path`.
void writeSmallFile(const std::filesystem::path& path)
{
    LumfFile file(path.string(), true, false, false);
    ASSERT_TRUE(file.isOpen());
    ASSERT_NE(file.getRootNode()->createChild("kept", "com.orvane.Regular", false), nullptr);
    ASSERT_TRUE(file.close());
}

/// The number of entries of `folder`.
std::ptrdiff_t entryCount(const std::filesystem::path& folder)
{
    return std::distance(
        std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
}

/// One way of storing the comment attribute of a group, and what reading it
/// must give (nothing for a form that is refused).
struct StoredComment {
    const char* group;
    hid_t (*makeType)();
    hid_t (*makeSpace)();
    const void* value;
    std::optional<lumf::StoredString> expected;
};

hid_t textType(H5T_cset_t set)
{
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, H5T_VARIABLE);
    H5Tset_cset(type, set);
    return type;
}

const char* const plainText[] = { "plain", "second" };
const char* const euroText[] = { "\xe2\x82\xac" };
const char fixedText[4] = { 'a', 'b', 'c', 0 };
const std::int32_t integerComment = 7;
std::int32_t sequenceValues[] = { 1, 2 };
const hvl_t sequence { 2, sequenceValues };

const StoredComment storedComments[] = {
    { "scalar", [] { return textType(H5T_CSET_ASCII); }, [] { return H5Screate(H5S_SCALAR); },
        plainText, lumf::StoredString { "plain", false } },
    { "utf8", [] { return textType(H5T_CSET_UTF8); }, [] { return H5Screate(H5S_SCALAR); },
        euroText, lumf::StoredString { "\xe2\x82\xac", true } },
    { "oneElement", [] { return textType(H5T_CSET_ASCII); },
        [] {
            const hsize_t one = 1;
            return H5Screate_simple(1, &one, nullptr);
        },
        plainText, lumf::StoredString { "plain", false } },
    { "twoElements", [] { return textType(H5T_CSET_ASCII); },
        [] {
            const hsize_t two = 2;
            return H5Screate_simple(1, &two, nullptr);
        },
        plainText, std::nullopt },
    { "nullSpace", [] { return textType(H5T_CSET_ASCII); }, [] { return H5Screate(H5S_NULL); },
        nullptr, std::nullopt },
    { "fixedLength",
        [] {
            const hid_t type = H5Tcopy(H5T_C_S1);
            H5Tset_size(type, 4);
            return type;
        },
        [] { return H5Screate(H5S_SCALAR); }, fixedText, std::nullopt },
    { "integer", [] { return H5Tcopy(H5T_NATIVE_INT32); }, [] { return H5Screate(H5S_SCALAR); },
        &integerComment, std::nullopt },
    { "sequence", [] { return H5Tvlen_create(H5T_NATIVE_INT32); },
        [] { return H5Screate(H5S_SCALAR); }, &sequence, std::nullopt },
};

} // namespace

TEST(LumfFile, TextAttributesAreReadOnlyAsOneVariableLengthString)
{
    ScratchFolder scratch;
    const auto path = scratch / "comments.lumf";
    {
        LumfFile file(path.string(), true, false, false);
        ASSERT_TRUE(file.isOpen());
        for (const StoredComment& stored : storedComments) {
            const lumf::LumfBaseNode* node
                = file.getRootNode()->createChild(stored.group, "com.orvane.Regular", false);
            ASSERT_NE(node, nullptr);
            const hid_t type = stored.makeType();
            const hid_t space = stored.makeSpace();
            const hid_t attribute = H5Acreate2(
                node->getGroupId(), "lumf.comment", type, space, H5P_DEFAULT, H5P_DEFAULT);
            ASSERT_GE(attribute, 0) << stored.group;
            if (stored.value) {
                EXPECT_GE(H5Awrite(attribute, type, stored.value), 0) << stored.group;
            }
            H5Aclose(attribute);
            H5Sclose(space);
            H5Tclose(type);
        }
        ASSERT_TRUE(file.close());
    }
    // Read-only files take the bound of a text from the size they keep; the
    // bare reader has no file at all.
    for (const bool readOnly : { true, false }) {
        for (const bool lazy : { true, false }) {
            SCOPED_TRACE(
                std::string(readOnly ? "read-only" : "writable") + (lazy ? " lazy" : " eager"));
            LumfFile file(path.string(), false, readOnly, lazy);
            if (!readOnly) {
                // A save copies every attribute, and cannot copy a sequence
                // of variable length, which the checks do not read.
                EXPECT_FALSE(file.isOpen());
                EXPECT_NE(
                    lumf::getLastFailure().find("variable-length sequences"), std::string::npos)
                    << lumf::getLastFailure();
                continue;
            }
            ASSERT_TRUE(file.isOpen());
            for (const StoredComment& stored : storedComments) {
                SCOPED_TRACE(stored.group);
                const lumf::LumfBaseNode* node = file.getNodeByPath(stored.group);
                ASSERT_NE(node, nullptr);
                EXPECT_EQ(node->getComment(),
                    stored.expected ? stored.expected->toWString() : std::wstring());
                lumf::StoredString read;
                EXPECT_EQ(lumf::LumfBaseNode::readStringAttribute(
                              node->getGroupId(), "lumf.comment", read),
                    stored.expected.has_value());
                if (stored.expected) {
                    EXPECT_EQ(read, *stored.expected);
                }
            }
        }
    }
}

TEST(LumfFile, ANewWritableFileIsOpenAndStamped100)
{
    UTILS_REQUIRE_PROGRAM("h5dump");
    ScratchFolder scratch;
    const auto path = scratch / "new.lumf";
    {
        LumfFile file(path.string(), false, false, false);
        ASSERT_TRUE(file.isOpen());
        EXPECT_FALSE(file.isReadOnly());
        EXPECT_TRUE(file.isEmpty());
        EXPECT_EQ(file.getVersion(), (LumfVersion { 1, 0, 0 }));
        EXPECT_EQ(file.getRootNode()->getName(), "root (new)");
        EXPECT_EQ(file.getCompressionLevel(), 1);
    }
    EXPECT_EQ(dumpedVersion(path, scratch), "1.0.0");
}

TEST(LumfFile, CreateOverAnExistingFileEmptiesIt)
{
    ScratchFolder scratch;
    const auto path = copyFixture(scratch, "tree.lumf");
    LumfFile file(path.string(), true, false, false);
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(file.getVersion(), (LumfVersion { 1, 0, 0 }));
}

TEST(LumfFile, OpeningChecksTheFileAndItsVersion)
{
    const struct {
        const char* fixture;
        bool readOnly;
        bool opens;
        Severity::value_type severity; // of the one line that explains
        std::wstring line;
    } cases[] = {
        { "version-1.9.0.lumf", true, true, Severity::info, L"" },
        { "version-1.9.1.lumf", true, false, Severity::error,
            L"File has unsupported Lumf version 1.9.1! (The highest fully-supported Lumf version "
            L"is 1.9.0)" },
        { "version-2.0.0.lumf", false, false, Severity::error,
            L"File has unsupported Lumf version 2.0.0! (The highest fully-supported Lumf version "
            L"is 1.9.0)" },
        { "version-0.5.0.lumf", true, true, Severity::error,
            L"File has unsupported Lumf version 0.5! (The current Lumf version is 1.x)" },
        { "version-0.6.0.lumf", true, true, Severity::warning,
            L"File has deprecated Lumf version 0.6 (The current Lumf version is 1.x)" },
        { "unversioned-empty.lumf", true, false, Severity::error,
            L"Unversioned Lumf files are not supported anymore!" },
        { "unversioned-content.lumf", false, false, Severity::error,
            L"Unversioned Lumf files are not supported anymore!" },
        // 64 integers would overrun the one the version is read into.
        { "version-64-integers.lumf", true, false, Severity::error,
            L"Unversioned Lumf files are not supported anymore!" },
        // HDF5's reason comes along where it gives one.
        { "truncated.lumf", true, false, Severity::error,
            L"File could not be opened: truncated file" },
        { "zero-length.lumf", false, false, Severity::error,
            L"File could not be opened: file is empty" },
        { "text.lumf", true, false, Severity::error,
            L"File could not be opened: file signature not found" },
        { "text.lumf", false, false, Severity::error,
            L"File could not be opened: file signature not found" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        ScratchFolder scratch;
        const auto path = copyFixture(scratch, c.fixture);
        const std::string before = lumf::test::fileBytes(path);
        LogCapture log;
        {
            LumfFile file(path.string(), false, c.readOnly, false);
            EXPECT_EQ(file.isOpen(), c.opens);
            EXPECT_EQ(file.getRootNode() != nullptr, c.opens);
            // The caller can read the refusal too; an opening that succeeds,
            // even with a logged complaint, leaves none from the case before.
            const std::string reason = lumf::getLastFailure();
            EXPECT_EQ(std::wstring(reason.begin(), reason.end()),
                c.opens ? L"" : c.line + L" (object \"/\" in file \"" + path.wstring() + L"\")");
        }
        int explaining = 0;
        for (const auto& line : log.lines()) {
            EXPECT_EQ(line.channel, L"Lumf");
            if (line.severity == Severity::info)
                continue;
            ++explaining;
            EXPECT_EQ(line.severity, c.severity);
            // Refusals carry the file before the reason, and the object
            // and file after it.
            const std::wstring expected = c.opens ? c.line
                                                  : L"Lumf file \"" + path.wstring() + L"\": "
                    + c.line + L" (object \"/\" in file \"" + path.wstring() + L"\")";
            EXPECT_EQ(line.text, expected);
        }
        EXPECT_EQ(explaining, c.line.empty() ? 0 : 1);
        if (c.readOnly) {
            EXPECT_EQ(lumf::test::fileBytes(path), before);
        }
    }
}

TEST(LumfFile, DataStoredOutsideTheFileIsNotRead)
{
    for (const char* fixture : { "outside-data.lumf", "virtual-data.lumf" }) {
        SCOPED_TRACE(fixture);
        LumfFile file(coreFixture(fixture).string(), false, true, false);
        ASSERT_TRUE(file.isOpen());
        const lumf::LumfBaseNode* node = file.getNodeByPath("node");
        ASSERT_NE(node, nullptr);
        float values[4] = {};
        EXPECT_TRUE(node->readFloatData("Own", values, 4));
        EXPECT_EQ(values[3], 3.0f);
        for (const char* name : { "External", "Virtual" }) {
            float outside[4] = {};
            EXPECT_FALSE(node->readFloatData(name, outside, 4)) << name;
            EXPECT_EQ(node->getDataSize(name), 0u) << name;
        }
    }
}

// A text is converted into a buffer of its declared length times the size
// of one stored character; either may claim more than the file holds.
TEST(LumfFile, ATextLongerThanTheFileIsNotRead)
{
    // The lazy reader checks the type key against the size the file keeps.
    for (const auto& [fixture, lazy] :
        { std::pair { "string-length-bomb.lumf", false }, { "string-length-bomb.lumf", true },
            { "string-character-bomb.lumf", false }, { "string-character-bomb.lumf", true } }) {
        SCOPED_TRACE(std::string(fixture) + (lazy ? ", lazy" : ""));
        LumfFile file(coreFixture(fixture).string(), false, true, lazy);
        ASSERT_TRUE(file.isOpen());
        const lumf::LumfBaseNode* node = file.getNodeByPath("m");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getTypeKey(), "com.orvane.Regular");
        lumf::StoredString type;
        EXPECT_FALSE(
            lumf::LumfBaseNode::readStringAttribute(node->getGroupId(), "lumf.type", type));
        EXPECT_EQ(type.text, "");
        const lumf::LumfBaseNode* texts = file.getNodeByPath("n");
        ASSERT_NE(texts, nullptr);
        std::vector<std::string> names { "kept" };
        EXPECT_FALSE(texts->readStringListData("Names", names));
        EXPECT_EQ(names, std::vector<std::string> { "kept" });
    }
}

namespace {

/// One field of /proc/self/status, in bytes; nothing when it cannot be read.
std::optional<std::uint64_t> statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    }
    return std::nullopt;
}

/// How far the resident size of this process rises above its size before
/// `run` while it runs; nothing when the system cannot tell.
std::optional<std::uint64_t> residentGrowth(const std::function<void()>& run)
{
    // Writing 5 starts the peak over from the present size.
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::optional<std::uint64_t> before = statusBytes("VmRSS");
    const std::optional<std::uint64_t> peakBefore = statusBytes("VmHWM");
    if (!before || !peakBefore || *peakBefore > *before + (1u << 20))
        return std::nullopt;
    run();
    const std::optional<std::uint64_t> peak = statusBytes("VmHWM");
    if (!peak)
        return std::nullopt;
    return *peak > *before ? *peak - *before : 0;
}

/// Gives the group `group` of the material file at `path` a type key of
/// `count` texts in place of its one.
void storeTypeKeyOfManyTexts(
    const std::filesystem::path& path, const std::string& group, hsize_t count)
{
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    ASSERT_GE(file, 0);
    const hid_t node = H5Gopen2(file, group.c_str(), H5P_DEFAULT);
    ASSERT_GE(node, 0);
    ASSERT_GE(H5Adelete(node, "lumf.type"), 0);
    const hid_t type = textType(H5T_CSET_ASCII);
    const hid_t space = H5Screate_simple(1, &count, nullptr);
    const hid_t attribute = H5Acreate2(node, "lumf.type", type, space, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(attribute, 0);
    const std::vector<const char*> keys(count, "com.orvane.Regular");
    EXPECT_GE(H5Awrite(attribute, type, keys.data()), 0);
    H5Aclose(attribute);
    H5Sclose(space);
    H5Tclose(type);
    H5Gclose(node);
    H5Fclose(file);
}

} // namespace

// HDF5 converts an attribute into a buffer of its element count times the
// size of the type it is read as, and clears it: a type key of n texts,
// taken as one, cost n times its stored bytes before the read was refused,
// 670 MB and seconds for the 100 kB of 6500 texts. These 1500 would take
// 36 MB at each reading.
TEST(LumfFile, ATypeKeyOfManyTextsIsRefusedBeforeHdf5ConvertsIt)
{
    ScratchFolder scratch;
    const auto path = scratch / "many.lumf";
    writeSmallFile(path);
    storeTypeKeyOfManyTexts(path, "kept", 1500);
    const std::optional<std::uint64_t> growth = residentGrowth([&] {
        LumfFile file(path.string(), false, true, false);
        ASSERT_TRUE(file.isOpen());
        const lumf::LumfBaseNode* node = file.getNodeByPath("kept");
        ASSERT_NE(node, nullptr);
        lumf::StoredString key;
        EXPECT_FALSE(lumf::LumfBaseNode::readStringAttribute(node->getGroupId(), "lumf.type", key));
    });
    if (!growth)
        GTEST_SKIP() << "the resident size of the process cannot be followed";
    EXPECT_LT(*growth, 8u << 20);
}

TEST(LumfFile, AnUnversionedEmptyFileOpensWritableAndIsStamped)
{
    ScratchFolder scratch;
    const auto path = copyFixture(scratch, "unversioned-empty.lumf");
    {
        LumfFile file(path.string(), false, false, false);
        ASSERT_TRUE(file.isOpen());
        EXPECT_FALSE(file.isReadOnly());
    }
    LumfFile again(path.string(), false, true, false);
    ASSERT_TRUE(again.isOpen());
    EXPECT_EQ(again.getVersion(), (LumfVersion { 1, 0, 0 }));
}

TEST(LumfFile, AMissingFileIsNotCreatedReadOnly)
{
    ScratchFolder scratch;
    const auto path = scratch / "missing.lumf";
    LogCapture log;
    LumfFile file(path.string(), false, true, false);
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(log.texts(Severity::error),
        std::vector<std::wstring> {
            L"Lumf file \"" + path.wstring() + L"\": Tried to create new read-only file." });
}

TEST(LumfFile, RootNamesEscapeTheStem)
{
    ScratchFolder scratch;
    const std::pair<const char*, const char*> cases[] = {
        { "paint.lumf", "root (paint)" },
        { "x..lumf", "root (x<U+002E>)" },
        { "a:b.lumf", "root (a<U+003A>b)" },
    };
    for (const auto& [name, root] : cases) {
        LumfFile file((scratch / name).string(), false, false, false);
        ASSERT_TRUE(file.isOpen()) << name;
        EXPECT_EQ(file.getRootNode()->getName(), root);
    }
}

// Paths are UTF-8 whatever the process locale is; decoding them through the
// "C" locale would refuse the file.
TEST(LumfFile, NonAsciiPathsOpenAndNameTheirFile)
{
    ScratchFolder scratch;
    const std::filesystem::path path = scratch / "\xC3\xA9t\xC3\xA9.lumf";
    {
        LumfFile file(path, false, false, false);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(file.getRootNode()->getName(), "root (<U+00E9>t<U+00E9>)");
        const std::wstring filePath = file.getRootNode()->getFilePath();
        EXPECT_TRUE(filePath.ends_with(L"/\u00E9t\u00E9.lumf")) << filePath;
    }
    EXPECT_TRUE(LumfFile(path, false, true, false).isOpen());
}

TEST(LumfFile, MemoryImagesOpenReadOnlyWithoutAPath)
{
    const std::string image = lumf::test::fileBytes(coreFixture("tree.lumf"));
    for (const bool lazy : { false, true }) {
        LumfFile file(image.data(), image.size(), lazy);
        ASSERT_TRUE(file.isOpen());
        EXPECT_TRUE(file.isReadOnly());
        EXPECT_TRUE(file.getPath().empty());
        EXPECT_EQ(file.getRootNode()->getName(), "root");
        EXPECT_EQ(file.getRootNode()->getNumChildren(), 4u);
        EXPECT_EQ(file.getCompressionLevel(), 0);
        EXPECT_NE(file.getNodeByPath("a/x"), nullptr);
    }

    const std::string text = lumf::test::fileBytes(coreFixture("text.lumf"));
    const std::string unversioned = lumf::test::fileBytes(coreFixture("unversioned-empty.lumf"));
    const std::pair<const std::string*, std::wstring> failures[] = {
        { &text,
            L"In memory Lumf file failed: File could not be opened: file signature not found" },
        { &unversioned,
            L"In memory Lumf file failed: Unversioned Lumf files are not supported anymore!" },
    };
    for (const auto& [bytes, line] : failures) {
        LogCapture log;
        LumfFile file(bytes->data(), bytes->size(), false);
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(log.texts(Severity::error), std::vector<std::wstring> { line });
        const std::string reason = lumf::getLastFailure();
        EXPECT_EQ(
            L"In memory Lumf file failed: " + std::wstring(reason.begin(), reason.end()), line);
    }
}

// Bytes past the end of addresses, as a save that died before it wrote the
// superblock leaves them, are no reason to refuse a file: HDF5 reads nothing
// there, nor do the checks of what it reads. Every opening reads the tree.
TEST(LumfFile, BytesPastTheEndOfAddressesAreNoReasonToRefuseAFile)
{
    for (const char* fixture : { "appended-byte.lumf", "appended-4k.lumf" }) {
        SCOPED_TRACE(fixture);
        ScratchFolder scratch;
        const auto path = copyFixture(scratch, fixture);
        const std::string before = lumf::test::fileBytes(path);
        {
            const LumfFile fromPath(path.string(), false, true, false);
            EXPECT_TRUE(fromPath.isOpen()) << lumf::getLastFailure();
            EXPECT_NE(fromPath.getNodeByPath("a/x"), nullptr);
            const LumfFile fromMemory(before.data(), before.size(), false);
            EXPECT_TRUE(fromMemory.isOpen()) << lumf::getLastFailure();
            EXPECT_NE(fromMemory.getNodeByPath("a/x"), nullptr);
        }
        EXPECT_EQ(lumf::test::fileBytes(path), before);
        LumfFile changed(path.string(), false, false, false);
        EXPECT_TRUE(changed.isOpen()) << lumf::getLastFailure();
        EXPECT_NE(changed.getNodeByPath("a/x"), nullptr);
        EXPECT_TRUE(changed.close()) << lumf::getLastFailure();
    }
}

TEST(LumfFile, CompressionLevels)
{
    ScratchFolder scratch;
    LumfFile file((scratch / "c.lumf").string(), false, false, false);
    ASSERT_EQ(file.getCompressionLevel(), 1);
    {
        LogCapture log;
        EXPECT_FALSE(file.setCompressionLevel(10));
        EXPECT_EQ(log.texts(Severity::warning),
            std::vector<std::wstring> { L"Compression level must be <= 9." });
    }
    EXPECT_EQ(file.getCompressionLevel(), 1);
    EXPECT_TRUE(file.setCompressionLevel(9));
    EXPECT_EQ(file.getCompressionLevel(), 9);
    EXPECT_EQ(H5Pget_nfilters(file.getDatasetCreationPlist()), 2);
    EXPECT_TRUE(file.setCompressionLevel(0));
    EXPECT_EQ(file.getCompressionLevel(), 0);
    EXPECT_EQ(H5Pget_nfilters(file.getDatasetCreationPlist()), 0);
    EXPECT_TRUE(file.setCompressionLevel(0));
}

TEST(LumfFile, VersionMembers)
{
    ScratchFolder scratch;
    const auto path = scratch / "v.lumf";
    {
        LumfFile file(path.string(), false, false, false);
        const std::pair<LumfVersion, bool> cases[] = {
            { { 0, 5, 9 }, true },
            { { 0, 0, 1 }, true },
            { { 0, 6, 0 }, false },
            { { 1, 0, 0 }, false },
            { { 1, 9, 0 }, false },
        };
        for (const auto& [version, unsupported] : cases) {
            file.setVersion(version);
            EXPECT_EQ(file.getVersion(), version);
            EXPECT_EQ(file.getVersionMajor(), version.major);
            EXPECT_EQ(file.getVersionMinor(), version.minor);
            EXPECT_EQ(file.getVersionRevision(), version.revision);
            EXPECT_EQ(file.isVersionUnsupported(), unsupported);
        }
    }
    const std::string before = lumf::test::fileBytes(path);
    {
        LumfFile file(path.string(), false, true, false);
        LogCapture log;
        file.setVersion({ 1, 5, 0 });
        EXPECT_EQ(file.getVersion(), (LumfVersion { 1, 9, 0 }));
        EXPECT_EQ(log.texts(Severity::warning),
            std::vector<std::wstring>(3, L"File is read-only. No data written or removed."));
    }
    EXPECT_EQ(lumf::test::fileBytes(path), before);
}

TEST(LumfFile, NodePaths)
{
    ScratchFolder scratch;
    LumfFile file(copyFixture(scratch, "tree.lumf").string(), false, true, false);
    lumf::LumfBaseNode* root = file.getRootNode();
    EXPECT_EQ(file.getNodePath(nullptr), "");
    EXPECT_EQ(file.getNodePath(root), "");
    EXPECT_EQ(file.getNodePath(file.getNodeByPath("/a/x/inner")), "/a/x/inner");
    EXPECT_EQ(file.getNodeByPath(""), root);
    EXPECT_EQ(file.getNodeByPathIfOpen("a"), root->getChild("a"));

    LumfFile failed((scratch / "missing.lumf").string(), false, true, false);
    EXPECT_EQ(failed.getNodeByPath("a"), nullptr);
    EXPECT_EQ(failed.getNodeByPathIfOpen("a"), nullptr);
    EXPECT_TRUE(failed.isEmpty());
}

TEST(LumfFile, ColorSpecCacheDetachesReplacedAndRemainingEntries)
{
    using Entry = LumfFile::ColorSpecCacheEntry;
    ScratchFolder scratch;
    auto first = boost::make_shared<Entry>();
    auto second = boost::make_shared<Entry>();
    {
        LumfFile file((scratch / "cache.lumf").string(), false, false, false);
        file.cacheColorSpec("sRGB", first);
        EXPECT_EQ(first->getFile(), &file);
        EXPECT_EQ(first->getCacheKey(), "sRGB");
        EXPECT_EQ(file.getCachedColorSpec("sRGB"), first);

        file.cacheColorSpec("sRGB", second);
        EXPECT_EQ(first->getFile(), nullptr);
        EXPECT_EQ(first->getCacheKey(), "");
        EXPECT_EQ(file.getCachedColorSpec("sRGB"), second);
        EXPECT_EQ(file.getCachedColorSpec("other"), nullptr);

        file.removeCachedColorSpec("other");
        EXPECT_EQ(second->getFile(), &file);
    }
    EXPECT_EQ(second->getFile(), nullptr);
    EXPECT_EQ(second->getCacheKey(), "");
    EXPECT_EQ(second.use_count(), 1);
}

TEST(LumfFile, CheckHdf5ResultNamesTheStep)
{
    EXPECT_NO_THROW(lumf::checkHdf5Result("Step", 0));
    try {
        lumf::checkHdf5Result("Set HDF5 memory buffer", -1);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Error when performing operation: Set HDF5 memory buffer: -1");
    }
}

TEST(LumfFileSave, ASaveThatDoesNotFitKeepsThePreviousFile)
{
    SmallFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const auto path = disk / "m.lumf";
    writeSmallFile(path);
    const std::string before = lumf::test::fileBytes(path);
    LogCapture log;
    {
        LumfFile file(path.string(), true, false, false);
        ASSERT_TRUE(file.isOpen());
        lumf::LumfBaseNode* node
            = file.getRootNode()->createChild("big", "com.orvane.Regular", false);
        ASSERT_NE(node, nullptr);
        // 2 MiB into a file system of 1 MiB.
        const std::vector<float> values = noise(std::size_t(1) << 19);
        const std::uint64_t count = values.size();
        node->writeData("Data", values.data(), H5T_NATIVE_FLOAT, sizeof(float), 1, &count);
        EXPECT_FALSE(file.close());
        EXPECT_FALSE(file.isOpen());
    }
    const std::string reason
        = "File could not be written completely (No space left on device); a previous file was "
          "kept.";
    EXPECT_EQ(lumf::getLastFailure(), reason);
    EXPECT_EQ(lumf::test::fileBytes(path), before);
    EXPECT_EQ(disk.names(), std::vector<std::string> { "m.lumf" });
    EXPECT_EQ(log.texts(Severity::error),
        std::vector<std::wstring> { L"Lumf file \"" + path.wstring() + L"\": "
            + std::wstring(reason.begin(), reason.end()) });
    LumfFile again(path.string(), false, true, false);
    ASSERT_TRUE(again.isOpen());
    EXPECT_NE(again.getNodeByPath("kept"), nullptr);
}

TEST(LumfFileSave, AFolderThatRefusesWritingKeepsThePreviousFile)
{
    SmallFileSystem disk;
    ScratchFolder scratch;
    const bool asRoot = ::geteuid() == 0;
    if (asRoot && !disk.mounted())
        GTEST_SKIP() << "a read-only folder needs a file system of its own under root";
    const auto folder = asRoot ? disk / "" : scratch / "";
    const auto path = folder / "m.lumf";
    writeSmallFile(path);
    const std::string before = lumf::test::fileBytes(path);
    // Without root, the file refuses writing too: a writable file in a
    // folder that takes no new file is changed in place.
    if (asRoot) {
        ASSERT_TRUE(disk.remountReadOnly());
    } else {
        for (const auto& refusing : { folder, path })
            std::filesystem::permissions(refusing, std::filesystem::perms::owner_write,
                std::filesystem::perm_options::remove);
    }
    LogCapture log;
    {
        LumfFile file(path.string(), true, false, false);
        EXPECT_FALSE(file.isOpen());
    }
    if (!asRoot)
        std::filesystem::permissions(
            folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(lumf::test::fileBytes(path), before);
    // The reason is the system's.
    const std::wstring reason = asRoot ? L"Read-only file system" : L"Permission denied";
    EXPECT_EQ(log.texts(Severity::error),
        std::vector<std::wstring> { L"Lumf file \"" + path.wstring()
            + L"\": File could not be opened: Cannot change " + path.wstring()
            + L": the file cannot be written: " + reason + L" (object \"/\" in file \""
            + path.wstring() + L"\")" });
}

// A new file that another program made at the path meanwhile is not
// replaced; the save fails and says why.
TEST(LumfFileSave, ANewFileMadeMeanwhileByAnotherProgramIsKept)
{
    ScratchFolder scratch;
    const auto path = scratch / "m.lumf";
    LumfFile file(path.string(), true, false, false);
    ASSERT_TRUE(file.isOpen());
    ASSERT_NE(file.getRootNode()->createChild("new", "com.orvane.Regular", false), nullptr);
    MIRAVEL::utils::test::writeFileBytes(path, "made meanwhile");
    EXPECT_FALSE(file.close());
    EXPECT_EQ(lumf::getLastFailure(),
        "File could not be saved: another program made the file meanwhile.");
    EXPECT_EQ(lumf::test::fileBytes(path), "made meanwhile");
    EXPECT_EQ(entryCount(scratch.path()), 1);
}

TEST(LumfFileSave, ACreatedFileAppearsOnlyWhenClosed)
{
    ScratchFolder scratch;
    const auto path = copyFixture(scratch, "tree.lumf");
    const std::string before = lumf::test::fileBytes(path);
    LumfFile file(path.string(), true, false, false);
    ASSERT_TRUE(file.isOpen());
    ASSERT_NE(file.getRootNode()->createChild("new", "com.orvane.Regular", false), nullptr);
    EXPECT_EQ(lumf::test::fileBytes(path), before);
    EXPECT_EQ(entryCount(scratch.path()), 2);
    ASSERT_TRUE(file.close());
    EXPECT_EQ(entryCount(scratch.path()), 1);
    LumfFile again(path.string(), false, true, false);
    ASSERT_TRUE(again.isOpen());
    EXPECT_NE(again.getNodeByPath("new"), nullptr);
    EXPECT_EQ(again.getNodeByPath("a"), nullptr);
}

/// Why a save fails that writes past the file-size limit of ChildChange.
const std::string fileTooLarge
    = "File could not be written completely (File too large); a previous file was kept.";

// A change of an existing file is written to a copy: when the disk fills up
// half way, the file keeps its old content and stays readable, and the
// failed save says why.
TEST(LumfFileSave, AChangeThatDoesNotFitKeepsTheFile)
{
    ScratchFolder scratch;
    const auto path = scratch / "m.lumf";
    writeSmallFile(path);
    const std::string before = lumf::test::fileBytes(path);
    lumf::test::ChildChange onAFullDisk;
    onAFullDisk.fits = false;
    std::string reason;
    EXPECT_EQ(lumf::test::changeInChild(path, onAFullDisk, &reason), 1);
    EXPECT_EQ(reason, fileTooLarge);
    EXPECT_EQ(lumf::test::fileBytes(path), before);
    EXPECT_EQ(entryCount(scratch.path()), 1);
    LumfFile again(path.string(), false, true, false);
    ASSERT_TRUE(again.isOpen());
    EXPECT_NE(again.getNodeByPath("kept"), nullptr);
    EXPECT_EQ(again.getNodeByPath("big"), nullptr);
}

// The copy takes the file's place on close: with its permissions, through a
// symbolic link that stays one, and without a temporary file left behind.
TEST(LumfFileSave, AChangedFileKeepsItsPermissionsAndLinks)
{
    ScratchFolder scratch;
    const auto path = scratch / "m.lumf";
    writeSmallFile(path);
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    const auto link = scratch / "link.lumf";
    std::filesystem::create_symlink(path.filename(), link);
    for (const auto& opened : { path, link }) {
        LumfFile file(opened.string(), false, false, false);
        ASSERT_TRUE(file.isOpen()) << opened;
        ASSERT_NE(file.getRootNode()->createChild(
                      opened.stem().string() + "Added", "com.orvane.Regular", false),
            nullptr);
        ASSERT_TRUE(file.close()) << opened;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(entryCount(scratch.path()), 2);
    LumfFile again(path.string(), false, true, false);
    ASSERT_TRUE(again.isOpen());
    for (const char* name : { "kept", "mAdded", "linkAdded" })
        EXPECT_NE(again.getNodeByPath(name), nullptr) << name;
}

namespace {

// Ids without entries in /etc: a user with a group of its own who is also a
// member of a team's group, and the usual nobody and nogroup.
constexpr uid_t memberUser = 64000;
constexpr gid_t memberGroup = 64000;
constexpr gid_t teamGroup = 64001;
constexpr uid_t nobodyUser = 65534;
constexpr gid_t nogroupGroup = 65534;

const ChildIds teamMember { memberUser, memberGroup, { memberGroup, teamGroup } };

/// A material file that others share with the one who changes it, and the
/// folder it lies in (owned by root).
struct SharedFile {
    const char* title;
    /// Root when not set.
    std::optional<ChildIds> changer;
    uid_t owner;
    gid_t group;
    mode_t mode;
    gid_t folderGroup;
    mode_t folderMode;
    /// "other.lumf", a second hard link beside "m.lumf".
    bool secondHardLink;
    /// Changed through "link.lumf", a symbolic link to "m.lumf".
    bool throughSymbolicLink;
};

const SharedFile sharedFiles[] = {
    { "a file of another owner and group, changed by root", std::nullopt, nobodyUser, nogroupGroup,
        0640, 0, 0755, false, false },
    { "a file shared by a group, changed by a member", teamMember, 0, teamGroup, 0664, teamGroup,
        0775, false, false },
    { "a file with a second hard link", std::nullopt, 0, 0, 0644, 0, 0755, true, false },
    { "the member's own file with a second hard link, through a symbolic link", teamMember,
        memberUser, memberGroup, 0644, teamGroup, 0775, true, true },
    { "the member's own file in a folder without write permission", teamMember, memberUser,
        memberGroup, 0644, 0, 0555, false, false },
};

struct FileIdentity {
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity fileIdentityOf(const std::filesystem::path& path)
{
    struct stat status { };
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return { status.st_uid, status.st_gid, mode_t(status.st_mode & 07777) };
}

void PrintTo(const FileIdentity& identity, std::ostream* out)
{
    *out << identity.owner << ':' << identity.group << " 0" << std::oct << identity.mode
         << std::dec;
}

std::set<std::string> folderEntryNames(const std::filesystem::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

/// A small material file with a group "kept", made by root and handed to its
/// owner and group.
void makeSharedFile(const std::filesystem::path& path, const SharedFile& shared)
{
    writeSmallFile(path);
    ASSERT_EQ(::chown(path.c_str(), shared.owner, shared.group), 0);
    ASSERT_EQ(::chmod(path.c_str(), shared.mode), 0);
}

/// The names the file is reached by.
std::vector<std::filesystem::path> namesOfSharedFile(
    const std::filesystem::path& folder, const SharedFile& shared)
{
    std::vector<std::filesystem::path> names { folder / "m.lumf" };
    if (shared.secondHardLink)
        names.push_back(folder / "other.lumf");
    if (shared.throughSymbolicLink)
        names.push_back(folder / "link.lumf");
    return names;
}

} // namespace

// A change of a file that others share keeps the file theirs: it keeps its
// owner, group and mode, reaches every name of the file, and one that does
// not fit (a full disk) leaves the file as it was and nothing beside it or
// in the temporary folder.
TEST(LumfFileIdentity, AChangeKeepsTheOwnerGroupModeAndLinksOfASharedFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of other owners and groups are made and changed as root";
    for (const SharedFile& shared : sharedFiles) {
        for (const bool fits : { true, false }) {
            SCOPED_TRACE(std::string(shared.title) + (fits ? "" : ", on a full disk"));
            ScratchFolder scratch;
            std::filesystem::permissions(scratch.path(), std::filesystem::perms(0755));
            const auto folder = scratch / "shared";
            const auto temporaryFolder = scratch / "tmp";
            std::filesystem::create_directory(folder);
            std::filesystem::create_directory(temporaryFolder);
            std::filesystem::permissions(temporaryFolder, std::filesystem::perms(01777));
            const auto path = folder / "m.lumf";
            makeSharedFile(path, shared);
            if (shared.secondHardLink)
                std::filesystem::create_hard_link(path, folder / "other.lumf");
            if (shared.throughSymbolicLink)
                std::filesystem::create_symlink("m.lumf", folder / "link.lumf");
            ASSERT_EQ(::chown(folder.c_str(), 0, shared.folderGroup), 0);
            ASSERT_EQ(::chmod(folder.c_str(), shared.folderMode), 0);
            const std::vector<std::filesystem::path> names = namesOfSharedFile(folder, shared);
            const FileIdentity identity = fileIdentityOf(path);
            const std::string before = lumf::test::fileBytes(path);
            const std::set<std::string> entries = folderEntryNames(folder);

            const ChildChange change { shared.changer, temporaryFolder, fits };
            std::string reason;
            EXPECT_EQ(lumf::test::changeInChild(names.back(), change, &reason), fits ? 0 : 1);
            EXPECT_EQ(reason, fits ? "" : fileTooLarge);

            EXPECT_EQ(fileIdentityOf(path), identity);
            EXPECT_EQ(folderEntryNames(folder), entries);
            EXPECT_TRUE(std::filesystem::is_empty(temporaryFolder));
            if (shared.throughSymbolicLink) {
                EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.lumf"));
            }
            for (const auto& name : names) {
                SCOPED_TRACE(name.filename().string());
                if (!fits) {
                    EXPECT_EQ(lumf::test::fileBytes(name), before);
                }
                LumfFile again(name.string(), false, true, false);
                ASSERT_TRUE(again.isOpen());
                EXPECT_NE(again.getNodeByPath("kept"), nullptr);
                EXPECT_EQ(again.getMaterial("added") != nullptr, fits);
            }
        }
    }
}
