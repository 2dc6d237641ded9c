#include "ChildEnd.h"
#include "StoredHeaderBytes.h"

#include "hdf5/Hdf5Support.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/MaterialFileError.h>
#include <lumf/node/LumfBaseNode.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A group of the newer format keeps its few links as link messages of its
// own header. HDF5's walk over them decodes them all before it hands on the
// first, and one that does not decode makes it free memory it never
// allocated. Such a group is refused before HDF5 walks it.

namespace {

using lumf::LumfFile;
using lumf::test::storeNumber;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

/// One change to a link message of the group "/g": `width` bytes at `at`
/// past the start of `marker` (a name's one-byte length and the name)
/// become `value`.
struct LinkDamage {
    const char* title;
    std::string marker;
    std::size_t at;
    std::size_t width;
    std::uint64_t value;
    /// Why the group is refused; empty for a change that keeps it sound.
    std::string fault;
};

// The link "child" leads to a group, "soft" to the path "/g/child"; the
// length of the soft link's path follows its name.
const LinkDamage linkDamages[] = {
    { "a name of its own length",
        "\x05"
        "child",
        0, 1, 5, "" },
    { "a name of length 0",
        "\x05"
        "child",
        0, 1, 0, "a link name of length 0" },
    { "a name longer than its message",
        "\x05"
        "child",
        0, 1, 255, "a link message that runs past its size" },
    { "a soft link to an empty path",
        "\x04"
        "soft",
        5, 2, 0, "a soft link to an empty path" },
};

/// Writes a material file whose group "g" holds the group "child", the
/// dataset "values" and the soft link "soft", in the format the project
/// writes, and changes a link message of "g" as `damage` says.
void writeDamagedLink(const std::filesystem::path& path, const LinkDamage& damage)
{
    {
        const lumf::hdf5::Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
        ASSERT_GE(H5Pset_libver_bounds(access.get(), H5F_LIBVER_V18, H5F_LIBVER_V18), 0);
        const lumf::hdf5::Handle file = lumf::test::createVersion100File(path, access.get());
        ASSERT_TRUE(file);
        const lumf::hdf5::Handle group(
            H5Gcreate2(file.get(), "g", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
        ASSERT_TRUE(group);
        const lumf::hdf5::Handle child(
            H5Gcreate2(group.get(), "child", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose);
        ASSERT_TRUE(child);
        const lumf::hdf5::Handle space(H5Screate(H5S_SCALAR), H5Sclose);
        const lumf::hdf5::Handle values(H5Dcreate2(group.get(), "values", H5T_NATIVE_INT32,
                                            space.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
            H5Dclose);
        ASSERT_TRUE(values);
        ASSERT_GE(H5Lcreate_soft("/g/child", group.get(), "soft", H5P_DEFAULT, H5P_DEFAULT), 0);
    }
    const std::uint64_t header = lumf::test::headerAddress(path, "/g");
    ASSERT_NE(header, 0u);
    std::string bytes = fileBytes(path);
    const std::size_t found = bytes.find(damage.marker, header);
    // In the header's first chunk, whose checksum is stored again below.
    ASSERT_LT(found, lumf::test::firstChunkEnd(bytes, header));
    storeNumber(bytes, found + damage.at, damage.width, damage.value);
    lumf::test::resealHeader(bytes, header);
    writeFileBytes(path, bytes);
}

/// Whether the reading of `file` ended as `damage` says: opened, or refused
/// with the group's fault.
bool endedAsExpected(const LumfFile& file, const LinkDamage& damage)
{
    if (damage.fault.empty())
        return file.isOpen() && lumf::getLastFailure().empty();
    return !file.isOpen()
        && lumf::getLastFailure().find("Damaged group: " + damage.fault + " (object \"/g\"") == 0;
}

/// Whether `walk`, a lazy walk over the links of "g", ended as `damage`
/// says: true, or refused with the group's fault.
template <typename Walk> bool walkedAsExpected(const LinkDamage& damage, Walk&& walk)
{
    try {
        return walk() && damage.fault.empty();
    } catch (const lumf::MaterialFileError& error) {
        return !damage.fault.empty()
            && std::string(error.what()).find("Damaged group: " + damage.fault) == 0;
    }
}

/// Reads the file as the material loading does, whole from its path and
/// from its bytes in memory, and lazily down to the child groups and the
/// datasets of "g", and opens it for changing as a save into it does; true
/// when each ends as `damage` says, a refused save leaving the file as it
/// was.
bool readsAsExpected(const std::filesystem::path& path, const LinkDamage& damage)
{
    const std::string bytes = fileBytes(path);
    if (!endedAsExpected(LumfFile(path.string(), false, true, false), damage)
        || !endedAsExpected(LumfFile(bytes.data(), bytes.size(), false), damage))
        return false;
    // Apart: a file open for reading in this thread may not be changed.
    if (!endedAsExpected(LumfFile(path.string(), false, false, false), damage)
        || (!damage.fault.empty() && fileBytes(path) != bytes))
        return false;
    const LumfFile lazy(path.string(), false, true, true);
    // A damaged group is refused already where it is opened.
    const lumf::LumfBaseNode* group = nullptr;
    if (!lazy.isOpen() || !walkedAsExpected(damage, [&] {
            group = lazy.getNodeByPath("g");
            return group != nullptr;
        }))
        return false;
    return !group || (walkedAsExpected(damage, [&] {
        return group->getChildNames() == std::vector<std::string> { "child" };
    }) && walkedAsExpected(damage, [&] { return group->getNumDatasets() == 1; }));
}

} // namespace

TEST(LinkMessages, AGroupWhoseLinkMessageDoesNotDecodeIsRefusedBeforeHdf5WalksIt)
{
    ScratchFolder scratch;
    for (const LinkDamage& damage : linkDamages) {
        SCOPED_TRACE(damage.title);
        const auto path = scratch / (std::string(damage.title) + ".lumf");
        writeDamagedLink(path, damage);
        const lumf::test::ChildEnd end
            = lumf::test::endOfChild(scratch / (std::string(damage.title) + ".stderr"), [&] {
                  const bool expected = readsAsExpected(path, damage);
                  return lumf::test::reportAfterShutdown(expected);
              });
        EXPECT_EQ(end.report, 0) << end.printed;
        EXPECT_EQ(end.printed.find(lumf::test::shutdownLoop), std::string::npos) << end.printed;
    }
}
