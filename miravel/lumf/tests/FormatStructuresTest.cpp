#include "ChildEnd.h"
#include "StoredHeaderBytes.h"

#include "hdf5/FormatStructures.h"
#include "hdf5/Hdf5Support.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

// The structures of HDF5's format that a material file never needs are
// refused by every opening, with a reason that names them, before HDF5
// decodes them; the files HDF5 writes for materials, in each format and
// with each superblock extension it writes, read as written. Each file is
// written by HDF5 here and, for a refusal, then altered in its bytes.

// Named apart: the tests are compiled together in units of several files.
namespace lumf::formatstructures {
namespace {

using lumf::LumfFile;
using lumf::hdf5::Handle;
using lumf::test::headerAddress;
using lumf::test::resealHeader;
using lumf::test::storedNumber;
using lumf::test::storeNumber;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

/// The values the dataset "d" of every file here holds.
const std::int32_t writtenValues[] = { 3, 1, 4, 1, 5, 9 };
const std::string readValues = "3 1 4 1 5 9";

/// How a file is written: its creation and access lists as set up by
/// `setUp`, and what `fill` writes into the group "node" besides "d".
struct FileSetup {
    std::function<void(hid_t creation, hid_t access)> setUp = [](hid_t, hid_t) {};
    std::function<void(hid_t node)> fill = [](hid_t) {};
};

/// Writes the material file `path` of version 1.9.0 in HDF5's earliest
/// format unless `setup` asks for another, whose group "node" holds the
/// dataset "d" of writtenValues, as 32-bit integers of the type `type`,
/// with what `setup` adds.
void writeMaterial(
    const std::filesystem::path& path, const FileSetup& setup, hid_t type = H5T_STD_I32LE)
{
    const Handle creation(H5Pcreate(H5P_FILE_CREATE), H5Pclose);
    const Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    setup.setUp(creation.get(), access.get());
    const Handle file
        = lumf::test::createVersionedFile(path, creation.get(), access.get(), { 1, 9, 0 });
    ASSERT_TRUE(file);
    const Handle node(
        H5Gcreate2(file.get(), "node", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
    ASSERT_TRUE(node);
    ASSERT_TRUE(lumf::test::setTextAttribute(node.get(), "lumf.type", "com.orvane.Regular"));
    const hsize_t count = std::size(writtenValues);
    const Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
    const Handle dataset(
        H5Dcreate2(node.get(), "d", type, space.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
        H5Dclose);
    ASSERT_TRUE(dataset);
    ASSERT_GE(
        H5Dwrite(dataset.get(), H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, writtenValues), 0);
    setup.fill(node.get());
}

/// The newest format HDF5 1.10 writes.
void newestFormat(hid_t, hid_t access)
{
    ASSERT_GE(H5Pset_libver_bounds(access, H5F_LIBVER_LATEST, H5F_LIBVER_LATEST), 0);
}

/// Where the data of the first message of `type` lies in the first chunk of
/// the object header at `header`, of either format, and its size.
struct MessagePlace {
    std::size_t at = std::string::npos;
    std::size_t size = 0;
};

MessagePlace firstChunkMessage(const std::string& bytes, std::uint64_t header, unsigned type)
{
    std::size_t at = 0;
    std::size_t end = 0;
    // The type's width, the message header's size.
    std::size_t typeWidth = 2;
    std::size_t messageHeader = 8;
    if (bytes.compare(header, 4, "OHDR") == 0) {
        end = lumf::test::firstChunkEnd(bytes, header);
        const unsigned flags = static_cast<unsigned char>(bytes[header + 5]);
        at = header + 6 + (flags & 0x20 ? 16 : 0) + (flags & 0x10 ? 4 : 0)
            + (std::size_t(1) << (flags & 3));
        typeWidth = 1;
        messageHeader = flags & 0x04 ? 6 : 4;
    } else {
        at = header + 16;
        end = at + storedNumber(bytes, header + 8, 4);
    }
    while (at + messageHeader <= end) {
        const std::size_t size = storedNumber(bytes, at + typeWidth, 2);
        if (storedNumber(bytes, at, typeWidth) == type)
            return { at + messageHeader, size };
        at += messageHeader + size;
    }
    return {};
}

/// Changes the data of the first message of `type` in the header at
/// `header` of the file `path` by `change`, its checksum kept right.
void changeMessage(const std::filesystem::path& path, std::uint64_t header, unsigned type,
    const std::function<void(std::string& bytes, std::size_t at)>& change)
{
    std::string bytes = fileBytes(path);
    const MessagePlace place = firstChunkMessage(bytes, header, type);
    ASSERT_NE(place.at, std::string::npos) << "no message of type " << type;
    change(bytes, place.at);
    if (bytes.compare(header, 4, "OHDR") == 0)
        resealHeader(bytes, header);
    writeFileBytes(path, bytes);
}

/// The address of the superblock extension that the superblock of version
/// 2 or 3 of `path` names.
std::uint64_t extensionAddress(const std::filesystem::path& path)
{
    const std::string bytes = fileBytes(path);
    EXPECT_GE(bytes[8], 2);
    return storedNumber(bytes, 12 + 8, 8);
}

/// A dataset "d" whose external file list declares 64 slots used of 1.
void externalFileList(const std::filesystem::path& path)
{
    writeMaterial(path,
        { [](hid_t, hid_t) {},
            [](hid_t node) {
                const hsize_t count = 4;
                const Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
                const Handle external(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
                ASSERT_GE(H5Pset_external(external.get(), "elsewhere.raw", 0, 16), 0);
                ASSERT_TRUE(Handle(H5Dcreate2(node, "outside", H5T_NATIVE_FLOAT, space.get(),
                                       H5P_DEFAULT, external.get(), H5P_DEFAULT),
                    H5Dclose));
            } });
    // The list's version, three reserved bytes, the slots allocated, those
    // used. HDF5 opens "outside" for what reads "d" too: it lists the
    // group's datasets first.
    changeMessage(
        path, headerAddress(path, "/node/outside"), 0x07, [](std::string& bytes, std::size_t at) {
            storeNumber(bytes, at + 4, 2, 1);
            storeNumber(bytes, at + 6, 2, 64);
        });
}

/// A shared-message table message naming the undefined address.
void sharedTableAtUndefinedAddress(const std::filesystem::path& path)
{
    writeMaterial(path, { [](hid_t creation, hid_t) {
        ASSERT_GE(H5Pset_shared_mesg_nindexes(creation, 1), 0);
        ASSERT_GE(H5Pset_shared_mesg_index(creation, 0, H5O_SHMESG_DTYPE_FLAG, 1), 0);
    } });
    // Its version, then the table's address.
    changeMessage(path, extensionAddress(path), 0x0F,
        [](std::string& bytes, std::size_t at) { storeNumber(bytes, at + 1, 8, ~0ull); });
}

/// A superblock of version 0 naming a driver information block of 2^32 - 1
/// bytes, stored after the file's end.
void driverInformationBlock(const std::filesystem::path& path)
{
    writeMaterial(path, {});
    std::string bytes = fileBytes(path);
    ASSERT_EQ(bytes[8], 0);
    // Its version, three reserved bytes, the size of its information, the
    // driver's name.
    std::string block(16, '\0');
    storeNumber(block, 4, 4, 0xFFFFFFFFu);
    block.replace(8, 8, "NCSAmult");
    // The end of addresses and the block's address follow the base and
    // extension addresses.
    storeNumber(bytes, 24 + 3 * 8, 8, bytes.size());
    bytes += block;
    storeNumber(bytes, 24 + 2 * 8, 8, bytes.size());
    writeFileBytes(path, bytes);
}

/// A file with a metadata cache image, whose dataset's header, in its home
/// and in the image, declares a fill value of 65,536 bytes.
void cacheImage(const std::filesystem::path& path)
{
    writeMaterial(path,
        { [](hid_t, hid_t access) {
             newestFormat(0, access);
             H5AC_cache_image_config_t image {};
             image.version = H5AC__CURR_CACHE_IMAGE_CONFIG_VERSION;
             image.generate_image = true;
             image.save_resize_status = false;
             image.entry_ageout = H5AC__CACHE_IMAGE__ENTRY_AGEOUT__NONE;
             ASSERT_GE(H5Pset_mdc_image_config(access, &image), 0);
         },
            [](hid_t node) {
                const hsize_t count = 6;
                const Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
                const Handle creation(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
                const std::int32_t fill = -7;
                ASSERT_GE(H5Pset_fill_value(creation.get(), H5T_NATIVE_INT32, &fill), 0);
                ASSERT_TRUE(Handle(H5Dcreate2(node, "filled", H5T_STD_I32LE, space.get(),
                                       H5P_DEFAULT, creation.get(), H5P_DEFAULT),
                    H5Dclose));
            } });
    std::string bytes = fileBytes(path);
    // The fill value message of version 3: its size (4), then -7.
    const std::string stored("\x04\x00\x00\x00\xf9\xff\xff\xff", 8);
    int changed = 0;
    for (std::size_t at = bytes.find(stored); at != std::string::npos;
         at = bytes.find(stored, at + 1), ++changed) {
        storeNumber(bytes, at, 4, 65536);
        resealHeader(bytes, bytes.rfind("OHDR", at));
    }
    ASSERT_GT(changed, 0);
    ASSERT_NE(bytes.find("MDCI"), std::string::npos);
    writeFileBytes(path, bytes);
}

/// A dataset "d" of a committed datatype whose reference (version 2) says,
/// by its type byte 1, that the type lies in the shared-message index the
/// file does not have.
void referenceIntoAMissingIndex(const std::filesystem::path& path)
{
    writeMaterial(path,
        { [](hid_t, hid_t) {},
            [](hid_t node) {
                const Handle file(H5Iget_file_id(node), H5Fclose);
                const Handle committed(H5Tcopy(H5T_STD_I32LE), H5Tclose);
                ASSERT_GE(H5Tcommit2(file.get(), "t", committed.get(), H5P_DEFAULT, H5P_DEFAULT,
                              H5P_DEFAULT),
                    0);
                const hsize_t count = 6;
                const Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
                ASSERT_TRUE(Handle(H5Dcreate2(node, "shared", committed.get(), space.get(),
                                       H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                    H5Dclose));
            } });
    // The reference's version, then its type byte.
    changeMessage(
        path, headerAddress(path, "/node/shared"), 0x03, [](std::string& bytes, std::size_t at) {
            ASSERT_EQ(bytes.substr(at, 2), std::string("\x02\x02", 2));
            bytes[at + 1] = 1;
        });
}

/// Free space kept in the file by free-space managers, which persist.
void persistentFreeSpace(const std::filesystem::path& path)
{
    writeMaterial(path, { [](hid_t creation, hid_t access) {
        newestFormat(creation, access);
        ASSERT_GE(H5Pset_file_space_strategy(creation, H5F_FSPACE_STRATEGY_FSM_AGGR, true, 1), 0);
    } });
}

/// Paged file space whose file space info gives pages of no bytes.
void pagesOfNoBytes(const std::filesystem::path& path)
{
    writeMaterial(path, { [](hid_t creation, hid_t access) {
        newestFormat(creation, access);
        ASSERT_GE(H5Pset_file_space_strategy(creation, H5F_FSPACE_STRATEGY_PAGE, false, 1), 0);
    } });
    // Version 1: its version, strategy, persistence and threshold, then the
    // page size.
    changeMessage(path, extensionAddress(path), 0x17,
        [](std::string& bytes, std::size_t at) { storeNumber(bytes, at + 11, 8, 0); });
}

/// A dataset "d" whose modification time message (in a header of the first
/// format) is made one of a type HDF5 1.10 does not know.
void unknownMessageType(const std::filesystem::path& path)
{
    writeMaterial(path, {});
    // The type leads the message's 8-byte header.
    changeMessage(path, headerAddress(path, "/node/d"), 0x12,
        [](std::string& bytes, std::size_t at) { storeNumber(bytes, at - 8, 2, 0x30); });
}

/// The group "node" of the newest format whose group info message says it
/// stores estimates and limits it has no room for, which HDF5 decodes when
/// a link is added.
void groupInfoPastItsSize(const std::filesystem::path& path)
{
    writeMaterial(path, { newestFormat });
    // Its version, then its flags.
    changeMessage(path, headerAddress(path, "/node"), 0x0A, [](std::string& bytes, std::size_t at) {
        ASSERT_EQ(bytes[at + 1], 0);
        bytes[at + 1] = 3;
    });
}

/// A dataset "virtual" mapping the dataset "d" beside it.
void virtualDataset(const std::filesystem::path& path)
{
    writeMaterial(path,
        { [](hid_t, hid_t) {},
            [](hid_t node) {
                const hsize_t count = std::size(writtenValues);
                const Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
                const Handle mapping(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
                ASSERT_GE(
                    H5Pset_virtual(mapping.get(), space.get(), ".", "/node/d", space.get()), 0);
                ASSERT_TRUE(Handle(H5Dcreate2(node, "virtual", H5T_STD_I32LE, space.get(),
                                       H5P_DEFAULT, mapping.get(), H5P_DEFAULT),
                    H5Dclose));
            } });
}

/// What `file` gives of the dataset "d" of its group "node" once every
/// dataset there is read: the values, or the failure.
std::string readThrough(const LumfFile& file)
{
    if (!file.isOpen())
        return "not opened: " + lumf::getLastFailure();
    const lumf::LumfBaseNode* node = file.getNodeByPath("node");
    if (!node)
        return "no node: " + lumf::getLastFailure();
    std::vector<std::string> names;
    node->getDatasetNames(names, false);
    std::string read;
    for (const std::string& name : names) {
        std::vector<std::int32_t> values(6, 99);
        if (!node->readIntData(name, values.data(), values.size()))
            return "not read: " + lumf::getLastFailure();
        if (name != "d")
            continue;
        for (const std::int32_t value : values)
            read += (read.empty() ? "" : " ") + std::to_string(value);
    }
    return read;
}

/// The openings of the project: read-only eager and lazy, from memory,
/// eager and lazy, and for changing; each named, with what readThrough
/// gives through it of the file at `path`, whose bytes are `bytes`.
struct Opening {
    const char* name;
    std::string (*read)(const std::filesystem::path& path, const std::string& bytes);
};

const Opening openings[] = {
    { "read-only",
        [](const std::filesystem::path& path, const std::string&) {
            return readThrough(LumfFile(path.string(), false, true, false));
        } },
    { "lazy",
        [](const std::filesystem::path& path, const std::string&) {
            return readThrough(LumfFile(path.string(), false, true, true));
        } },
    { "from memory",
        [](const std::filesystem::path&, const std::string& bytes) {
            return readThrough(LumfFile(bytes.data(), bytes.size(), false));
        } },
    { "lazy from memory",
        [](const std::filesystem::path&, const std::string& bytes) {
            return readThrough(LumfFile(bytes.data(), bytes.size(), true));
        } },
    { "for changing",
        [](const std::filesystem::path& path, const std::string&) {
            return readThrough(LumfFile(path.string(), false, false, false));
        } },
};

/// Runs `check` for each opening of the file `path` in a child process;
/// what fails is printed on its standard error, which the result holds.
lumf::test::ChildEnd checkEveryOpening(const std::filesystem::path& path,
    const std::function<bool(const Opening&, const std::string& outcome)>& check)
{
    return lumf::test::endOfChild(path.string() + ".stderr", [&] {
        const std::string bytes = fileBytes(path);
        bool passed = true;
        for (const Opening& opening : openings) {
            std::string outcome;
            try {
                outcome = opening.read(path, bytes);
            } catch (const std::exception& error) {
                outcome = std::string("threw: ") + error.what();
            }
            if (!check(opening, outcome)) {
                std::fprintf(stderr, "%s: %s\n", opening.name, outcome.c_str());
                passed = false;
            }
        }
        return lumf::test::reportAfterShutdown(passed);
    });
}

TEST(FormatStructures, StructuresAMaterialFileNeverNeedsAreRefusedByEveryOpening)
{
    struct Refused {
        const char* title;
        std::function<void(const std::filesystem::path&)> make;
        std::string reason;
    };
    const Refused cases[] = {
        { "an external file list of 64 slots used of 1", externalFileList,
            "Damaged dataset: an external file list (" },
        { "a shared-message table at the undefined address", sharedTableAtUndefinedAddress,
            "File could not be opened: a shared-message table at the undefined address" },
        { "a driver information block of 2^32 - 1 bytes", driverInformationBlock,
            "File could not be opened: a driver information block (" },
        { "a metadata cache image", cacheImage,
            "File could not be opened: a metadata cache image message (" },
        { "persistent free space", persistentFreeSpace,
            "File could not be opened: persistent free-space managers (" },
        { "paged file space of 0-byte pages", pagesOfNoBytes,
            "File could not be opened: paged file space of 0-byte pages" },
        { "a header message of unknown type", unknownMessageType,
            "Damaged dataset: a header message of unknown type 0x30 (" },
        { "a group info message past its size", groupInfoPastItsSize,
            "a damaged group info message" },
        { "a virtual dataset", virtualDataset, "Damaged dataset: a virtual dataset mapping (" },
        { "a version 2 reference into a shared-message index that is missing",
            referenceIntoAMissingIndex,
            "Damaged dataset: a shared message without a sound shared-message index" },
    };
    const ScratchFolder folder;
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.title);
        const std::filesystem::path path = folder / (std::string(refused.title) + ".lumf");
        refused.make(path);
        const std::string before = fileBytes(path);
        const lumf::test::ChildEnd end
            = checkEveryOpening(path, [&](const Opening&, const std::string& outcome) {
                  return outcome.find(refused.reason) != std::string::npos;
              });
        EXPECT_EQ(end.report, 0) << end.printed;
        EXPECT_EQ(end.printed.find(lumf::test::shutdownLoop), std::string::npos) << end.printed;
        EXPECT_EQ(fileBytes(path), before);
    }
}

TEST(FormatStructures, FilesOfEverySuperblockHdf5WritesReadAsWritten)
{
    // Superblocks of versions 0 to 3, and the extension's messages HDF5
    // writes: shared-message tables, paged file space, B-tree ranks.
    struct Written {
        const char* title;
        FileSetup setup;
        int superblock;
    };
    const auto sharedTypes = [](hid_t creation, hid_t) {
        ASSERT_GE(H5Pset_shared_mesg_nindexes(creation, 1), 0);
        ASSERT_GE(
            H5Pset_shared_mesg_index(creation, 0, H5O_SHMESG_DTYPE_FLAG | H5O_SHMESG_ATTR_FLAG, 1),
            0);
    };
    const Written cases[] = {
        { "the earliest format", {}, 0 },
        { "the newest format", { newestFormat }, 3 },
        { "ranks of chunk trees",
            { [](hid_t creation, hid_t) { ASSERT_GE(H5Pset_istore_k(creation, 64), 0); } }, 1 },
        { "shared messages", { sharedTypes }, 2 },
        { "shared messages, newest format", { [&](hid_t creation, hid_t access) {
             sharedTypes(creation, access);
             newestFormat(creation, access);
         } },
            3 },
        { "paged file space and group ranks, newest format", { [](hid_t creation, hid_t access) {
             newestFormat(creation, access);
             ASSERT_GE(H5Pset_file_space_strategy(creation, H5F_FSPACE_STRATEGY_PAGE, false, 1), 0);
             ASSERT_GE(H5Pset_file_space_page_size(creation, 4096), 0);
             ASSERT_GE(H5Pset_sym_k(creation, 32, 8), 0);
         } },
            3 },
    };
    const ScratchFolder folder;
    for (const Written& written : cases) {
        SCOPED_TRACE(written.title);
        const std::filesystem::path path = folder / (std::string(written.title) + ".lumf");
        writeMaterial(path, written.setup);
        EXPECT_EQ(fileBytes(path)[8], written.superblock);
        const lumf::test::ChildEnd end = checkEveryOpening(
            path, [](const Opening&, const std::string& outcome) { return outcome == readValues; });
        EXPECT_EQ(end.report, 0) << end.printed;
    }
}

TEST(FormatStructures, EveryCheckedRowNamesASourceFileOfTheChecks)
{
    // A reader starts at the table: a row naming a file that was renamed or
    // removed sends them nowhere.
    const std::filesystem::path sources
        = std::filesystem::path(__FILE__).parent_path().parent_path() / "src" / "hdf5";
    const std::regex sourceFile(R"(\b(\w+\.cpp)\b)");
    std::vector<lumf::hdf5::FormatRow> rows;
    for (const auto table : { lumf::hdf5::structureRows(), lumf::hdf5::messageRows() })
        rows.insert(rows.end(), table.begin(), table.end());
    for (const lumf::hdf5::FormatRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string how = row.how;
        int named = 0;
        for (auto match = std::sregex_iterator(how.begin(), how.end(), sourceFile);
             match != std::sregex_iterator(); ++match, ++named)
            EXPECT_TRUE(std::filesystem::exists(sources / (*match)[1].str())) << (*match)[1];
        if (row.treatment == lumf::hdf5::Treatment::checked)
            EXPECT_GT(named, 0) << how;
        else
            EXPECT_FALSE(std::string(row.how).empty());
    }
}

} // namespace
} // namespace lumf::formatstructures
