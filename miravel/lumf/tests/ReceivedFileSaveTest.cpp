#include "ChangeInChild.h"
#include "MaterialTestSupport.h"
#include "hdf5/Hdf5Support.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include <hdf5.h>

#include "TestTools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A save into a file another program wrote never lets HDF5 open that file
// for writing: HDF5 would rework structures of it (free-space managers, a
// symbol table it repairs) that no check has seen. The save copies what it
// keeps into a new file of its own, in the received file's format.

namespace {

using lumf::LumfFile;
using MIRAVEL::utils::test::ScratchFolder;
namespace tools = MIRAVEL::utils::test;

std::string script(const char* name)
{
    return tools::quoted(std::string(LUMF_TEST_FIXTURE_SCRIPTS) + "/" + name);
}

/// A material file as the project writes it: the material "kept" with
/// numbers, chunked and compact, and a text.
void writeKeptMaterial(const std::filesystem::path& path)
{
    LumfFile file(path.string(), true, false, false);
    ASSERT_TRUE(file.isOpen());
    lumf::LumfMaterialNode* material = lumf::test::addMaterial(file, "kept");
    ASSERT_NE(material, nullptr);
    const std::vector<float> values = lumf::test::noise(3000);
    const std::uint64_t shape[] = { 1000, 3 };
    const std::uint64_t chunk[] = { 100, 3 };
    ASSERT_TRUE(material->writeData(
        "Values", values.data(), H5T_NATIVE_FLOAT, sizeof(float), 2, shape, chunk));
    ASSERT_TRUE(material->writeStringData("Name", L"Gl\u00e4nzend"));
    ASSERT_TRUE(file.close());
}

/// The file at `path` rewritten by h5py in `libver` ("earliest": superblock
/// version 0, "latest": version 3).
bool rewriteWithH5py(
    const std::filesystem::path& path, const std::string& libver, const std::string& userBlock = "")
{
    const auto rewritten = std::filesystem::path(path.string() + ".h5py");
    const bool made = tools::run(tools::quoted(LUMF_PYTHON) + " "
        + script("copy_to_newest_format.py") + " " + tools::quoted(path) + " "
        + tools::quoted(rewritten) + " " + libver + " " + userBlock);
    std::filesystem::rename(rewritten, path);
    return made;
}

/// The first difference of what `after` holds from what `before` holds,
/// superblock version included (same_content.py); empty when none.
std::string contentDifference(
    const std::filesystem::path& before, const std::filesystem::path& after)
{
    return tools::capture(tools::quoted(LUMF_PYTHON) + " " + script("same_content.py") + " "
            + tools::quoted(before) + " " + tools::quoted(after),
        before.parent_path());
}

/// The node tree below `node`, a line for each node in the order its
/// children were read: its name and class, indented by its depth. A node
/// met before (a group reached by several links) is marked and not
/// repeated.
void appendTree(const lumf::LumfBaseNode& node, int depth, std::set<const lumf::LumfBaseNode*>& met,
    std::string& tree)
{
    const bool again = !met.insert(&node).second;
    tree += std::string(std::size_t(depth) * 2, ' ') + node.getName() + " [" + node.getTypeKey()
        + "]" + (again ? " again" : "") + "\n";
    if (again)
        return;
    for (const std::string& name : node.getChildNames({}, true))
        appendTree(*node.getChild(name), depth + 1, met, tree);
}

std::string treeOf(const LumfFile& file)
{
    std::string tree;
    std::set<const lumf::LumfBaseNode*> met;
    if (file.getRootNode())
        appendTree(*file.getRootNode(), 0, met, tree);
    return tree;
}

/// A file whose groups take every turn a reading of its tree takes:
/// materials linked in another order than their names' (read in creation
/// order), more of them than a compact list holds, a group without a type
/// key linked from two materials, a link back to an enclosing group, a soft
/// link, and a dataset among the groups.
void writeWindingFile(const std::filesystem::path& path)
{
    {
        LumfFile file(path.string(), true, false, false);
        ASSERT_TRUE(file.isOpen());
        for (const char* name : { "c", "a", "b" })
            ASSERT_NE(lumf::test::addMaterial(file, name), nullptr);
        for (int index = 0; index < 10; ++index)
            ASSERT_NE(lumf::test::addMaterial(file, "m" + std::to_string(index)), nullptr);
        const std::vector<float> values = lumf::test::noise(30);
        const std::uint64_t count = values.size();
        ASSERT_TRUE(file.getMaterial("c")->writeData(
            "Values", values.data(), H5T_NATIVE_FLOAT, sizeof(float), 1, &count));
        ASSERT_TRUE(file.close());
    }
    const lumf::hdf5::Handle file(H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT), H5Fclose);
    ASSERT_TRUE(file);
    const std::string materials = "/com.orvane.Materials";
    const lumf::hdf5::Handle plain(H5Gcreate2(file.get(), (materials + "/a/plain").c_str(),
                                       H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
        H5Gclose);
    ASSERT_TRUE(plain);
    ASSERT_GE(H5Lcreate_hard(file.get(), (materials + "/a/plain").c_str(), file.get(),
                  (materials + "/b/shared").c_str(), H5P_DEFAULT, H5P_DEFAULT),
        0);
    ASSERT_GE(H5Lcreate_hard(file.get(), materials.c_str(), file.get(),
                  (materials + "/c/up").c_str(), H5P_DEFAULT, H5P_DEFAULT),
        0);
    ASSERT_GE(H5Lcreate_soft((materials + "/a").c_str(), file.get(),
                  (materials + "/b/soft").c_str(), H5P_DEFAULT, H5P_DEFAULT),
        0);
}

/// Opens `path` for changing, adds the material "added" and closes it.
bool saveAddedMaterial(const std::filesystem::path& path)
{
    LumfFile file(path.string(), false, false, false);
    if (!file.isOpen() || !lumf::test::addMaterial(file, "added"))
        return false;
    return file.close();
}

TEST(ReceivedFileSave, KeepsTheFormatAndEverythingAFileHeld)
{
    const std::pair<const char*, const char*> forms[]
        = { { "earliest", "" }, { "latest", "" }, { "latest", "user-block" } };
    for (const auto& [libver, userBlock] : forms) {
        SCOPED_TRACE(std::string(libver) + " " + userBlock);
        ScratchFolder scratch;
        const auto path = scratch / "m.lumf";
        writeKeptMaterial(path);
        ASSERT_TRUE(rewriteWithH5py(path, libver, userBlock));
        const auto before = scratch / "before.h5";
        std::filesystem::copy_file(path, before);

        ASSERT_TRUE(saveAddedMaterial(path)) << lumf::getLastFailure();

        EXPECT_EQ(contentDifference(before, path), "");
        LumfFile again(path.string(), false, true, false);
        ASSERT_TRUE(again.isOpen()) << lumf::getLastFailure();
        EXPECT_NE(again.getMaterial("kept"), nullptr);
        EXPECT_NE(again.getMaterial("added"), nullptr);
    }
}

// A save's copy gets its node tree from the walk that checked the received
// file, not from a listing of the copy: it must be the tree a reading of
// the received file finds, and the one a reading of the saved file finds,
// in the project's format and in the two h5py writes.
TEST(ReceivedFileSave, TheTreeOfTheCopyIsTheTreeOfTheFileReceived)
{
    for (const char* libver : { static_cast<const char*>(nullptr), "earliest", "latest" }) {
        SCOPED_TRACE(libver ? libver : "project");
        ScratchFolder scratch;
        const auto path = scratch / "m.lumf";
        writeWindingFile(path);
        if (libver) {
            ASSERT_TRUE(rewriteWithH5py(path, libver));
        }
        std::string received;
        {
            LumfFile file(path.string(), false, true, false);
            ASSERT_TRUE(file.isOpen()) << lumf::getLastFailure();
            received = treeOf(file);
        }
        // Not a vacuous tree: read in creation order, the group linked twice
        // one node under the name it was met by first, the link back to the
        // collection and the soft link no children.
        const std::string start
            = "root (m) [com.orvane.Regular]\n"
              "  com.orvane.Materials [com.orvane.Collection<com.orvane.Material>]\n"
              "    c [com.orvane.Material]\n"
              "    a [com.orvane.Material]\n"
              "      plain [com.orvane.Regular]\n"
              "    b [com.orvane.Material]\n"
              "      plain [com.orvane.Regular] again\n"
              "    m0 [com.orvane.Material]\n";
        EXPECT_EQ(received.substr(0, start.size()), start);
        EXPECT_EQ(received.find("up"), std::string::npos) << received;
        EXPECT_EQ(received.find("soft"), std::string::npos) << received;
        {
            LumfFile file(path.string(), false, false, false);
            ASSERT_TRUE(file.isOpen()) << lumf::getLastFailure();
            EXPECT_EQ(treeOf(file), received);
            const std::int32_t saved = 1;
            ASSERT_TRUE(
                file.getRootNode()->writeScalarAttribute("saved", &saved, H5T_NATIVE_INT32));
            ASSERT_TRUE(file.close()) << lumf::getLastFailure();
        }
        LumfFile again(path.string(), false, true, false);
        ASSERT_TRUE(again.isOpen()) << lumf::getLastFailure();
        EXPECT_EQ(treeOf(again), received);
    }
}

/// A material file of the materials "m0" to "m2", each with the group
/// "part" holding the number `index` as "Value".
void writePartedMaterials(const std::filesystem::path& path)
{
    LumfFile file(path.string(), true, false, false);
    ASSERT_TRUE(file.isOpen());
    for (std::int32_t index = 0; index < 3; ++index) {
        lumf::LumfMaterialNode* material
            = lumf::test::addMaterial(file, "m" + std::to_string(index));
        ASSERT_NE(material, nullptr);
        lumf::LumfBaseNode* part = material->createChild("part", "com.orvane.Regular", false);
        const std::uint64_t one = 1;
        ASSERT_TRUE(
            part && part->writeData("Value", &index, H5T_NATIVE_INT32, sizeof index, 1, &one));
    }
    ASSERT_TRUE(file.close());
}

std::int32_t valueOf(const lumf::LumfBaseNode& node)
{
    std::int32_t value = -1;
    EXPECT_TRUE(node.readData("Value", &value, 1, H5T_NATIVE_INT32));
    return value;
}

// The copy's groups open on their first use. A group whose link is
// removed while its node is held, or moved, still opens, and so do the
// groups below it: each is opened before its link changes.
TEST(ReceivedFileSave, TheCopysGroupsOpenOnFirstUseAndOutliveChangesToTheirLinks)
{
    ScratchFolder scratch;
    const auto path = scratch / "m.lumf";
    writePartedMaterials(path);
    {
        LumfFile file(path.string(), false, false, false);
        ASSERT_TRUE(file.isOpen()) << lumf::getLastFailure();
        // The root alone, of 8 groups.
        EXPECT_EQ(H5Fget_obj_count(file.getFileId(), H5F_OBJ_GROUP), 1);
        lumf::LumfBaseNode* materials = file.getMaterialsNode(false);
        ASSERT_NE(materials, nullptr);

        ASSERT_TRUE(materials->removeChild("m0"));
        lumf::LumfBaseNode* held = materials->getChild("m2");
        held->addRef();
        ASSERT_TRUE(materials->removeChild("m2"));
        EXPECT_EQ(valueOf(*held->getChild("part")), 2);
        held->release();

        // Moved before anything below it opened, then changed there.
        lumf::LumfBaseNode* moved
            = materials->moveChild("m1", file.getRootNode(), "moved", false, false);
        ASSERT_NE(moved, nullptr);
        const std::int32_t saved = 7;
        ASSERT_TRUE(
            moved->getChild("part")->writeScalarAttribute("saved", &saved, H5T_NATIVE_INT32));
        ASSERT_TRUE(file.close()) << lumf::getLastFailure();
    }
    LumfFile again(path.string(), false, true, false);
    ASSERT_TRUE(again.isOpen()) << lumf::getLastFailure();
    EXPECT_EQ(treeOf(again),
        "root (m) [com.orvane.Regular]\n"
        "  com.orvane.Materials [com.orvane.Collection<com.orvane.Material>]\n"
        "  moved [com.orvane.Material]\n"
        "    part [com.orvane.Regular]\n");
    const lumf::LumfBaseNode* part
        = lumf::LumfBaseNode::resolvePath(again.getRootNode(), "moved/part");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(valueOf(*part), 1);
    const lumf::hdf5::Handle attribute(H5Aopen(part->getGroupId(), "saved", H5P_DEFAULT), H5Aclose);
    std::int32_t saved = 0;
    ASSERT_TRUE(attribute);
    ASSERT_GE(H5Aread(attribute.get(), H5T_NATIVE_INT32, &saved), 0);
    EXPECT_EQ(saved, 7);
}

// Each file is damaged where HDF5 reworks a file it opens for writing and
// where the read-only checks never look, or (the oldest-format root) where
// they refuse it. A save either refuses it with a reason, the file as it
// was, or saves it with the new material; HDF5 never crashes (the child
// would not report) and the sanitizers stay silent.
TEST(ReceivedFileSave, StructuresHdf5WouldReworkAreNeverReworked)
{
    const struct {
        const char* kind;
        /// What a refusal names; null where the file is saved.
        const char* refusal;
    } cases[] = {
        { "dense-list-section", nullptr },
        { "dense-attribute-fsm", nullptr },
        { "oldest-root-heap", nullptr },
        // A material file keeps no record of its free space: refused before
        // HDF5 would decode it.
        { "persistent-page-0", "persistent free-space managers" },
        { "shared-split-1", nullptr },
    };
    ScratchFolder scratch;
    const auto made = scratch / "made.lumf";
    writeKeptMaterial(made);
    for (const auto& [kind, refusal] : cases) {
        SCOPED_TRACE(kind);
        const auto path = scratch / (std::string(kind) + ".lumf");
        ASSERT_TRUE(tools::run(tools::quoted(LUMF_PYTHON) + " " + script("make_received_damage.py")
            + " " + kind + " " + tools::quoted(made) + " " + tools::quoted(path)));
        const std::string before = tools::fileBytes(path);
        std::string reason;
        const int report = lumf::test::reportOfChild(
            [&](std::string& told) {
                LumfFile file(path.string(), false, false, false);
                told = lumf::getLastFailure();
                if (!file.isOpen())
                    return 2;
                // Into the material list, and into the root's attributes.
                const std::int32_t saved = 1;
                lumf::test::addMaterial(file, "added");
                file.getRootNode()->writeScalarAttribute("saved", &saved, H5T_NATIVE_INT32);
                const bool closed = file.close();
                told = lumf::getLastFailure();
                return closed ? 0 : 1;
            },
            &reason);
        if (refusal) {
            EXPECT_EQ(report, 2);
            EXPECT_NE(reason.find(refusal), std::string::npos) << reason;
            EXPECT_EQ(tools::fileBytes(path), before);
            continue;
        }
        EXPECT_EQ(report, 0) << reason;
        if (report != 0)
            continue;
        LumfFile again(path.string(), false, true, false);
        ASSERT_TRUE(again.isOpen()) << lumf::getLastFailure();
        EXPECT_NE(again.getMaterial("kept"), nullptr);
        EXPECT_NE(again.getMaterial("added"), nullptr);
    }
}

// A copy takes each chunk as stored, so a save walks the chunk index of a
// received dataset without reading or inflating any chunk: one whose bytes
// no longer inflate is kept as it was (its read is refused later, as that
// of the file received), while an index record the copy would follow out of
// the file is refused as damage before HDF5 copies anything.
TEST(ReceivedFileSave, ChunksAreCopiedAsStoredOnceTheirIndexLiesInTheFile)
{
    const struct {
        const char* kind;
        /// The format h5py rewrites the file in first (its chunk index then
        /// a fixed array); null for the project's own (a version 1 B-tree).
        const char* libver;
        /// What a refusal names; null where the file is saved.
        const char* refusal;
    } cases[] = {
        { "scrambled-first", nullptr, nullptr },
        { "scrambled-first", "latest", nullptr },
        { "size-past-end", nullptr, "Damaged dataset: its chunks cannot be read" },
        { "address-past-end", nullptr, "Damaged dataset: its chunks cannot be read" },
    };
    ScratchFolder scratch;
    for (const auto& [kind, libver, refusal] : cases) {
        const std::string title = std::string(kind) + (libver ? std::string(" ") + libver : "");
        SCOPED_TRACE(title);
        const auto path = scratch / (title + ".lumf");
        writeKeptMaterial(path);
        if (libver) {
            ASSERT_TRUE(rewriteWithH5py(path, libver));
        }
        const std::string damage
            = tools::quoted(LUMF_PYTHON) + " " + script("damage_chunk_records.py") + " ";
        ASSERT_TRUE(tools::run(damage + kind + " " + tools::quoted(path)));
        const std::string firstChunk
            = tools::capture(damage + "print-first " + tools::quoted(path), scratch.path());
        const std::string before = tools::fileBytes(path);
        std::string reason;
        const int report = lumf::test::reportOfChild(
            [&](std::string& told) {
                const bool saved = saveAddedMaterial(path);
                told = lumf::getLastFailure();
                return saved ? 0 : 1;
            },
            &reason);
        if (refusal) {
            EXPECT_EQ(report, 1);
            EXPECT_NE(reason.find(refusal), std::string::npos) << reason;
            EXPECT_EQ(tools::fileBytes(path), before);
            continue;
        }
        EXPECT_EQ(report, 0) << reason;
        EXPECT_EQ(tools::capture(damage + "print-first " + tools::quoted(path), scratch.path()),
            firstChunk);
        LumfFile again(path.string(), false, true, false);
        ASSERT_TRUE(again.isOpen()) << lumf::getLastFailure();
        EXPECT_NE(again.getMaterial("kept"), nullptr);
        EXPECT_NE(again.getMaterial("added"), nullptr);
    }
}

// The copy of a received file that does not fit under a file-size limit
// fails with the system's reason, never as damage, and leaves the file.
TEST(ReceivedFileSave, ACopyThatDoesNotFitSaysTheSystemsReason)
{
    ScratchFolder scratch;
    const auto path = scratch / "m.lumf";
    {
        LumfFile file(path.string(), true, false, false);
        ASSERT_TRUE(file.isOpen());
        lumf::LumfMaterialNode* material = lumf::test::addMaterial(file, "kept");
        ASSERT_NE(material, nullptr);
        // Beyond the child's limit of 256 KiB, stored uncompressed.
        ASSERT_TRUE(file.setCompressionLevel(0));
        const std::vector<float> values = lumf::test::noise(100000);
        const std::uint64_t count = values.size();
        ASSERT_TRUE(material->writeData(
            "Values", values.data(), H5T_NATIVE_FLOAT, sizeof(float), 1, &count));
        ASSERT_TRUE(file.close());
    }
    ASSERT_TRUE(rewriteWithH5py(path, "earliest"));
    const std::string before = tools::fileBytes(path);
    lumf::test::ChildChange onAFullDisk;
    onAFullDisk.fits = false;
    std::string reason;
    const int report = lumf::test::changeInChild(path, onAFullDisk, &reason);
    EXPECT_TRUE(report == 1 || report == 2) << report;
    EXPECT_NE(reason.find("File too large"), std::string::npos) << reason;
    EXPECT_EQ(reason.find("Damaged"), std::string::npos) << reason;
    EXPECT_EQ(tools::fileBytes(path), before);
}

// Writes that fail under a file-size limit are the system's refusal, never
// damage: the checks do not look at the file a save writes, so nothing
// after the failed write reads it as a damaged header.
TEST(ReceivedFileSave, AChangeThatDoesNotFitSaysTheSystemsReason)
{
    ScratchFolder scratch;
    const auto path = scratch / "m.lumf";
    writeKeptMaterial(path);
    const std::string before = tools::fileBytes(path);
    std::string reason;
    const int report = lumf::test::reportOfChild(
        [&](std::string& told) {
            if (!lumf::test::limitFileSizes())
                return 3;
            LumfFile file(path.string(), false, false, false);
            if (!file.isOpen())
                return 2;
            try {
                lumf::LumfMaterialNode* material = lumf::test::addMaterial(file, "big");
                const std::vector<float> values = lumf::test::noise(std::size_t(1) << 19);
                const std::uint64_t count = values.size();
                const bool wrote = material
                    && material->writeData(
                        "Data", values.data(), H5T_NATIVE_FLOAT, sizeof(float), 1, &count);
                if (!wrote && lumf::getLastFailure().find("Damaged") != std::string::npos) {
                    told = lumf::getLastFailure();
                    return 5;
                }
                // Made after the failed write, in a file HDF5 could not
                // write out.
                for (int index = 0; index < 4; ++index)
                    lumf::test::addMaterial(file, "after" + std::to_string(index));
            } catch (const std::exception& error) {
                told = error.what();
                return 4;
            }
            const bool closed = file.close();
            told = lumf::getLastFailure();
            return closed ? 0 : 1;
        },
        &reason);
    EXPECT_EQ(report, 1) << reason;
    EXPECT_EQ(
        reason, "File could not be written completely (File too large); a previous file was kept.");
    EXPECT_EQ(tools::fileBytes(path), before);
}

} // namespace
