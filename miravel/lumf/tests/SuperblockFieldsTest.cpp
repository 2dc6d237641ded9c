#include "ChildEnd.h"
#include "StoredHeaderBytes.h"

#include "hdf5/Hdf5Support.h"
#include "hdf5/Lookup3Hash.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

// HDF5 1.10 decodes a superblock whose addresses or lengths are not 2, 4 or
// 8 bytes wide, or whose base address is not where the superblock lies, from
// memory it never set, and then cannot shut down; so does one whose
// superblock extension, which its opening loads, is damaged. Such a file is
// refused before HDF5 opens it, whichever opening it is.

namespace {

using lumf::LumfFile;
using lumf::test::storeNumber;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

/// One change to the superblock of a file whose superblock has `version`
/// (0: HDF5's earliest format, 3: its newest).
struct SuperblockDamage {
    const char* title;
    int version;
    /// Where the change goes, from the start of the file, and its width.
    std::size_t at;
    std::size_t width;
    std::uint64_t value;
    /// The address size the superblock then declares (where its checksum
    /// goes in version 3: after the fixed fields and four addresses).
    std::size_t addressSize;
    std::string refusal;
};

// Version 0 stores the sizes at 13 and 14 and the base address at 24;
// versions 2 and 3 at 9, 10 and 12.
const SuperblockDamage superblockDamages[] = {
    { "3-byte addresses", 0, 13, 1, 3, 3, "a superblock of 3-byte addresses and 8-byte lengths" },
    { "addresses of no bytes", 0, 13, 1, 0, 0,
        "a superblock of 0-byte addresses and 8-byte lengths" },
    { "16-byte lengths", 0, 14, 1, 16, 8, "a superblock of 8-byte addresses and 16-byte lengths" },
    { "a base address of 1", 0, 24, 8, 1, 8,
        "a superblock whose base address is not where it lies" },
    { "newest format, 5-byte addresses", 3, 9, 1, 5, 5,
        "a superblock of 5-byte addresses and 8-byte lengths" },
    { "newest format, a base address of 64", 3, 12, 8, 64, 8,
        "a superblock whose base address is not where it lies" },
};

/// Writes a material file of the superblock version `damage` names and
/// changes its superblock as it says, its checksum made right in version 3.
void writeDamaged(const std::filesystem::path& path, const SuperblockDamage& damage)
{
    {
        const lumf::hdf5::Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
        ASSERT_GE(
            H5Pset_libver_bounds(access.get(),
                damage.version == 0 ? H5F_LIBVER_EARLIEST : H5F_LIBVER_LATEST, H5F_LIBVER_LATEST),
            0);
        ASSERT_TRUE(lumf::test::createVersion100File(path, access.get()));
    }
    std::string bytes = fileBytes(path);
    ASSERT_EQ(bytes[8], static_cast<char>(damage.version));
    storeNumber(bytes, damage.at, damage.width, damage.value);
    if (damage.version == 3) {
        const std::size_t checksumAt = 12 + 4 * damage.addressSize;
        storeNumber(bytes, checksumAt, 4,
            lumf::hdf5::lookup3Hash(
                reinterpret_cast<const unsigned char*>(bytes.data()), checksumAt));
    }
    writeFileBytes(path, bytes);
}

/// True when every opening of the file at `path` refuses it with `refusal`.
bool everyOpeningRefuses(const std::filesystem::path& path, const std::string& refusal)
{
    const std::string described = " (object \"/\" in file \"" + path.string() + "\")";
    const std::string expected = "File could not be opened: " + refusal;
    for (const bool readOnly : { true, false }) {
        const LumfFile file(path.string(), false, readOnly, false);
        if (file.isOpen() || lumf::getLastFailure() != expected + described)
            return false;
    }
    const std::string bytes = fileBytes(path);
    const LumfFile fromMemory(bytes.data(), bytes.size(), false);
    return !fromMemory.isOpen() && lumf::getLastFailure() == expected;
}

} // namespace

TEST(SuperblockFields, ASuperblockHdf5WouldMisreadIsRefusedBeforeItOpensTheFile)
{
    ScratchFolder scratch;
    for (const SuperblockDamage& damage : superblockDamages) {
        SCOPED_TRACE(damage.title);
        const auto path = scratch / (std::string(damage.title) + ".lumf");
        writeDamaged(path, damage);
        const std::string before = fileBytes(path);
        const lumf::test::ChildEnd end
            = lumf::test::endOfChild(scratch / (std::string(damage.title) + ".stderr"), [&] {
                  return lumf::test::reportAfterShutdown(everyOpeningRefuses(path, damage.refusal));
              });
        EXPECT_EQ(end.report, 0) << end.printed;
        EXPECT_EQ(end.printed.find(lumf::test::shutdownLoop), std::string::npos) << end.printed;
        EXPECT_EQ(fileBytes(path), before);
    }
}

TEST(SuperblockFields, ADamagedSuperblockExtensionIsRefusedBeforeHdf5OpensTheFile)
{
    // HDF5 loads the extension, an object header, as it opens the file: one
    // whose checksum does not match fails the opening and leaves HDF5
    // unable to shut down.
    ScratchFolder scratch;
    const auto path = scratch / "extension.lumf";
    {
        const lumf::hdf5::Handle creation(H5Pcreate(H5P_FILE_CREATE), H5Pclose);
        const lumf::hdf5::Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
        ASSERT_GE(H5Pset_libver_bounds(access.get(), H5F_LIBVER_LATEST, H5F_LIBVER_LATEST), 0);
        ASSERT_GE(H5Pset_shared_mesg_nindexes(creation.get(), 1), 0);
        ASSERT_GE(H5Pset_shared_mesg_index(creation.get(), 0, H5O_SHMESG_DTYPE_FLAG, 1), 0);
        const lumf::hdf5::Handle file(
            H5Fcreate(path.c_str(), H5F_ACC_TRUNC, creation.get(), access.get()), H5Fclose);
        ASSERT_TRUE(file);
    }
    std::string bytes = fileBytes(path);
    ASSERT_EQ(bytes[8], 3);
    // The extension's address follows the base address; a byte of its
    // first message changed, its checksum left.
    const std::uint64_t extension = lumf::test::storedNumber(bytes, 12 + 8, 8);
    ASSERT_EQ(bytes.compare(extension, 4, "OHDR"), 0);
    const std::size_t end = lumf::test::firstChunkEnd(bytes, extension);
    ASSERT_NE(end, 0u);
    bytes[end - 1] = static_cast<char>(bytes[end - 1] ^ 0x01);
    writeFileBytes(path, bytes);
    const lumf::test::ChildEnd child = lumf::test::endOfChild(scratch / "extension.stderr", [&] {
        return lumf::test::reportAfterShutdown(
            everyOpeningRefuses(path, "a damaged superblock extension"));
    });
    EXPECT_EQ(child.report, 0) << child.printed;
    EXPECT_EQ(child.printed.find(lumf::test::shutdownLoop), std::string::npos) << child.printed;
    EXPECT_EQ(fileBytes(path), bytes);
}
