#include "ChangeInChild.h"
#include "ChildEnd.h"
#include "CoreFixtures.h"
#include "StoredHeaderBytes.h"

#include "hdf5/Hdf5Support.h"
#include "hdf5/Lookup3Hash.h"
#include "hdf5/ObjectHeaderCheck.h"
#include "hdf5/StoredFile.h"
#include "node/DatasetAccess.h"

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
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// HDF5's own lookup3, exported by the library the project links: an oracle
// for every length of input.
extern "C" std::uint32_t H5_checksum_lookup3(const void* key, std::size_t length, std::uint32_t);

namespace {

using lumf::LumfFile;
using lumf::hdf5::Handle;
using lumf::test::ChildEnd;
using lumf::test::endOfChild;
using lumf::test::headerAddress;
using lumf::test::regularTypeKey;
using lumf::test::shutdownLoop;
using lumf::test::unopenedImage;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

/// Writes a material file as the project does, in the 1.8 format: the
/// groups "child" (holding the group "inner" and the dataset "values") and
/// "crowded", whose long attributes, added after the file went on, make its
/// header go on in a continuation chunk.
void writeGroupsWithContinuedHeader(const std::filesystem::path& path)
{
    LumfFile file(path.string(), true, false, false);
    ASSERT_TRUE(file.isOpen());
    lumf::LumfBaseNode* child = file.getRootNode()->createChild("child", regularTypeKey, false);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->createChild("inner", regularTypeKey, false), nullptr);
    {
        const hsize_t count = 4;
        const Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
        const Handle values(H5Dcreate2(child->getGroupId(), "values", H5T_NATIVE_INT32, space.get(),
                                H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
            H5Dclose);
        const std::int32_t written[count] = { 1, 2, 3, 4 };
        ASSERT_GE(
            H5Dwrite(values.get(), H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, written), 0);
    }
    const lumf::LumfBaseNode* crowded
        = file.getRootNode()->createChild("crowded", regularTypeKey, false);
    ASSERT_NE(crowded, nullptr);
    const hsize_t noteLength = 64;
    const Handle noteSpace(H5Screate_simple(1, &noteLength, nullptr), H5Sclose);
    const std::vector<std::uint8_t> note(noteLength, 7);
    for (int i = 0; i < 6; ++i) {
        const std::string name = "note" + std::to_string(i);
        const Handle attribute(H5Acreate2(crowded->getGroupId(), name.c_str(), H5T_NATIVE_UINT8,
                                   noteSpace.get(), H5P_DEFAULT, H5P_DEFAULT),
            H5Aclose);
        ASSERT_GE(H5Awrite(attribute.get(), H5T_NATIVE_UINT8, note.data()), 0);
    }
    ASSERT_TRUE(file.close());
}

/// Writes a file the way HDF5 does by default, in its earliest format, but
/// after a user block of 512 bytes; its root, which tracks the order of its
/// attributes, has a header of the newer format all the same.
void writeWithUserBlock(const std::filesystem::path& path)
{
    const Handle creation(H5Pcreate(H5P_FILE_CREATE), H5Pclose);
    ASSERT_GE(H5Pset_userblock(creation.get(), 512), 0);
    ASSERT_GE(H5Pset_attr_creation_order(creation.get(), H5P_CRT_ORDER_TRACKED), 0);
    const Handle file(
        H5Fcreate(path.c_str(), H5F_ACC_TRUNC, creation.get(), H5P_DEFAULT), H5Fclose);
    const Handle group(
        H5Gcreate2(file.get(), "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    const Handle inner(
        H5Gcreate2(group.get(), "inner", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
}

/// One damage to a written file: a byte changed in the header of one
/// object, in its first chunk or in a continuation chunk.
struct Damage {
    const char* title;
    /// The damaged object.
    const char* object;
    /// Bytes at or after the start of the object's header whose first one
    /// the damage changes: a name its messages hold, or its signature, in
    /// which case the byte 8 further on (in its times) is changed instead.
    const char* marker;
    /// The group whose hard link `name` leads to the damaged object; none
    /// for the root.
    const char* group;
    const char* name;
};

// The root keeps its links in a continuation chunk named by another one;
// "crowded" its last attributes in a continuation chunk.
const Damage damages[] = {
    { "root header", "/", "OHDR", nullptr, nullptr },
    { "root continuation", "/", "crowded", nullptr, nullptr },
    { "child group header", "/child", "inner", "/", "child" },
    { "dataset header", "/child/values", "OHDR", "/child", "values" },
    { "group continuation", "/crowded", "note5", "/", "crowded" },
};

/// Writes the material at `path` with `damage` made; false when the
/// damaged bytes cannot be found.
bool writeDamaged(const std::filesystem::path& path, const Damage& damage)
{
    writeGroupsWithContinuedHeader(path);
    const std::uint64_t address = headerAddress(path, damage.object);
    std::string bytes = fileBytes(path);
    const std::string marker = damage.marker;
    const std::size_t at = address == 0 ? std::string::npos : bytes.find(marker, address);
    if (at == std::string::npos)
        return false;
    const std::size_t changed = marker == "OHDR" ? at + 8 : at;
    bytes[changed] = static_cast<char>(bytes[changed] ^ 0x20);
    writeFileBytes(path, bytes);
    return true;
}

/// Makes what `damage` damaged be looked at as the material loading does:
/// the file opened, from its path and from its bytes in memory, or the
/// object reached through its link. True when it is refused as damaged.
bool isRefused(const std::filesystem::path& path, const Damage& damage)
{
    if (!damage.group) {
        const auto refused = [](const LumfFile& file) {
            return !file.isOpen()
                && lumf::getLastFailure().find("File could not be opened") != std::string::npos;
        };
        const std::string bytes = fileBytes(path);
        return refused(LumfFile(path.string(), false, true, true))
            && refused(LumfFile(bytes.data(), bytes.size(), true))
            && refused(LumfFile(path.string(), false, false, false));
    }
    // A file of another program that HDF5 has open for changing, which no
    // opening of ours makes, is refused as well: its bytes as stored cannot
    // be checked.
    for (const unsigned intent : { H5F_ACC_RDONLY, H5F_ACC_RDWR }) {
        const Handle file(H5Fopen(path.c_str(), intent, H5P_DEFAULT), H5Fclose);
        const Handle group(H5Gopen2(file.get(), damage.group, H5P_DEFAULT), H5Gclose);
        if (!group)
            return false;
        try {
            lumf::detail::hardLinkTarget(group.get(), { damage.group, "?" }, damage.name);
            return false;
        } catch (const lumf::MaterialFileError& error) {
            if (std::string(error.what()).find("Damaged object header") == std::string::npos)
                return false;
        }
    }
    return true;
}

/// Opens the file read-only as the material loading does, lazily and whole,
/// and looks the damaged object up by its path; whatever that finds, HDF5
/// must not have loaded the damaged header.
void readAsTheLoadingDoes(const std::filesystem::path& path, const Damage& damage)
{
    // The opening for changing, which a save goes through, on a copy: the
    // file itself stays as damaged for the checks that follow.
    const auto changed = std::filesystem::path(path.string() + ".changed");
    std::filesystem::copy_file(path, changed, std::filesystem::copy_options::overwrite_existing);
    for (const auto& [opened, readOnly, lazy] : { std::tuple(path, true, true),
             std::tuple(path, true, false), std::tuple(changed, false, false) }) {
        const LumfFile file(opened.string(), false, readOnly, lazy);
        try {
            if (file.isOpen())
                file.getNodeByPath(damage.object);
        } catch (const lumf::MaterialFileError&) {
        }
    }
}

/// What refuses the object `damage` damaged in the file named `file`.
std::string damagedHeaderText(const Damage& damage, const std::string& file)
{
    return "Damaged object header (object \"" + std::string(damage.object) + "\" in file \"" + file
        + "\")";
}

/// Why an opening of a file with `damage` made, named `file`, ended other
/// than refused with damagedHeaderText; empty when it was.
std::string unlessRefused(const LumfFile& opened, const Damage& damage, const std::string& file)
{
    if (opened.isOpen())
        return "opened";
    const std::string failure = lumf::getLastFailure();
    return failure.find(damagedHeaderText(damage, file)) == 0 ? std::string() : failure;
}

/// Why a lazy opening of a file with `damage` made, named `file`, did not
/// refuse the damaged object where the group that links to it is walked
/// (its child groups listed, its datasets counted); empty when it did.
std::string unlessWalkRefused(const LumfFile& lazy, const Damage& damage, const std::string& file)
{
    if (!lazy.isOpen())
        return "not opened: " + lumf::getLastFailure();
    std::string ended;
    const lumf::LumfBaseNode* group
        = std::string(damage.group) == "/" ? lazy.getRootNode() : lazy.getNodeByPath(damage.group);
    if (!group)
        return "no group";
    const std::function<void()> walks[]
        = { [&] { group->getChildNames(); }, [&] { group->getNumDatasets(); } };
    for (const std::function<void()>& walk : walks) {
        try {
            walk();
            ended += "walked; ";
        } catch (const lumf::MaterialFileError& error) {
            if (std::string(error.what()).find(damagedHeaderText(damage, file)) != 0)
                ended += std::string(error.what()) + "; ";
        }
    }
    return ended;
}

} // namespace

TEST(Lookup3Hash, GivesThePublishedValues)
{
    struct Case {
        const char* text;
        std::uint32_t initialValue;
        std::uint32_t expected;
    };
    const Case cases[] = {
        { "", 0, 0xdeadbeef },
        { "", 0xdeadbeef, 0xbd5b7dde },
        { "Four score and seven years ago", 0, 0x17770551 },
        { "Four score and seven years ago", 1, 0xcd628161 },
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(lumf::hdf5::lookup3Hash(reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), c.initialValue),
            c.expected)
            << '"' << c.text << "\" from " << c.initialValue;
    }
}

TEST(Lookup3Hash, AgreesWithHdf5AtEveryLengthOfTheLastBlock)
{
    std::vector<unsigned char> bytes(50);
    std::uint32_t state = 2024;
    for (unsigned char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        for (const std::uint32_t initialValue : { 0u, 1u, 0x9e3779b9u }) {
            EXPECT_EQ(lumf::hdf5::lookup3Hash(bytes.data(), length, initialValue),
                H5_checksum_lookup3(bytes.data(), length, initialValue))
                << length << " bytes from " << initialValue;
        }
    }
}

namespace {

struct HeaderCount {
    hid_t file;
    int visited = 0;
    int unsound = 0;
};

herr_t checkHeader(hid_t, const char*, const H5O_info_t* info, void* data)
{
    auto& count = *static_cast<HeaderCount*>(data);
    ++count.visited;
    if (!lumf::hdf5::objectHeaderIsSound(count.file, info->addr))
        ++count.unsound;
    return 0;
}

} // namespace

TEST(ObjectHeaderCheck, PassesEveryHeaderOfUndamagedFiles)
{
    ScratchFolder scratch;
    const auto written = scratch / "written.lumf";
    writeGroupsWithContinuedHeader(written);
    // The continuation chunks of the written file are looked at too.
    ASSERT_NE(fileBytes(written).find("OCHK"), std::string::npos);
    const auto userBlock = scratch / "user-block.h5";
    writeWithUserBlock(userBlock);
    for (const std::filesystem::path& path : { written, userBlock,
             lumf::test::coreFixture("tree.lumf"), std::filesystem::path(LUMF_MATERIAL_FIXTURE) }) {
        SCOPED_TRACE(path.filename().string());
        // Headers of the newer format, which have checksums.
        ASSERT_NE(fileBytes(path).find("OHDR"), std::string::npos);
        // As the opening finds the file before HDF5 opens it.
        const std::string bytes = fileBytes(path);
        const std::optional<lumf::hdf5::StoredFile> unopened = unopenedImage(bytes);
        ASSERT_TRUE(unopened);
        EXPECT_TRUE(lumf::hdf5::rootHeaderIsSound(*unopened));
        EXPECT_TRUE(lumf::hdf5::endsAtItsEndOfAddresses(*unopened));
        const Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        ASSERT_TRUE(file);
        HeaderCount count { file.get() };
        ASSERT_GE(
            H5Ovisit2(file.get(), H5_INDEX_NAME, H5_ITER_INC, checkHeader, &count, H5O_INFO_BASIC),
            0);
        EXPECT_GE(count.visited, 3);
        EXPECT_EQ(count.unsound, 0);
    }
}

TEST(ObjectHeaderCheck, RefusesEachDamagedHeader)
{
    ScratchFolder scratch;
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.title);
        const auto path = scratch / (std::string(damage.title) + ".lumf");
        ASSERT_TRUE(writeDamaged(path, damage));
        EXPECT_TRUE(isRefused(path, damage));
    }
}

