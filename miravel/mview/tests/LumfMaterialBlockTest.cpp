/*
 * Checks the scene-file block of a Lumf material in both directions. Helpers assemble a base block
 * and the class block after it: version, material name, representation index, uncompressed size
 * and compressed file. The tests feed such streams to read and compare them with what write
 * produces. A material loaded from an item goes through a temporary file to be embedded, while one
 * read from a block already holds the bytes, so TMPDIR is redirected to see what either leaves
 * behind. Refusals are recognised by their error text.
 */
#include "LumfLogCapture.h"
#include "SceneFileBytes.h"
#include "ScratchFolder.h"

#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/SceneFileBlocks.h>

#include <miravel/utils/ColorMetaData.h>

#include <lumf/LumfFile.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>

#include <ov/base/StringConversion.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

// Expected for a byte count of zero and for one just above 16 GiB; the comparison is with the full
// text.
const std::string kCorruptBlock
    = "Scenefile corrupt: Invalid block size while reading Lumf material.";

fs::path fixture(const std::string& name)
{
    return fs::path(MVIEW_LUMF_FIXTURE_DIR) / name;
}

using test::readFile;

// Turns a refusal into a string that can be compared. A call that wrongly succeeds yields "nothing
// thrown", which matches no expected message, and an exception not derived from std::runtime_error
// escapes and fails the test.
std::string thrownText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "nothing thrown";
}

// A text shorter than `start` compares unequal rather than throwing. On a mismatch the comma
// expression first records the whole text as a failure, then gives false, so the log shows what
// was really thrown.
bool startsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0 || (ADD_FAILURE() << text, false);
}

