#include "ChildEnd.h"
#include "StoredHeaderBytes.h"

#include "hdf5/Hdf5Support.h"
#include "hdf5/Lookup3Hash.h"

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

// A group of more than eight links keeps them in dense storage: link
// messages in a fractal heap, indexed by version 2 B-trees of their names
// (and of their creation order); an object of more than eight attributes
// keeps those so too. HDF5 decodes every link of such a group before its
// walk hands on the first, trusting the heap and the trees, so the storage
// is checked as stored before HDF5 walks the group.

namespace {

using lumf::LumfFile;
using lumf::test::storedNumber;
using lumf::test::storeNumber;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

/// What the group "g" of a written file holds.
struct GroupMaking {
    /// Child groups "child00000", "child00001", ...
    int children = 12;
    /// H5P_CRT_ORDER_TRACKED and H5P_CRT_ORDER_INDEXED, or 0.
    unsigned creationOrder = 0;
    /// Integer attributes "a00", "a01", ... of the group itself.
    int attributes = 0;
    /// Whether it holds the external link "outside" too.
    bool externalLink = false;
    /// The length of the name of one more child group, of letters "x",
    /// made last; 0 for none. A link of a name of 70000 bytes is too large
    /// for the blocks of the heap of dense storage: HDF5 keeps it as a huge
    /// object, which a B-tree of the heap's own finds.
    std::size_t longNameLength = 0;
};

std::string linkedChildName(int index)
{
    char name[16];
    std::snprintf(name, sizeof name, "child%05d", index);
    return name;
}

/// The names of the child groups of "g", in the order of their names and
/// of their making, which are the same.
std::vector<std::string> linkedChildNames(const GroupMaking& making)
{
    std::vector<std::string> names;
    for (int index = 0; index < making.children; ++index)
        names.push_back(linkedChildName(index));
    if (making.longNameLength > 0)
        names.emplace_back(making.longNameLength, 'x');
    return names;
}

/// Writes a material file, in the format the project writes, whose group
/// "g" holds what `making` says.
void writeGroupFile(const std::filesystem::path& path, const GroupMaking& making)
{
    const lumf::hdf5::Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    ASSERT_GE(H5Pset_libver_bounds(access.get(), H5F_LIBVER_V18, H5F_LIBVER_V18), 0);
    const lumf::hdf5::Handle file = lumf::test::createVersion100File(path, access.get());
    ASSERT_TRUE(file);
    const lumf::hdf5::Handle creation(H5Pcreate(H5P_GROUP_CREATE), H5Pclose);
    ASSERT_GE(H5Pset_link_creation_order(creation.get(), making.creationOrder), 0);
    ASSERT_GE(H5Pset_attr_creation_order(creation.get(), making.creationOrder), 0);
    const lumf::hdf5::Handle group(
        H5Gcreate2(file.get(), "g", H5P_DEFAULT, creation.get(), H5P_DEFAULT), H5Gclose);
    ASSERT_TRUE(group);
    for (const std::string& name : linkedChildNames(making)) {
        const lumf::hdf5::Handle child(
            H5Gcreate2(group.get(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
        ASSERT_TRUE(child);
    }
    if (making.externalLink) {
        ASSERT_GE(H5Lcreate_external(
                      "other.lumf", "/x", group.get(), "outside", H5P_DEFAULT, H5P_DEFAULT),
            0);
    }
    const lumf::hdf5::Handle scalar(H5Screate(H5S_SCALAR), H5Sclose);
    for (int index = 0; index < making.attributes; ++index) {
        const std::string name = "a" + std::to_string(10 + index);
        const lumf::hdf5::Handle attribute(H5Acreate2(group.get(), name.c_str(), H5T_NATIVE_INT,
                                               scalar.get(), H5P_DEFAULT, H5P_DEFAULT),
            H5Aclose);
        ASSERT_GE(H5Awrite(attribute.get(), H5T_NATIVE_INT, &index), 0);
    }
}

/// Where the block whose signature is `signature` lies, the first at or
/// after `from`; asserts there is one.
std::size_t blockAt(const std::string& bytes, const std::string& signature, std::size_t from = 0)
{
    const std::size_t found = bytes.find(signature, from);
    EXPECT_NE(found, std::string::npos) << signature;
    return found == std::string::npos ? 0 : found;
}

/// Stores again the checksum of the `size` bytes at `at`, the last four of
/// them.
void resealBlock(std::string& bytes, std::size_t at, std::size_t size)
{
    storeNumber(bytes, at + size - 4, 4,
        lumf::hdf5::lookup3Hash(
            reinterpret_cast<const unsigned char*>(bytes.data()) + at, size - 4));
}

/// Stores again the checksum of a version 2 B-tree's header at `header`
/// (its fields before the checksum, for addresses and lengths of 8 bytes).
void resealTreeHeader(std::string& bytes, std::size_t header)
{
    resealBlock(bytes, header, 38);
}

/// Stores again the checksum of a leaf at `leaf` of `records` records of
/// `recordSize` bytes.
void resealLeaf(std::string& bytes, std::size_t leaf, std::size_t records, std::size_t recordSize)
{
    resealBlock(bytes, leaf, 6 + records * recordSize + 4);
}

/// A direct block of a fractal heap: where it lies and its size.
struct DirectBlock {
    std::size_t at = 0;
    std::size_t size = 0;
    /// Where its checksum lies.
    std::size_t checksumAt = 0;
};

/// The root direct block of the fractal heap whose direct block holds the
/// byte at `inside`, for addresses and lengths of 8 bytes.
DirectBlock directBlockHolding(const std::string& bytes, std::size_t inside)
{
    DirectBlock block;
    block.at = bytes.rfind("FHDB", inside);
    EXPECT_NE(block.at, std::string::npos);
    const std::size_t heap = storedNumber(bytes, block.at + 5, 8);
    EXPECT_EQ(bytes.compare(heap, 4, "FRHP"), 0);
    // The fields before the doubling table: 14 bytes, 10 lengths and 2
    // addresses; then the table's width, starting block size, largest
    // direct block size, the heap's size in bits, its starting rows, its
    // root and its current rows.
    const std::size_t table = heap + 14 + 10 * 8 + 2 * 8;
    EXPECT_EQ(storedNumber(bytes, table + 2 + 8 + 8 + 2 + 2 + 8, 2), 0u) << "root not direct";
    block.size = storedNumber(bytes, table + 2, 8);
    const std::size_t offsetBytes = (storedNumber(bytes, table + 2 + 8 + 8, 2) + 7) / 8;
    block.checksumAt = block.at + 5 + 8 + offsetBytes;
    return block;
}

/// Stores again the checksum of `block`: of all its bytes, the checksum
/// taken as 0.
void resealDirectBlock(std::string& bytes, const DirectBlock& block)
{
    storeNumber(bytes, block.checksumAt, 4, 0);
    storeNumber(bytes, block.checksumAt, 4,
        lumf::hdf5::lookup3Hash(
            reinterpret_cast<const unsigned char*>(bytes.data()) + block.at, block.size));
}

/// The place of the link message of `name` in a heap or header: its name's
/// one-byte length and the name.
std::size_t linkNameAt(const std::string& bytes, const std::string& name)
{
    return blockAt(bytes, std::string(1, char(name.size())) + name);
}

/// One damage to a file's group "g".
struct GroupDamage {
    const char* title;
    GroupMaking making;
    std::function<void(std::string& bytes, std::uint64_t header)> damage;
    /// Why "g" is refused; empty for a change that keeps it sound.
    std::string fault;
};

const GroupDamage groupDamages[] = {
    { "sound dense storage", { 12, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED, 12, false, 0 },
        [](std::string&, std::uint64_t) {}, "" },
    { "a dense link name of length 0", {},
        [](std::string& bytes, std::uint64_t) {
            const std::size_t name = linkNameAt(bytes, linkedChildName(3));
            storeNumber(bytes, name, 1, 0);
            resealDirectBlock(bytes, directBlockHolding(bytes, name));
        },
        "dense link storage with a link name of length 0" },
    { "an external link without information", { 2, 0, 0, true, 0 },
        [](std::string& bytes, std::uint64_t header) {
            // The length of the link's information follows its name.
            storeNumber(bytes, linkNameAt(bytes, "outside") + 8, 2, 0);
            lumf::test::resealHeader(bytes, header);
        },
        "an external link without information" },
    { "a name index whose root counts a record more", {},
        [](std::string& bytes, std::uint64_t) {
            // Record type 5: links by the hash of their names. The root's
            // record count follows the root's address.
            const std::size_t header = blockAt(bytes, std::string("BTHD\0\x05", 6));
            storeNumber(bytes, header + 24, 2, storedNumber(bytes, header + 24, 2) + 1);
            resealTreeHeader(bytes, header);
        },
        "dense link storage with a B-tree whose record counts do not match its records" },
    { "a tree of huge objects whose root counts a record more", { 9, 0, 0, false, 70000 },
        [](std::string& bytes, std::uint64_t) {
            // Record type 1: a heap's huge objects by their IDs.
            const std::size_t header = blockAt(bytes, std::string("BTHD\0\x01", 6));
            storeNumber(bytes, header + 24, 2, storedNumber(bytes, header + 24, 2) + 1);
            resealTreeHeader(bytes, header);
        },
        "dense link storage with a fractal heap's huge objects in a B-tree whose record counts "
        "do not match its records" },
    { "an attribute name index one level deeper", { 2, 0, 12, false, 0 },
        [](std::string& bytes, std::uint64_t) {
            // Record type 8: attributes by the hash of their names.
            const std::size_t header = blockAt(bytes, std::string("BTHD\0\x08", 6));
            storeNumber(bytes, header + 12, 2, 1);
            resealTreeHeader(bytes, header);
        },
        "dense attribute storage with a damaged B-tree node" },
};

/// Whether the reading of `file` ended as `damage` says: opened, or refused
/// with the group's fault.
bool denseEndedAsExpected(const LumfFile& file, const GroupDamage& damage)
{
    if (damage.fault.empty())
        return file.isOpen() && lumf::getLastFailure().empty();
    return !file.isOpen()
        && lumf::getLastFailure().find("Damaged group: " + damage.fault + " (object \"/g\"") == 0;
}

/// Reads the file as the material loading does, whole from its path and
/// from its bytes in memory, and lazily down to the child groups of "g"
/// (a damaged group is refused already where it is opened), and opens it
/// for changing as a save into it does; true when each ends as `damage`
/// says, a refused save leaving the file as it was.
bool denseReadsAsExpected(const std::filesystem::path& path, const GroupDamage& damage)
{
    const std::string bytes = fileBytes(path);
    if (!denseEndedAsExpected(LumfFile(path.string(), false, true, false), damage)
        || !denseEndedAsExpected(LumfFile(bytes.data(), bytes.size(), false), damage))
        return false;
    try {
        const LumfFile lazy(path.string(), false, true, true);
        const lumf::LumfBaseNode* group = lazy.isOpen() ? lazy.getNodeByPath("g") : nullptr;
        if (!group || group->getChildNames() != linkedChildNames(damage.making)
            || !damage.fault.empty())
            return false;
    } catch (const lumf::MaterialFileError& error) {
        if (damage.fault.empty()
            || std::string(error.what()).find("Damaged group: " + damage.fault) != 0)
            return false;
    }
    return denseEndedAsExpected(LumfFile(path.string(), false, false, false), damage)
        && (damage.fault.empty() || fileBytes(path) == bytes);
}

} // namespace

TEST(DenseStorage, DamagedDenseStorageAndExternalLinksAreRefusedBeforeHdf5WalksThem)
{
    ScratchFolder scratch;
    for (const GroupDamage& damage : groupDamages) {
        SCOPED_TRACE(damage.title);
        const auto path = scratch / (std::string(damage.title) + ".lumf");
        writeGroupFile(path, damage.making);
        const std::uint64_t header = lumf::test::headerAddress(path, "/g");
        ASSERT_NE(header, 0u);
        std::string bytes = fileBytes(path);
        damage.damage(bytes, header);
        writeFileBytes(path, bytes);
        const lumf::test::ChildEnd end
            = lumf::test::endOfChild(scratch / (std::string(damage.title) + ".stderr"), [&] {
                  const bool expected = denseReadsAsExpected(path, damage);
                  return lumf::test::reportAfterShutdown(expected);
              });
        EXPECT_EQ(end.report, 0) << end.printed;
        EXPECT_EQ(end.printed.find(lumf::test::shutdownLoop), std::string::npos) << end.printed;
    }
}

/// Bytes of a file changed one at a time, and how the block that holds them
/// is sealed again.
struct ChangedRegion {
    std::size_t from;
    std::size_t to;
    std::function<void(std::string& bytes)> reseal;
};

TEST(DenseStorage, EveryChangeToTheLinksAndTheirIndexIsReadWithoutHarm)
{
    // Nine links, the fewest that HDF5 keeps dense, each a message of 21
    // bytes in the heap's one direct block; a name index of one leaf.
    ScratchFolder scratch;
    const auto path = scratch / "nine.lumf";
    const GroupMaking making { 9, 0, 0, false, 0 };
    writeGroupFile(path, making);
    const std::string pristine = fileBytes(path);
    const DirectBlock block
        = directBlockHolding(pristine, linkNameAt(pristine, linkedChildName(0)));
    const auto resealMessages = [&](std::string& bytes) { resealDirectBlock(bytes, block); };
    std::vector<ChangedRegion> regions;
    // Each message: version and flags, the name's length and the name, the
    // address of the group it leads to.
    for (int index = 0; index < making.children; ++index) {
        const std::size_t name = linkNameAt(pristine, linkedChildName(index));
        regions.push_back({ name - 2, name + 1 + 10 + 8, resealMessages });
    }
    // The block's heap and place in it; the heap's header.
    regions.push_back({ block.at + 5, block.checksumAt, resealMessages });
    const std::size_t heap = blockAt(pristine, "FRHP");
    const std::size_t heapSize = 26 + 12 * 8 + 3 * 8;
    regions.push_back({ heap + 5, heap + heapSize - 4,
        [&](std::string& bytes) { resealBlock(bytes, heap, heapSize); } });
    const std::size_t treeHeader = blockAt(pristine, std::string("BTHD\0\x05", 6));
    regions.push_back({ treeHeader + 5, treeHeader + 34,
        [&](std::string& bytes) { resealTreeHeader(bytes, treeHeader); } });
    const std::size_t leaf = blockAt(pristine, std::string("BTLF\0\x05", 6));
    regions.push_back({ leaf + 5, leaf + 6 + 9 * 11,
        [&](std::string& bytes) { resealLeaf(bytes, leaf, 9, 11); } });
    const lumf::test::ChildEnd end = lumf::test::endOfChild(scratch / "changes.stderr", [&] {
        int cases = 0;
        int refused = 0;
        bool closed = true;
        // What earlier tests of the program keep open (types the library
        // makes once) is not this file's.
        const ssize_t heldBefore = H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL);
        for (const ChangedRegion& region : regions)
            for (std::size_t at = region.from; at < region.to && closed; ++at) {
                std::string bytes = pristine;
                // A byte of 0 becomes all ones, any other 0: lengths of 0,
                // offsets into a block's prefix, counts and addresses far
                // too large, fields of the heap's header.
                bytes[at] = bytes[at] == 0 ? char(0xff) : char(0);
                region.reseal(bytes);
                ++cases;
                refused += !LumfFile(bytes.data(), bytes.size(), false).isOpen();
                // HDF5 that failed to close a file cannot shut down.
                closed = H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL) == heldBefore;
            }
        // Most changes are found; the rest (a name's letter, a high byte of
        // a count) leave a readable group.
        const bool found = closed && refused > 0 && refused < cases;
        return lumf::test::reportAfterShutdown(found);
    });
    EXPECT_EQ(end.report, 0) << end.printed;
    EXPECT_EQ(end.printed.find(lumf::test::shutdownLoop), std::string::npos) << end.printed;
}

TEST(DenseStorage, SoundDenseGroupsListAllTheirChildren)
{
    ScratchFolder scratch;
    const unsigned tracked = H5P_CRT_ORDER_TRACKED;
    const unsigned indexed = H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED;
    for (const GroupMaking& making :
        { GroupMaking { 9, 0, 9, false, 0 }, GroupMaking { 12, tracked, 12, false, 0 },
            GroupMaking { 12, indexed, 0, false, 0 }, GroupMaking { 12, indexed, 0, false, 70000 },
            GroupMaking { 10000, 0, 0, false, 0 }, GroupMaking { 10000, indexed, 0, false, 0 } }) {
        SCOPED_TRACE(std::to_string(making.children) + " links, creation order "
            + std::to_string(making.creationOrder));
        const auto path = scratch / "sound.lumf";
        writeGroupFile(path, making);
        const LumfFile lazy(path.string(), false, true, true);
        ASSERT_TRUE(lazy.isOpen()) << lumf::getLastFailure();
        const lumf::LumfBaseNode* group = lazy.getNodeByPath("g");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->getChildNames(), linkedChildNames(making));
        if (making.creationOrder != 0) {
            EXPECT_EQ(group->getChildNames({}, true), linkedChildNames(making));
        }
    }
}