TEST(ObjectHeaderCheck, HDF5ShutsDownCleanlyAfterADamagedHeaderIsRefused)
{
    ScratchFolder scratch;
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.title);
        const auto path = scratch / (std::string(damage.title) + ".lumf");
        ASSERT_TRUE(writeDamaged(path, damage));
        const ChildEnd end = endOfChild(scratch / (std::string(damage.title) + ".stderr"), [&] {
            readAsTheLoadingDoes(path, damage);
            return isRefused(path, damage) ? 0 : 1;
        });
        EXPECT_EQ(end.report, 0);
        EXPECT_EQ(end.printed.find(shutdownLoop), std::string::npos) << end.printed;
    }
}

// An object below the root whose header is damaged is refused by name
// wherever a reading meets it: where the tree is read whole, and where a
// lazy reading walks the group that links to it, which has to learn what
// the object is. Neither is told as a failed walk of that group.
TEST(ObjectHeaderCheck, ADamagedHeaderBelowTheRootIsNamedWhereAReadingMeetsIt)
{
    ScratchFolder scratch;
    for (const Damage& damage : damages) {
        if (!damage.group)
            continue;
        SCOPED_TRACE(damage.title);
        const auto path = scratch / (std::string(damage.title) + ".lumf");
        ASSERT_TRUE(writeDamaged(path, damage));
        const auto changed = std::filesystem::path(path.string() + ".changed");
        std::filesystem::copy_file(path, changed);
        const ChildEnd end = endOfChild(scratch / (std::string(damage.title) + ".stderr"), [&] {
            const std::string bytes = fileBytes(path);
            const std::string file = path.string();
            // Each opening is closed before the next one.
            std::vector<std::pair<const char*, std::string>> openings;
            openings.emplace_back(
                "whole", unlessRefused(LumfFile(file, false, true, false), damage, file));
            openings.emplace_back("whole from memory",
                unlessRefused(LumfFile(bytes.data(), bytes.size(), false), damage, "?"));
            openings.emplace_back(
                "lazy", unlessWalkRefused(LumfFile(file, false, true, true), damage, file));
            openings.emplace_back("lazy from memory",
                unlessWalkRefused(LumfFile(bytes.data(), bytes.size(), true), damage, "?"));
            openings.emplace_back("for changing",
                unlessRefused(
                    LumfFile(changed.string(), false, false, false), damage, changed.string()));
            bool refused = true;
            for (const auto& [opening, ended] : openings) {
                if (!ended.empty())
                    std::fprintf(stderr, "%s: %s\n", opening, ended.c_str());
                refused = refused && ended.empty();
            }
            return lumf::test::reportAfterShutdown(refused);
        });
        EXPECT_EQ(end.report, 0) << end.printed;
        EXPECT_EQ(end.printed.find(shutdownLoop), std::string::npos) << end.printed;
    }
}