// Names directly in the folder, without descending. The set makes the result independent of the
// unspecified order of directory iteration, and a symbolic link counts under its own name.
std::set<std::string> entriesOf(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

/// Points the temporary folder (TMPDIR) elsewhere for its lifetime.
class TemporaryFolderOverride {
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. The
    // variable belongs to the whole process, so the tests keep the object in a scope around the
    // write under test.
    explicit TemporaryFolderOverride(const fs::path& folder)
    {
        if (const char* before = std::getenv("TMPDIR"))
            m_before = before;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderOverride()
    {
        // An unset variable has to become unset again; restoring it as an empty string would be a
        // different state.
        if (m_before)
            ::setenv("TMPDIR", m_before->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // A copy would restore the variable a second time, possibly in the middle of another override.
    TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
    TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

private:
    // Empty when TMPDIR was not set, which differs from being set to an empty value.
    std::optional<std::string> m_before;
};

/// The SVBRDF "plain" of the decoders' fixture, loaded from its item, so
/// that its source is an item source.
std::shared_ptr<LumfMaterial> plainFromItem()
{
    auto material = std::make_shared<LumfMaterial>();
    material->loadFromFileItem(
        fixture("svbrdf-fixture.lumf").wstring(), "plain", 0, nullptr, false, true);
    return material;
}

/// The base block of the material.
std::string baseBlockOf(LumfMaterial& material)
{
    std::ostringstream out;
    // The qualified call bypasses virtual dispatch, so the class's own block is left out and a
    // material without a source can be used too.
    material.Material::write(out, nullptr);
    return out.str();
}

/// The base block of an unloaded material named `name`.
std::string baseBlock(const std::wstring& name)
{
    LumfMaterial material;
    material.setName(name);
    return baseBlockOf(material);
}

/// A version-3 base block: no block of the class's own follows it.
std::string baseBlockVersion3(const std::string& name)
{
    // The fields have no separators, so their order and widths are the format. A stream of this
    // kind carries neither material name nor representation index of the class: after this block
    // come just the uncompressed size and the compressed file.
    std::ostringstream colour;
    SceneFile::writeColorMetaData(colour, utils::ColorMetaData());
    return Bytes()
        .put(std::uint32_t(3))
        .string(name)
        .put(std::uint8_t(0))
        .put(std::array<float, 2> { 10.0f, 10.0f })
        .text(colour.str())
        .put(std::array<float, 2> { 0.0f, 0.0f })
        .str();
}

// Holds no uncompressed size; callers put that in front themselves, which lets the damage test
// pair a payload with a wrong count.
std::string compressed(const std::string& bytes)
{
    std::ostringstream out;
    SceneFile::writeCompressedBlock(out, bytes.data(), bytes.size());
    return out.str();
}

/// The class block after a version-4 base block.
std::string lumfBlock(const std::string& name, std::uint32_t index, const std::string& file)
{
    // The size is that of the file before compression. The index is unsigned here, so 0xFFFFFFFF
    // is how a test writes -1.
    return Bytes()
        .put(std::uint32_t(1))
        .string(name)
        .put(index)
        .put(std::uint64_t(file.size()))
        .text(compressed(file))
        .str();
}

/// The fixture's "plain" twice, as "twice" with representations 0 and 1,
/// preferring 1.
std::string twiceFile(const fs::path& folder)
{
    const fs::path path = folder / "twice.lumf";
    {
        // The inner scope ends the use of both files before the finished one is read back as
        // bytes.
        const lumf::LumfFile source(fixture("svbrdf-fixture.lumf"), false, true, false);
        // findRepresentation takes name and index by reference and may rewrite them, hence the
        // variables instead of literals.
        std::string name = "plain";
        int index = 0;
        const auto item
            = LumfMaterial::makeMaterialItem(LumfMaterial::findRepresentation(source, name, index));
        auto copy = item->getRepresentation(0)->clone(1);
        // The copy comes from representation 0, so its index is reset before it joins the item;
        // the two then appear in the file as 0 and 1.
        copy->setIndex(-1);
        item->addRepresentation(std::move(copy));
        lumf::LumfFile file(path, true, false, false);
        // EXPECT rather than ASSERT, since the ASSERT macros return without a value and cannot
        // stand in a function returning a string.
        EXPECT_TRUE(item->writeToFile(&file, "twice", 1, false, {}, nullptr));
        // Preferring 1 makes a fallback to the preferred representation distinguishable from a
        // plain default of 0. It has to be set before the file is closed.
        file.getMaterial("twice")->setIndexOfPreferredRepresentation(1);
        EXPECT_TRUE(file.close());
    }
    return readFile(path);
}

TEST(LumfMaterialBlock, TheRegistryMakesTheClassUnderItsKey)
{
    // Registration is an explicit call, so it precedes the lookups.
    registerMaterialClasses();
    const auto& registry = MaterialClassRegistry::instance();
    EXPECT_NE(dynamic_cast<LumfMaterial*>(registry.create("LUMF").get()), nullptr);
    // The reverse direction, from an object to its key, has to agree with the creation above.
    EXPECT_EQ(registry.nameOf(LumfMaterial()), "LUMF");
}

TEST(LumfMaterialBlock, TemporaryNamesAvoidReservedCharacters)
{
    // Each name is paired with the expected file name. For "?*.." the stem is "?*."; the reserved
    // characters and the trailing dot go, and just the prefix remains. Backslashes are no
    // separators here, so "C:\\red\\blue" loses characters but no folder part.
    const struct {
        std::wstring name;
        std::wstring file;
    } cases[] = {
        { L"Paint", L"tmp_Paint" },
        { L"Zo\u00EB", L"tmp_Zo\u00EB" },
        { L"a/b", L"tmp_b" }, // the stem of the name taken as a path
        { L"metal/brushed.v2", L"tmp_brushed" },
        { L"end.", L"tmp_end" },
        { L"trailing ", L"tmp_trailing" }, // no stem helps: the rest, trimmed
        { L"C:\\red\\blue", L"tmp_Credblue" },
        { L"tab\there", L"tmp_tabhere" },
        { L"?*..", L"tmp_" }, // nothing is left
        { L"", L"tmp_" },
    };
    const fs::path folder = fs::temp_directory_path();
    for (const auto& entry : cases) {
        SCOPED_TRACE(ov::wstring_to_utf8(entry.name));
        EXPECT_EQ(LumfMaterial::makeTemporaryPath(entry.name).string(),
            (folder / ov::wstring_to_utf8(entry.file)).string());
    }
}

TEST(LumfMaterialBlock, AnItemIsEmbeddedThroughAPrivateFileThatNothingPlantedRedirects)
{
    const test::ScratchFolder scratch;
    // Someone else's link under the name the material file would get.
    const fs::path victim = scratch.path() / "victim";
    // The stream is a temporary, closed at the end of the statement, so the content is complete
    // before the link is made.
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, scratch.path() / "tmp_plain");
    const auto material = plainFromItem();
    // With a blob source the write would need no temporary file and the checks below would prove
    // nothing.
    ASSERT_NE(
        dynamic_cast<const LumfMaterial::LumfItemSource*>(material->getSource().get()), nullptr);
    // A display name unlike the source's "plain" lets the checks below tell the two names in the
    // block apart.
    material->setName(L"Plain one");

    std::ostringstream out;
    {
        const TemporaryFolderOverride temporary(scratch.path());
        material->write(out, nullptr);
    }
    // Writing through the link would change this content, and replacing the link would show in the
    // next check.
    EXPECT_EQ(readFile(victim), "precious");
    EXPECT_EQ(fs::read_symlink(scratch.path() / "tmp_plain"), victim);
    EXPECT_EQ(entriesOf(scratch.path()), (std::set<std::string> { "tmp_plain", "victim" }))
        << "the material file is removed";

    // The block holds the source's name and index and a material file
    // that loads again under the base block's name.
    const std::string block = out.str();
    const std::string base = baseBlockOf(*material);
    ASSERT_EQ(block.substr(0, base.size()), base);
    // The comparison stops before the size and payload, because the embedded file is written anew;
    // loading it again checks that part.
    const std::string head = Bytes().put(std::uint32_t(1)).string("plain").put(0u).str();
    EXPECT_EQ(block.substr(base.size(), head.size()), head);
    LumfMaterial back;
    std::istringstream in(block);
    back.read(in, nullptr, false, 0);
    // The reader must consume exactly its block: in a longer stream, bytes left over would be
    // taken for whatever follows.
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
    EXPECT_EQ(back.getName(), L"Plain one");
    EXPECT_EQ(back.getSourceMaterialName(), "plain");
    EXPECT_EQ(back.getRepresentationClass().wstring(), L"SVBRDF");
    EXPECT_NE(back.getTextureDecoder(), nullptr);
    EXPECT_EQ(back.getPhysicalSize(), material->getPhysicalSize());
}

TEST(LumfMaterialBlock, AMaterialReadFromABlockWritesTheSameBlockWithoutATemporaryFile)
{
    const std::string file = readFile(fixture("svbrdf-fixture.lumf"));
    // "Shiny" is the display name in the base block, "coated" the material's name inside the file;
    // both have to survive separately.
    const std::string block = baseBlock(L"Shiny") + lumfBlock("coated", 0, file);
    for (const int options : { 0, 1 }) {
        SCOPED_TRACE(options);
        LumfMaterial material;
        std::istringstream in(block);
        {
            // Listens during the read alone, so the lines examined below come from it.
            const LumfLogCapture capture { base::logging::Channel() };
            material.read(in, nullptr, false, options);
            // The options are the decoding's high-gloss switch.
            const auto lines = capture.lines();
            const bool noted = std::any_of(lines.begin(), lines.end(),
                [](const std::wstring& line) { return line.find(L"*disabled*") != line.npos; });
            EXPECT_EQ(noted, options == 0);
        }
        EXPECT_EQ(material.getName(), L"Shiny");
        // Reading from a stream leaves a source that owns the embedded bytes, which is what allows
        // writing without a temporary file.
        const auto* blob
            = dynamic_cast<const LumfMaterial::LumfBlobSource*>(material.getSource().get());
        ASSERT_NE(blob, nullptr);
        // Compared inside EXPECT_TRUE so that a failure does not print the whole binary file.
        EXPECT_TRUE(std::string(blob->getBytes().begin(), blob->getBytes().end()) == file);
        EXPECT_EQ(blob->getMaterialName(), "coated");
        EXPECT_EQ(blob->getRepresentationIndex(), 0);
        EXPECT_EQ(blob->getSourceLabel(), L"");

        // A temporary folder that cannot exist: only an item would need it.
        const TemporaryFolderOverride temporary("/nonexistent/folder");
        std::ostringstream out;
        material.write(out, nullptr);
        // Byte for byte, including the compressed part, so saving a scene again does not alter the
        // embedded material.
        EXPECT_TRUE(out.str() == baseBlockOf(material) + lumfBlock("coated", 0, file));
    }
}

TEST(LumfMaterialBlock, MissingNamesAndIndicesResolveToTheFileDefaults)
{
    const test::ScratchFolder scratch;
    const std::string file = twiceFile(scratch.path());
    // The file holds one material with representations 0 and 1 and prefers 1. An index of 7, or
    // 0xFFFFFFFF read as -1, names none and becomes 1, while a missing name resolves to "twice"
    // and keeps the given 0. The display name stays that of the base block.
    const struct {
        const char* what;
        std::string block;
        std::string name;
        int index;
        std::wstring displayName;
    } cases[] = {
        { "version-3 base block",
            baseBlockVersion3("twice")
                + Bytes().put(std::uint64_t(file.size())).text(compressed(file)).str(),
            "twice", 1, L"twice" },
        { "index given", baseBlock(L"T") + lumfBlock("twice", 0, file), "twice", 0, L"T" },
        { "index of nothing", baseBlock(L"T") + lumfBlock("twice", 7, file), "twice", 1, L"T" },
        { "negative index", baseBlock(L"T") + lumfBlock("twice", 0xFFFFFFFFu, file), "twice", 1,
            L"T" },
        { "no name", baseBlock(L"T") + lumfBlock("", 0, file), "twice", 0, L"T" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        LumfMaterial material;
        std::istringstream in(entry.block);
        material.read(in, nullptr, false, 1);
        EXPECT_EQ(material.getName(), entry.displayName);
        // Fatal, because the source is dereferenced next.
        ASSERT_NE(material.getSource(), nullptr);
        EXPECT_EQ(material.getSource()->getMaterialName(), entry.name);
        EXPECT_EQ(material.getSource()->getRepresentationIndex(), entry.index);
    }
}

TEST(LumfMaterialBlock, DamagedBlocksAndUnusableFilesAreRefused)
{
    const std::string file = readFile(fixture("svbrdf-fixture.lumf"));
    const std::string base = baseBlock(L"M");
    // A well-formed class block but for the count and payload, which a case can set independently
    // of each other.
    const auto withCount = [&](std::uint64_t count, const std::string& payload) {
        return base
            + Bytes().put(std::uint32_t(1)).string("plain").put(0u).put(count).text(payload).str();
    };
    // The message tells which step refused. "hello" has its true count of 5, so it inflates and
    // fails only as a file; the class version 2 is followed by otherwise valid data. Exactly 16
    // GiB passes the limit and fails later, one byte more fails at the limit. For "absent" the
    // text reports index -1 although 0 was asked for.
    const struct {
        const char* what;
        std::string block;
        std::string message;
    } cases[] = {
        { "no bytes", withCount(0, compressed(file)), kCorruptBlock },
        { "beyond 16 GiB", withCount((std::uint64_t(16) << 30) + 1, compressed(file)),
            kCorruptBlock },
        // Refused before 16 GiB are allocated: the rest cannot inflate to it.
        { "more than the rest holds", withCount(std::uint64_t(16) << 30, compressed(file)),
            "IO error" },
        { "class version 2",
            base + Bytes().put(std::uint32_t(2)).string("plain").put(0u).str()
                + Bytes().put(std::uint64_t(file.size())).text(compressed(file)).str(),
            "Unsupported Lumf material version in mvs file" },
        { "cut in the file", withCount(file.size(), compressed(file).substr(0, 100)), "IO error" },
        { "not a material file", withCount(5, compressed("hello")),
            "Lumf file is invalid or has unsupported version!" },
        { "no such material", base + lumfBlock("absent", 0, file),
            "Material/representation absent/-1 not found or not supported!" },
        { "no texture decoder", base + lumfBlock("first", 0, readFile(fixture("materials.lumf"))),
            "Could not load material because creation of texture decoder failed!" },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        LumfMaterial material;
        std::istringstream in(entry.block);
        EXPECT_EQ(thrownText([&] { material.read(in, nullptr, false, 0); }), entry.message);
    }
}

TEST(LumfMaterialBlock, WritesWithoutBytesFailAndLeaveNoTemporaryFile)
{
    // Without a source nothing at all is written.
    LumfMaterial unsourced;
    // The name has a character outside ASCII, which the message shows as a single question mark.
    unsourced.setName(L"Zo\u00EB");
    std::ostringstream nothing;
    EXPECT_EQ(thrownText([&] { unsourced.write(nothing, nullptr); }),
        "Material Zo? cannot be saved (no source available)!");
    // The missing source is noticed before the base block goes out, so a failed write leaves no
    // half block in the stream.
    EXPECT_EQ(nothing.str(), "");

    const test::ScratchFolder scratch;
    const auto material = plainFromItem();
    material->setName(L"P\u00E4int");
    {
        // The subfolder is never created, so creating the temporary file itself fails.
        const TemporaryFolderOverride temporary(scratch.path() / "missing");
        std::ostringstream out;
        EXPECT_TRUE(startsWith(thrownText([&] { material->write(out, nullptr); }),
            "temporary file could not be created"));
    }

    // An item that cannot be written under an empty name.
    const lumf::LumfFile source(fixture("svbrdf-fixture.lumf"), false, true, false);
    std::string name = "plain";
    int index = 0;
    const auto item
        = LumfMaterial::makeMaterialItem(LumfMaterial::findRepresentation(source, name, index));
    // A representation detached from its item, loaded with an empty material name; the display
    // name is set separately and appears in the message.
    const auto loose = item->getRepresentation(0)->clone(1);
    LumfMaterial nameless;
    ASSERT_TRUE(nameless.loadFromItem(loose.get(), "", nullptr, false, true));
    nameless.setName(L"P\u00E4int");
    {
        const TemporaryFolderOverride temporary(scratch.path());
        std::ostringstream out;
        EXPECT_TRUE(startsWith(
            thrownText([&] { nameless.write(out, nullptr); }), "Saving material P?int failed!"));
    }
    // Covers both failed writes: a created "missing" folder or a leftover material file would show
    // up here.
    EXPECT_EQ(entriesOf(scratch.path()), std::set<std::string> {});
}

} // namespace
} // namespace MIRAVEL::mview
