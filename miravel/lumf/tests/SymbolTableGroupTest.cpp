#include "ChildEnd.h"
#include "StoredHeaderBytes.h"

#include "hdf5/Hdf5Support.h"
#include "hdf5/ObjectHeaderMessages.h"
#include "hdf5/StoredFile.h"
#include "hdf5/SymbolTableGroup.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/MaterialFileError.h>
#include <lumf/node/LumfBaseNode.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A group of HDF5's earliest format keeps its links as the entries of
// symbol nodes, indexed by a version 1 B-tree, their names in a local heap.
// HDF5 walks them as stored; a group whose structures do not decode is
// refused before, and an entry that leads back to an enclosing group is
// never followed.

namespace {

using lumf::LumfFile;
using lumf::hdf5::Handle;
using lumf::test::headerAddress;
using lumf::test::storedNumber;
using lumf::test::storeNumber;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

/// Creates a material file of version 1.0.0 in HDF5's earliest format, its
/// symbol table nodes of the leaf and internal K values given (HDF5's
/// defaults where 0). With `extendedSuperblock` the superblock is of
/// version 2, whose extension keeps K values other than the defaults (an
/// index of shared messages asks for it; none is shared).
Handle createEarliestFile(const std::filesystem::path& path, unsigned leafK, unsigned internalK,
    bool extendedSuperblock = false)
{
    const Handle creation(H5Pcreate(H5P_FILE_CREATE), H5Pclose);
    if (leafK != 0 && H5Pset_sym_k(creation.get(), internalK, leafK) < 0)
        return {};
    if (extendedSuperblock
        && (H5Pset_shared_mesg_nindexes(creation.get(), 1) < 0
            || H5Pset_shared_mesg_index(creation.get(), 0, H5O_SHMESG_PLINE_FLAG, 16) < 0))
        return {};
    Handle file(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, creation.get(), H5P_DEFAULT), H5Fclose);
    const Handle scalar(H5Screate(H5S_SCALAR), H5Sclose);
    const int version[] = { 1, 0, 0 };
    const char* const names[]
        = { "lumf.version.major", "lumf.version.minor", "lumf.version.revision" };
    for (int i = 0; i < 3 && file; ++i) {
        const Handle attribute(H5Acreate2(file.get(), names[i], H5T_NATIVE_INT, scalar.get(),
                                   H5P_DEFAULT, H5P_DEFAULT),
            H5Aclose);
        if (H5Awrite(attribute.get(), H5T_NATIVE_INT, &version[i]) < 0)
            return {};
    }
    return file;
}