// A file whose opening was refused answers every call without HDF5, which
// would load the root header the opening refused.
TEST(ObjectHeaderCheck, ARefusedFileAnswersWithoutLoadingItsDamagedRoot)
{
    ScratchFolder scratch;
    const auto path = scratch / "damaged-root.lumf";
    ASSERT_TRUE(writeDamaged(path, damages[0]));
    const std::string bytes = fileBytes(path);
    const ChildEnd end = endOfChild(scratch / "damaged-root.stderr", [&] {
        const LumfFile fromPath(path.string(), false, true, false);
        const LumfFile fromMemory(bytes.data(), bytes.size(), false);
        for (const LumfFile* file : { &fromPath, &fromMemory }) {
            if (file->isOpen() || file->getVersionMajor() != 0 || file->getVersionMinor() != 0
                || file->getVersionRevision() != 0
                || !(file->getVersion() == lumf::LumfVersion { 0, 0, 0 })
                || !file->isVersionUnsupported() || file->getFileSize() != 0 || !file->isEmpty()
                || file->getNodeByPathIfOpen("child") || file->getMaterial("child"))
                return 1;
        }
        return 0;
    });
    EXPECT_EQ(end.report, 0) << end.printed;
    EXPECT_EQ(end.printed.find(shutdownLoop), std::string::npos) << end.printed;
}

