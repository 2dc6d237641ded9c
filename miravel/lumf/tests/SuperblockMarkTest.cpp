/*
 * Checks which write mark is read from the superblock of a stored HDF5 file, working from a plain
 * file descriptor rather than an HDF5 handle. Each case of the table writes one file, through
 * python or from bytes put together here, and names the mark expected of it. The loop then reads
 * that file back through markOf and compares. The cases vary the kind of writer, the version of
 * the superblock, its checksum and its offset in the file.
 */
#include "hdf5/SuperblockMark.h"
#include "hdf5/StoredFile.h"

#include "LeftWriteMark.h"
#include "TestTools.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using lumf::hdf5::WriteMark;
using lumf::test::leaveWriteMark;
using MIRAVEL::utils::test::ScratchFolder;
namespace tools = MIRAVEL::utils::test;

/// Runs python with the script `script` (a string of python) and `path`.
bool runPython(const std::string& script, const std::filesystem::path& path)
{
    return tools::run(
        tools::quoted(LUMF_PYTHON) + " -c " + tools::quoted(script) + " " + tools::quoted(path));
}

WriteMark markOf(const std::filesystem::path& path)
{
    // A failed open is recorded but does not stop the function: the calls below then run with
    // descriptor -1.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(descriptor, 0);
    const std::optional<lumf::hdf5::StoredFile> file = lumf::hdf5::unopenedFile(descriptor);
    // Where no stored file comes back the answer is none, the same as for a file without a mark.
    const WriteMark mark = file ? lumf::hdf5::superblockWriteMark(*file) : WriteMark::none;
    ::close(descriptor);
    return mark;
}

/// The file at `path`: 4096 bytes that are no HDF5 file, with the marked
/// version-3 superblock of another file at `offset`.
void placeMarkedSuperblock(const std::filesystem::path& path, std::size_t offset)
{
    const auto marked = path.parent_path() / "marked.h5";
    // The user block of 512 bytes puts the other file's superblock at byte 512, where substr takes
    // it from below.
    leaveWriteMark(marked, "plain", "512");
    // Signature 8, version, sizes and flags 4, four addresses of 8 bytes, checksum 4: 8 + 4 + 32 +
    // 4 = 48.
    constexpr std::size_t superblockSize = 48;
    std::string bytes(4096, 'x');
    // The checksum covers the superblock's own bytes only, so it still matches at the new offset.
    // At 2048 the copy fills bytes 2048 to 2095 and the length stays 4096.
    bytes.replace(offset, superblockSize, tools::fileBytes(marked).substr(512, superblockSize));
    tools::writeFileBytes(path, bytes);
}

constexpr char newestFormat[]
    = "import h5py, sys; h5py.File(sys.argv[1], \"w\", libver=\"latest\")";

} // namespace

// Only a version-3 superblock is taken at its mark, as HDF5 1.10 takes it:
// the flags an older one carries are ignored, a superblock after a user
// block is found where HDF5 looks for it, and one whose checksum does not
// match is left to HDF5.
TEST(SuperblockMark, TellsTheMarkOfAVersion3SuperblockAlone)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture. A failed ASSERT leaves
        // its lambda only; the loop still compares the mark.
        void (*make)(const std::filesystem::path&);
        WriteMark expected;
    };
    // HDF5 looks for a superblock at 0, 512, 1024, 2048 and on by doubling, so 2048 is tried while
    // 1536, though a multiple of 512, is not.
    const Case cases[] = {
        { "no mark", [](const auto& path) { ASSERT_TRUE(runPython(newestFormat, path)); },
            WriteMark::none },
        { "writer",
            [](const auto& path) {
                ASSERT_TRUE(runPython(newestFormat, path));
                leaveWriteMark(path, "plain");
            },
            WriteMark::writer },
        { "single writer",
            [](const auto& path) {
                ASSERT_TRUE(runPython(newestFormat, path));
                leaveWriteMark(path, "swmr");
            },
            WriteMark::swmrWriter },
        { "writer, after a user block of 512 bytes",
            [](const auto& path) { leaveWriteMark(path, "plain", "512"); }, WriteMark::writer },
        { "writer, after a user block of 4096 bytes",
            [](const auto& path) { leaveWriteMark(path, "plain", "4096"); }, WriteMark::writer },
        { "writer, checksum not matching",
            [](const auto& path) {
                ASSERT_TRUE(runPython(newestFormat, path));
                leaveWriteMark(path, "plain");
                std::string bytes = tools::fileBytes(path);
                // Bytes 44 to 47 hold the checksum. One flipped bit there leaves the flags as the
                // writer set them, so the mismatch alone accounts for none.
                bytes[44] = char(bytes[44] ^ 1);
                tools::writeFileBytes(path, bytes);
            },
            WriteMark::none },
        { "version 0, flags left by a writer",
            [](const auto& path) {
                ASSERT_TRUE(runPython("import h5py, sys; h5py.File(sys.argv[1], \"w\")", path));
                leaveWriteMark(path, "plain");
                // Byte 8, right after the signature, is the version. Were it not 0, the case would
                // no longer show that an older superblock's flags are ignored.
                ASSERT_EQ(tools::fileBytes(path).substr(8, 1), std::string(1, '\0'));
            },
            WriteMark::none },
        { "writer's superblock at 2048 bytes",
            [](const auto& path) { placeMarkedSuperblock(path, 2048); }, WriteMark::writer },
        { "writer's superblock at 1536 bytes, where HDF5 does not look",
            [](const auto& path) { placeMarkedSuperblock(path, 1536); }, WriteMark::none },
        { "empty file", [](const auto& path) { tools::writeFileBytes(path, ""); },
            WriteMark::none },
    };
    for (const Case& made : cases) {
        SCOPED_TRACE(made.name);
        // A new folder for each case, since they all write the same file names.
        ScratchFolder scratch;
        const auto path = scratch / "f.h5";
        made.make(path);
        EXPECT_EQ(markOf(path), made.expected);
    }
}