bool makeGroup(hid_t location, const std::string& name)
{
    return Handle(
               H5Gcreate2(location, name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose)
               .get()
        > 0;
}

/// Where the structures of the symbol table of "/g" lie in the file's
/// bytes, and what they hold as written.
struct SymbolTablePlaces {
    std::uint64_t tree = 0;
    std::uint64_t heap = 0;
    std::uint64_t heapData = 0;
    std::uint64_t heapDataSize = 0;
    /// The first symbol node, which holds every link of "/g".
    std::uint64_t symbolNode = 0;
    std::uint64_t rootHeader = 0;

    /// Where entry `index` of the symbol node starts (8-byte offsets and
    /// lengths).
    std::uint64_t entry(std::size_t index) const { return symbolNode + 8 + 40 * index; }
    /// Where child `index` of the B-tree node is stored, after key `index`.
    std::uint64_t treeChild(std::size_t index) const { return tree + 32 + 16 * index; }
    /// Where key `index` of the B-tree node is stored.
    std::uint64_t treeKey(std::size_t index) const { return tree + 24 + 16 * index; }
    /// The offset in the heap's data segment of the text `text`.
    std::uint64_t heapOffset(const std::string& bytes, const std::string& text) const
    {
        return bytes.find(std::string(text) + '\0', heapData) - heapData;
    }
};

/// The places of the symbol table of "/g" in the file `path`, whose bytes
/// are `bytes`.
SymbolTablePlaces symbolTablePlaces(const std::filesystem::path& path, const std::string& bytes)
{
    SymbolTablePlaces places;
    places.rootHeader = headerAddress(path, "/");
    const auto file = lumf::test::unopenedImage(bytes);
    if (!file)
        return places;
    lumf::hdf5::visitHeaderMessages(
        *file, headerAddress(path, "/g"), [&](const lumf::hdf5::HeaderMessage& message) {
            if (message.type != lumf::hdf5::symbolTableMessageType)
                return true;
            places.tree = lumf::hdf5::littleEndian(message.data, 8);
            places.heap = lumf::hdf5::littleEndian(message.data + 8, 8);
            return false;
        });
    places.heapDataSize = storedNumber(bytes, places.heap + 8, 8);
    places.heapData = storedNumber(bytes, places.heap + 24, 8);
    places.symbolNode = storedNumber(bytes, places.treeChild(0), 8);
    return places;
}

/// Writes a material file whose group "/g" links the groups "child" and
/// "other" and the soft link "soft" to "/g/child", in HDF5's earliest
/// format, "other" made last so that its name ends the local heap; and
/// returns where its symbol table lies. The entries of the symbol node are
/// in name order: "child", "other", "soft".
SymbolTablePlaces writeLinkedGroup(const std::filesystem::path& path)
{
    {
        const Handle file = createEarliestFile(path, 0, 0);
        EXPECT_TRUE(file);
        const Handle group(
            H5Gcreate2(file.get(), "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
        EXPECT_TRUE(makeGroup(group.get(), "child"));
        EXPECT_GE(H5Lcreate_soft("/g/child", group.get(), "soft", H5P_DEFAULT, H5P_DEFAULT), 0);
        EXPECT_TRUE(makeGroup(group.get(), "other"));
    }
    const std::string bytes = fileBytes(path);
    const SymbolTablePlaces places = symbolTablePlaces(path, bytes);
    EXPECT_EQ(bytes.compare(places.tree, 4, "TREE"), 0);
    EXPECT_EQ(bytes.compare(places.symbolNode, 4, "SNOD"), 0);
    EXPECT_EQ(storedNumber(bytes, places.symbolNode + 6, 2), 3u);
    return places;
}

constexpr std::size_t entryHeader = 8;
constexpr std::size_t entryCacheType = 16;
constexpr std::size_t entryScratch = 24;

/// One change to the symbol table of "/g" and why the group is refused for
/// it.
struct SymbolTableDamage {
    const char* title;
    std::function<void(std::string& bytes, const SymbolTablePlaces& at)> damage;
    std::string fault;
};

const SymbolTableDamage symbolTableDamages[] = {
    { "an entry count raised past the node",
        [](std::string& bytes, const SymbolTablePlaces& at) {
            storeNumber(bytes, at.symbolNode + 6, 2, 9);
        },
        "a symbol node of 9 entries" },
    { "an entry count raised within the node",
        [](std::string& bytes, const SymbolTablePlaces& at) {
            storeNumber(bytes, at.symbolNode + 6, 2, 4);
        },
        "a link name that is not a text of its local heap" },
    { "a name offset past the heap",
        [](std::string& bytes, const SymbolTablePlaces& at) {
            storeNumber(bytes, at.entry(0), 8, at.heapDataSize + 8);
        },
        "a link name that is not a text of its local heap" },
    { "a name without its NUL",
        [](std::string& bytes, const SymbolTablePlaces& at) {
            // The heap's free space, which ends it, is taken by the name.
            storeNumber(bytes, at.heap + 16, 8, 1);
            const std::uint64_t name = at.heapData + at.heapOffset(bytes, "other");
            bytes.replace(name, at.heapData + at.heapDataSize - name,
                at.heapData + at.heapDataSize - name, 'x');
        },
        "a link name that is not a text of its local heap" },
    { "a soft link's path outside the heap",
        [](std::string& bytes, const SymbolTablePlaces& at) {
            storeNumber(bytes, at.entry(2) + entryScratch, 4, at.heapDataSize);
        },
        "a soft link whose path is not a text of its local heap" },
    { "an entry of unknown cache type",
        [](std::string& bytes, const SymbolTablePlaces& at) {
            storeNumber(bytes, at.entry(1) + entryCacheType, 4, 3);
        },
        "a symbol table entry of unknown type 3" },
    { "an entry past the end of addresses",
        [](std::string& bytes, const SymbolTablePlaces& at) {
            storeNumber(bytes, at.entry(1) + entryHeader, 8, std::uint64_t(1) << 40);
        },
        "a link to an object outside the file" },
    { "a B-tree node of another type",
        [](std::string& bytes, const SymbolTablePlaces& at) { bytes[at.tree + 4] = 1; },
        "a symbol table B-tree node of type 1" },
    { "a B-tree entry count raised past the node",
        [](std::string& bytes, const SymbolTablePlaces& at) {
            storeNumber(bytes, at.tree + 6, 2, 33);
        },
        "a symbol table B-tree node of 33 entries" },
    { "a B-tree key past the heap",
        [](std::string& bytes, const SymbolTablePlaces& at) {
            storeNumber(bytes, at.treeKey(1), 8, at.heapDataSize);
        },
        "a symbol table key outside its local heap" },
    { "a symbol node reached twice",
        [](std::string& bytes, const SymbolTablePlaces& at) {
            storeNumber(bytes, at.tree + 6, 2, 2);
            storeNumber(bytes, at.treeChild(1), 8, at.symbolNode);
            storeNumber(bytes, at.treeKey(2), 8, storedNumber(bytes, at.treeKey(1), 8));
        },
        "a symbol table node reached twice" },
    { "a B-tree node that leads to itself",
        [](std::string& bytes, const SymbolTablePlaces& at) {
            bytes[at.tree + 5] = 1;
            storeNumber(bytes, at.treeChild(0), 8, at.tree);
        },
        "a symbol table node reached twice" },
    { "a symbol node of another signature",
        [](std::string& bytes, const SymbolTablePlaces& at) { bytes[at.symbolNode] = 'X'; },
        "a damaged symbol node" },
    { "a local heap of another signature",
        [](std::string& bytes, const SymbolTablePlaces& at) { bytes[at.heap] = 'X'; },
        "a damaged local heap" },
    { "a local heap larger than the file",
        [](std::string& bytes, const SymbolTablePlaces& at) {
            storeNumber(bytes, at.heap + 8, 8, std::uint64_t(1) << 40);
        },
        "a local heap whose data lies outside the file" },
    { "a free list that leads back",
        [](std::string& bytes, const SymbolTablePlaces& at) {
            const std::uint64_t block = at.heapDataSize - 16;
            storeNumber(bytes, at.heap + 16, 8, block);
            storeNumber(bytes, at.heapData + block, 8, block);
            storeNumber(bytes, at.heapData + block + 8, 8, 16);
        },
        "a local heap whose free list leads back" },
};

/// Whether `read`, a lazy reading, ends refused for `fault`.
template <typename Read> bool refusedLazily(const std::string& fault, Read&& read)
{
    try {
        read();
    } catch (const lumf::MaterialFileError& error) {
        return std::string(error.what()).find("Damaged group: " + fault) == 0;
    }
    return false;
}

/// Reads the file as the material loading does, whole from its path and
/// from its bytes in memory, and lazily down to "g" and its links, and
/// opens it for changing as a save into it does; true when each is refused
/// for `fault`, the refused save leaving the file as it was.
bool refusedEverywhere(const std::filesystem::path& path, const std::string& fault)
{
    const std::string refusal = "Damaged group: " + fault + " (object \"/g\"";
    const std::string bytes = fileBytes(path);
    for (const int opening : { 0, 1, 2 }) {
        const LumfFile whole = opening == 1 ? LumfFile(bytes.data(), bytes.size(), false)
                                            : LumfFile(path.string(), false, opening == 0, false);
        if (whole.isOpen() || lumf::getLastFailure().find(refusal) != 0)
            return false;
    }
    if (fileBytes(path) != bytes)
        return false;
    const LumfFile lazy(path.string(), false, true, true);
    // Opened where a listing found it, and by name to read its type key.
    return lazy.isOpen() && refusedLazily(fault, [&] { lazy.getNodeByPath("g"); })
        && refusedLazily(fault, [&] { lazy.getRootNode()->getChildNames("com.orvane.Regular"); });
}

} // namespace

// Each damage is refused with its reason by every reading, before HDF5
// walks the group: the process shuts HDF5 down at its end and leaks
// nothing.
TEST(SymbolTableGroups, ADamagedSymbolTableIsRefusedBeforeHdf5WalksIt)
{
    ScratchFolder scratch;
    for (const SymbolTableDamage& damage : symbolTableDamages) {
        const auto path = scratch / (std::string(damage.title) + ".lumf");
        const SymbolTablePlaces places = writeLinkedGroup(path);
        std::string bytes = fileBytes(path);
        damage.damage(bytes, places);
        writeFileBytes(path, bytes);
    }
    const lumf::test::ChildEnd end = lumf::test::endOfChild(scratch / "damages.stderr", [&] {
        bool refused = true;
        for (const SymbolTableDamage& damage : symbolTableDamages) {
            if (!refusedEverywhere(scratch / (std::string(damage.title) + ".lumf"), damage.fault)) {
                std::fprintf(stderr, "Not refused as expected: %s\n", damage.title);
                refused = false;
            }
        }
        return lumf::test::reportAfterShutdown(refused);
    });
    EXPECT_EQ(end.report, 0) << end.printed;
    EXPECT_EQ(end.printed.find(lumf::test::shutdownLoop), std::string::npos) << end.printed;
}

// An entry of "/g" naming the root group, whose header still counts one
// link, is a link to an enclosing group: the reading skips it, whole and
// lazily, rather than following it into itself.
TEST(SymbolTableGroups, AnEntryNamingTheRootGroupIsNeverFollowed)
{
    ScratchFolder scratch;
    const auto path = scratch / "loop.lumf";
    const SymbolTablePlaces places = writeLinkedGroup(path);
    std::string bytes = fileBytes(path);
    storeNumber(bytes, places.entry(1) + entryHeader, 8, places.rootHeader);
    writeFileBytes(path, bytes);
    const lumf::test::ChildEnd end = lumf::test::endOfChild(scratch / "loop.stderr", [&] {
        bool read = true;
        for (const bool fromMemory : { false, true }) {
            const LumfFile whole = fromMemory ? LumfFile(bytes.data(), bytes.size(), false)
                                              : LumfFile(path.string(), false, true, false);
            read = read && whole.isOpen() && whole.getNodeByPath("g/child")
                && !whole.getNodeByPath("g/other")
                && whole.getNodeByPath("g")->getNumChildren() == 1;
        }
        const LumfFile lazy(path.string(), false, true, true);
        const lumf::LumfBaseNode* group = lazy.isOpen() ? lazy.getNodeByPath("g") : nullptr;
        read = read && group && group->getChild("child") && !group->getChild("other");
        return lumf::test::reportAfterShutdown(read);
    });
    EXPECT_EQ(end.report, 0) << end.printed;
}

// A symbol node holds up to twice the leaf K of its file, which a
// superblock of version 0 stores itself and one of version 2 in its
// extension; HDF5 reads the node at that size, so a count past it is
// refused.
TEST(SymbolTableGroups, TheEntriesOfASymbolNodeAreBoundedByTheLeafKOfItsFile)
{
    ScratchFolder scratch;
    for (const bool extended : { false, true }) {
        SCOPED_TRACE(extended ? "superblock of version 2" : "superblock of version 0");
        const auto path = scratch / "k2.lumf";
        {
            const Handle file = createEarliestFile(path, 2, 2, extended);
            ASSERT_TRUE(file);
            const Handle group(
                H5Gcreate2(file.get(), "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
            for (const char* name : { "a", "b", "c", "d" })
                ASSERT_TRUE(makeGroup(group.get(), name));
        }
        std::string bytes = fileBytes(path);
        ASSERT_EQ(bytes[8], extended ? 2 : 0);
        const std::uint64_t header = headerAddress(path, "/g");
        const SymbolTablePlaces places = symbolTablePlaces(path, bytes);
        ASSERT_EQ(bytes.compare(places.symbolNode, 4, "SNOD"), 0);
        const auto faultOf = [&](const std::string& stored) {
            std::string fault = "no symbol table";
            const auto file = lumf::test::unopenedImage(stored);
            if (file)
                lumf::hdf5::visitHeaderMessages(
                    *file, header, [&](const lumf::hdf5::HeaderMessage& message) {
                        if (message.type != lumf::hdf5::symbolTableMessageType)
                            return true;
                        fault = lumf::hdf5::symbolTableFault(*file, message);
                        return false;
                    });
            return fault;
        };
        EXPECT_EQ(faultOf(bytes), "");
        storeNumber(bytes, places.symbolNode + 6, 2, 5);
        EXPECT_EQ(faultOf(bytes), "a symbol node of 5 entries");
    }
}

namespace {

/// A group of the earliest format with many links.
struct LargeGroup {
    const char* title;
    /// Groups made and linked once each.
    int groups;
    /// Hard links more, to those groups in turn.
    int extraHardLinks;
    /// Soft links to the first group.
    int softLinks;
    /// The K values of the file's symbol table nodes; HDF5's defaults
    /// where 0.
    unsigned leafK;
    unsigned internalK;
    /// Whether the file's superblock is of version 2 (createEarliestFile).
    bool extendedSuperblock;
};

const LargeGroup largeGroups[] = {
    { "9 groups", 9, 0, 0, 0, 0, false },
    { "12 groups", 12, 0, 0, 0, 0, false },
    { "12 groups in nodes of K 2", 12, 0, 0, 2, 2, false },
    { "12 groups in nodes of K 2, K in the superblock extension", 12, 0, 0, 2, 2, true },
    { "10,000 links", 10, 4990, 5000, 0, 0, false },
};

std::string linkName(int index)
{
    const std::string digits = std::to_string(index);
    return "n" + std::string(5 - digits.size(), '0') + digits;
}

void writeLargeGroup(const std::filesystem::path& path, const LargeGroup& large)
{
    const Handle file
        = createEarliestFile(path, large.leafK, large.internalK, large.extendedSuperblock);
    ASSERT_TRUE(file);
    const Handle group(
        H5Gcreate2(file.get(), "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    int index = 0;
    for (int i = 0; i < large.groups; ++i)
        ASSERT_TRUE(makeGroup(group.get(), linkName(index++)));
    for (int i = 0; i < large.extraHardLinks; ++i)
        ASSERT_GE(H5Lcreate_hard(group.get(), linkName(i % large.groups).c_str(), group.get(),
                      linkName(index++).c_str(), H5P_DEFAULT, H5P_DEFAULT),
            0);
    for (int i = 0; i < large.softLinks; ++i)
        ASSERT_GE(H5Lcreate_soft(("/g/" + linkName(0)).c_str(), group.get(),
                      linkName(index++).c_str(), H5P_DEFAULT, H5P_DEFAULT),
            0);
}

} // namespace

// Well-formed groups of the earliest format, in one symbol node or many, in
// B-trees of one level or more, read as they are.
TEST(SymbolTableGroups, WellFormedGroupsReadWhole)
{
    ScratchFolder scratch;
    for (const LargeGroup& large : largeGroups) {
        SCOPED_TRACE(large.title);
        const auto path = scratch / (std::string(large.title) + ".lumf");
        writeLargeGroup(path, large);
        {
            const LumfFile whole(path.string(), false, true, false);
            ASSERT_TRUE(whole.isOpen()) << lumf::getLastFailure();
            const lumf::LumfBaseNode* group = whole.getNodeByPath("g");
            ASSERT_TRUE(group);
            EXPECT_EQ(group->getNumChildren(), std::uint64_t(large.groups));
            EXPECT_TRUE(whole.getNodeByPath("g/" + linkName(large.groups - 1)));
        }
        const LumfFile lazy(path.string(), false, true, true);
        ASSERT_TRUE(lazy.isOpen()) << lumf::getLastFailure();
        const lumf::LumfBaseNode* group = lazy.getNodeByPath("g");
        ASSERT_TRUE(group);
        EXPECT_EQ(group->getChildNames().size(), std::size_t(large.groups + large.extraHardLinks));
        EXPECT_TRUE(group->getChild(linkName(large.groups + large.extraHardLinks - 1)));
    }
}
