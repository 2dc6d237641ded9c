#include "ChangeInChild.h"
#include "ChildEnd.h"
#include "StoredHeaderBytes.h"

#include "hdf5/Hdf5Support.h"
#include "hdf5/ObjectHeaderCheck.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/MaterialFileError.h>
#include <lumf/node/LumfBaseNode.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

// HDF5 never writes two links of one name into a group, but a damaged file
// can hold them. A walk over the links checks the header of each object
// before HDF5 loads it; a query by name afterwards must not reach the other
// object of that name, whose header may be the damaged one.

namespace {

using lumf::LumfFile;
using lumf::hdf5::Handle;
using lumf::test::headerAddress;
using lumf::test::resealHeader;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

/// The two links of the group "/g": the first is renamed to the second's
/// name once the file is written.
const std::string renamed = "twin-a";
const std::string kept = "twin-b";

/// Where the group keeps its links: in a symbol table, whose names lie in a
/// local heap (HDF5's earliest format), or as link messages of its own
/// header, which has a checksum (the format the project writes).
enum class LinkStore { symbolTable, headerMessages };

struct Twins {
    const char* title;
    LinkStore store;
    /// Whether the links lead to groups (else to datasets).
    bool toGroups;
    /// Whether the header damaged is the renamed link's target (else the
    /// other one's).
    bool damagesRenamed;
};

const Twins twinCases[] = {
    { "symbol table, groups, renamed one damaged", LinkStore::symbolTable, true, true },
    { "symbol table, groups, other one damaged", LinkStore::symbolTable, true, false },
    { "symbol table, datasets, renamed one damaged", LinkStore::symbolTable, false, true },
    { "symbol table, datasets, other one damaged", LinkStore::symbolTable, false, false },
    { "link messages, groups, renamed one damaged", LinkStore::headerMessages, true, true },
    { "link messages, groups, other one damaged", LinkStore::headerMessages, true, false },
    { "link messages, datasets, renamed one damaged", LinkStore::headerMessages, false, true },
    { "link messages, datasets, other one damaged", LinkStore::headerMessages, false, false },
};

/// Makes the object `name` of `group` as `twins` says, with a header of the
/// newer format (which tracking the order of attributes asks for), so that
/// damaging it shows in its checksum.
void addTarget(hid_t group, const std::string& name, const Twins& twins)
{
    if (twins.toGroups) {
        const Handle creation(H5Pcreate(H5P_GROUP_CREATE), H5Pclose);
        ASSERT_GE(H5Pset_attr_creation_order(creation.get(), H5P_CRT_ORDER_TRACKED), 0);
        const Handle made(
            H5Gcreate2(group, name.c_str(), H5P_DEFAULT, creation.get(), H5P_DEFAULT), H5Gclose);
        ASSERT_TRUE(made);
        return;
    }
    const Handle creation(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    ASSERT_GE(H5Pset_attr_creation_order(creation.get(), H5P_CRT_ORDER_TRACKED), 0);
    const hsize_t count = 2;
    const Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
    const Handle made(H5Dcreate2(group, name.c_str(), H5T_NATIVE_INT32, space.get(), H5P_DEFAULT,
                          creation.get(), H5P_DEFAULT),
        H5Dclose);
    const std::int32_t values[count] = { 1, 2 };
    ASSERT_GE(H5Dwrite(made.get(), H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, values), 0);
}

/// Writes a material file of version 1.0.0 whose group "/g" links `renamed`
/// and `kept`. HDF5 writes its earliest format, with symbol tables, only into
/// a file whose superblock is of that format too.
void writeUndamaged(const std::filesystem::path& path, const Twins& twins)
{
    const Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    if (twins.store == LinkStore::headerMessages) {
        ASSERT_GE(H5Pset_libver_bounds(access.get(), H5F_LIBVER_V18, H5F_LIBVER_V18), 0);
    }
    const Handle file = lumf::test::createVersion100File(path, access.get());
    ASSERT_TRUE(file);
    const Handle group(
        H5Gcreate2(file.get(), "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    ASSERT_TRUE(group);
    addTarget(group.get(), renamed, twins);
    addTarget(group.get(), kept, twins);
}

/// Writes the file of `twins`: both links of "/g" named `kept`, one
/// target's header damaged (its checksum left as it was).
void writeTwins(const std::filesystem::path& path, const Twins& twins)
{
    writeUndamaged(path, twins);
    const std::uint64_t groupHeader = headerAddress(path, "/g");
    const std::uint64_t damaged
        = headerAddress(path, "/g/" + (twins.damagesRenamed ? renamed : kept));
    ASSERT_NE(groupHeader, 0u);
    ASSERT_NE(damaged, 0u);
    std::string bytes = fileBytes(path);
    const std::size_t name = bytes.find(renamed);
    ASSERT_NE(name, std::string::npos);
    ASSERT_EQ(bytes.find(renamed, name + 1), std::string::npos);
    bytes.replace(name, kept.size(), kept);
    if (twins.store == LinkStore::headerMessages) {
        resealHeader(bytes, groupHeader);
    }
    // A byte of the header's times: only its checksum tells.
    ASSERT_EQ(bytes.compare(damaged, 4, "OHDR"), 0);
    bytes[damaged + 8] = static_cast<char>(bytes[damaged + 8] ^ 0x20);
    writeFileBytes(path, bytes);
}

/// Whether `text` refuses the file for one of its two damages: the name
/// that two links bear, or the damaged header of an object of that name,
/// whichever a walk over the group's links meets first.
bool textRefusesEitherDamage(const std::string& text)
{
    return text.find("Damaged group: the link name \"" + kept + "\" does not name one link")
        != std::string::npos
        || text.find("Damaged object header (object \"/g/" + kept + "\"") == 0;
}

/// Lists what the group "/g" of the lazily opened `file` holds, as the
/// loading does; true when each listing is refused. A walk that meets the
/// damaged header before the other link of its name refuses the header.
bool listingsAreRefused(const LumfFile& file)
{
    const lumf::LumfBaseNode* group = file.getNodeByPath("/g");
    if (!group)
        return false;
    int refused = 0;
    for (const auto& list : { +[](const lumf::LumfBaseNode& node) { node.getChildNames(); },
             +[](const lumf::LumfBaseNode& node) { node.getNumDatasets(); } }) {
        try {
            list(*group);
        } catch (const lumf::MaterialFileError&) {
            ++refused;
        }
    }
    return refused == 2;
}

/// Opens the file as the material loading does, whole and lazily, and looks
/// at the group's links; true when they are refused.
bool isRefused(const std::filesystem::path& path)
{
    {
        const LumfFile whole(path.string(), false, true, false);
        if (whole.isOpen() || !textRefusesEitherDamage(lumf::getLastFailure()))
            return false;
    }
    const LumfFile lazy(path.string(), false, true, true);
    if (!lazy.isOpen() || !listingsAreRefused(lazy))
        return false;
    try {
        // Either object of the name may be the one found; never the damaged
        // header loaded.
        lazy.getNodeByPath("/g/" + kept);
    } catch (const lumf::MaterialFileError&) {
    }
    return true;
}

} // namespace

// The fixture itself: both links bear one name, and one target's header is
// found damaged by the header check.
TEST(RepeatedLinkNames, TheFixtureHoldsTwoLinksOfOneNameAndADamagedHeader)
{
    ScratchFolder scratch;
    for (const Twins& twins : twinCases) {
        SCOPED_TRACE(twins.title);
        const auto path = scratch / (std::string(twins.title) + ".lumf");
        writeTwins(path, twins);
        const Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        ASSERT_TRUE(file);
        std::vector<std::pair<std::string, haddr_t>> links;
        const auto collect = [](hid_t, const char* name, const H5L_info_t* link, void* data) {
            static_cast<std::vector<std::pair<std::string, haddr_t>>*>(data)->emplace_back(
                name, link->u.address);
            return herr_t(0);
        };
        hsize_t position = 0;
        ASSERT_GE(H5Literate_by_name(file.get(), "/g", H5_INDEX_NAME, H5_ITER_INC, &position,
                      collect, &links, H5P_DEFAULT),
            0);
        ASSERT_EQ(links.size(), 2u);
        EXPECT_EQ(links[0].first, kept);
        EXPECT_EQ(links[1].first, kept);
        EXPECT_NE(links[0].second, links[1].second);
        EXPECT_NE(lumf::hdf5::objectHeaderIsSound(file.get(), links[0].second),
            lumf::hdf5::objectHeaderIsSound(file.get(), links[1].second));
    }
}

// A group with two links of one name is refused as damaged, whichever of
// the two leads to the damaged header, and HDF5 never loads that header: a
// process that opened such a file shuts HDF5 down at its end and leaks
// nothing.
TEST(RepeatedLinkNames, AGroupWhoseLinkNamesRepeatIsRefusedWithoutLoadingTheDamagedHeader)
{
    ScratchFolder scratch;
    for (const Twins& twins : twinCases) {
        SCOPED_TRACE(twins.title);
        const auto path = scratch / (std::string(twins.title) + ".lumf");
        const auto errors = scratch / (std::string(twins.title) + ".stderr");
        writeTwins(path, twins);
        const lumf::test::ChildEnd end = lumf::test::endOfChild(errors, [&] {
            const bool refused = isRefused(path);
            return lumf::test::reportAfterShutdown(refused);
        });
        EXPECT_EQ(end.report, 0);
        EXPECT_EQ(end.printed.find(lumf::test::shutdownLoop), std::string::npos) << end.printed;
    }
}
