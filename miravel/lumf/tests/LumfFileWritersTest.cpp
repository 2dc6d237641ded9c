#include "MaterialTestSupport.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include <miravel/utils/FileChange.h>

#include "SharedFolder.h"
#include "StartGate.h"
#include "TestTools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using lumf::LumfFile;
using MIRAVEL::utils::FileChange;
using MIRAVEL::utils::test::exitCodeOf;
using MIRAVEL::utils::test::PrivateAndSharedFolders;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::StartGate;

namespace {

/// A material file with one material, "kept".
void makeMaterialFile(const std::filesystem::path& path)
{
    LumfFile file(path.string(), true, false, false);
    ASSERT_TRUE(file.isOpen());
    ASSERT_NE(lumf::test::addMaterial(file, "kept"), nullptr);
    ASSERT_TRUE(file.close());
}

/// Adds the material `name` to the file at `path`: 0 when the close
/// succeeded, 1 when the file did not open, 2 when the close failed.
int addMaterial(const std::filesystem::path& path, const std::string& name)
{
    LumfFile file(path.string(), false, false, false);
    if (!file.isOpen())
        return 1;
    const bool added = lumf::test::addMaterial(file, name) != nullptr;
    return file.close() && added ? 0 : 2;
}

} // namespace

// Two programs that add a material each to one file at once: the second
// waits for the first and adds to its result, through a copy (one link) as
// well as in place (two), so every material reported saved is in the file.
TEST(LumfFileWriters, TwoProgramsAddingMaterialsAtOnceKeepBoth)
{
    for (const bool secondLink : { false, true }) {
        SCOPED_TRACE(secondLink ? "two hard links" : "one link");
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            ScratchFolder scratch;
            const auto path = scratch / "m.lumf";
            makeMaterialFile(path);
            if (secondLink)
                std::filesystem::create_hard_link(path, scratch / "other.lumf");
            StartGate gate;
            const pid_t first = gate.start([&] { return addMaterial(path, "first"); });
            const pid_t second = gate.start([&] { return addMaterial(path, "second"); });
            gate.open();
            const int firstEnd = exitCodeOf(first);
            const int secondEnd = exitCodeOf(second);
            EXPECT_EQ(firstEnd, 0);
            EXPECT_EQ(secondEnd, 0);
            LumfFile again(path.string(), false, true, false);
            ASSERT_TRUE(again.isOpen());
            EXPECT_NE(again.getMaterial("kept"), nullptr);
            EXPECT_EQ(again.getMaterial("first") != nullptr, firstEnd == 0);
            EXPECT_EQ(again.getMaterial("second") != nullptr, secondEnd == 0);
        }
    }
}

// While another program changes the file, a writable opening waits a moment
// and then fails, says so, and leaves the file as it was.
TEST(LumfFileWriters, AnOpeningWhileAnotherProgramChangesTheFileSaysSo)
{
    ScratchFolder scratch;
    const auto path = scratch / "m.lumf";
    makeMaterialFile(path);
    std::filesystem::create_hard_link(path, scratch / "other.lumf");
    const std::string before = lumf::test::fileBytes(path);
    FileChange other(path, FileChange::Start::oldContent);
    {
        LumfFile file(path.string(), false, false, false);
        EXPECT_FALSE(file.isOpen());
        EXPECT_NE(lumf::getLastFailure().find(
                      "Cannot change " + path.string() + ": another program is changing the file"),
            std::string::npos)
            << lumf::getLastFailure();
    }
    EXPECT_EQ(lumf::test::fileBytes(path), before);
}

// A link that another user put in a folder that everyone may write does not
// lead root's change to root's private file.
TEST(LumfFileWriters, AnotherUsersLinkInASharedFolderDoesNotLeadToAPrivateFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user is planted as root";
    ScratchFolder scratch;
    const PrivateAndSharedFolders folders(scratch.path(), 0);
    const auto secret = folders.privateFolder / "m.lumf";
    makeMaterialFile(secret);
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string before = lumf::test::fileBytes(secret);
    const auto link = folders.shared / "m.lumf";
    std::filesystem::create_symlink(secret, link);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    {
        LumfFile file(link.string(), false, false, false);
        EXPECT_FALSE(file.isOpen());
        EXPECT_NE(lumf::getLastFailure().find("not followed"), std::string::npos)
            << lumf::getLastFailure();
    }
    EXPECT_EQ(lumf::test::fileBytes(secret), before);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}