// Another HDF5 program that does not lock the file (HDF5_USE_FILE_LOCKING
// set to FALSE) and had it open while a change was saved writes its
// superblock over the save at its close, with the end of addresses it knew:
// the save's objects lie past it, where HDF5 fails to load them. The check
// refuses a header that goes on there, so that no opening loads it, whether
// it refuses the file with the reason or opens what lies below the end; HDF5
// then shuts down.
TEST(ObjectHeaderCheck, ObjectsPastTheEndOfAddressesAreRefused)
{
    namespace tools = MIRAVEL::utils::test;
    ScratchFolder scratch;
    const auto path = scratch / "written-over.lumf";
    writeGroupsWithContinuedHeader(path);
    // The other program adds groups to "child", whose header then goes on
    // in a continuation chunk past the end of addresses.
    ASSERT_TRUE(tools::run(tools::quoted(LUMF_PYTHON) + " "
        + tools::quoted(std::string(LUMF_TEST_FIXTURE_SCRIPTS) + "/write_over_unlocked.py") + " "
        + tools::quoted(path) + " child"));
    const std::string bytes = fileBytes(path);
    const ChildEnd end = endOfChild(scratch / "written-over.stderr", [&] {
        const auto childNotLoaded = [](const LumfFile& file) {
            if (!file.isOpen())
                return !lumf::getLastFailure().empty();
            try {
                return file.getNodeByPath("child") == nullptr;
            } catch (const lumf::MaterialFileError&) {
                return true;
            }
        };
        for (const bool lazy : { false, true }) {
            if (!childNotLoaded(LumfFile(path.string(), false, true, lazy))
                || !childNotLoaded(LumfFile(bytes.data(), bytes.size(), lazy)))
                return 1;
        }
        const std::optional<lumf::hdf5::StoredFile> unopened = unopenedImage(bytes);
        const Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        H5L_info_t link {};
        if (!unopened || !lumf::hdf5::rootHeaderIsSound(*unopened) || !file
            || H5Lget_info(file.get(), "child", &link, H5P_DEFAULT) < 0
            || lumf::hdf5::objectHeaderIsSound(file.get(), link.u.address))
            return 2;
        return 0;
    });
    EXPECT_EQ(end.report, 0) << end.printed;
    EXPECT_EQ(end.printed.find(shutdownLoop), std::string::npos) << end.printed;
}
