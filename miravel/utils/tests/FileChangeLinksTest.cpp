#include <miravel/utils/FileChange.h>

#include "SharedFolder.h"
#include "TestTools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

using MIRAVEL::utils::FileChange;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::PrivateAndSharedFolders;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

namespace {

constexpr uid_t otherUser = 65534;

/// Who owns a link planted in a sticky folder that everyone may write, and
/// the folder; and whether a change through it follows it.
struct PlantedLink {
    const char* title;
    uid_t linkOwner;
    uid_t folderOwner;
    bool followed;
};

const PlantedLink plantedLinks[] = {
    { "another user's link in root's shared folder", otherUser, 0, false },
    { "root's own link in the shared folder", 0, 0, true },
    { "the link of the shared folder's owner", otherUser, otherUser, true },
};

/// A path that goes on after a file, as the name of a folder, and the name
/// the system refuses in it.
struct PathAfterAFile {
    const char* title;
    const char* path;
    const char* refused;
};

const PathAfterAFile pathsAfterAFile[] = {
    { "a trailing slash", "a.txt/", "a.txt" },
    { "a link to the file, then a slash", "link.txt/", "a.txt" },
    { "a link to the file with a slash of its own", "slashed.txt", "a.txt" },
    { "the file's own folder entry", "a.txt/.", "a.txt" },
    { "the file's parent entry", "a.txt/..", "a.txt" },
};

} // namespace

// A path that asks for a folder where there is a file, even by a trailing
// slash alone, is refused as the system refuses it, and the file is left as
// it was; one that names no file makes none.
TEST(FileChangeLinks, APathGoingOnAfterAFileIsRefused)
{
    ScratchFolder scratch;
    writeFileBytes(scratch / "a.txt", "old");
    std::filesystem::create_symlink("a.txt", scratch / "link.txt");
    std::filesystem::create_symlink("a.txt/", scratch / "slashed.txt");
    for (const PathAfterAFile& asked : pathsAfterAFile) {
        SCOPED_TRACE(asked.title);
        const std::string path = (scratch / "").string() + asked.path;
        try {
            FileChange change(path, FileChange::Start::empty);
            ADD_FAILURE() << "a change started";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(),
                "Cannot change " + path + ": " + (scratch / asked.refused).string()
                    + ": Not a directory");
        }
        EXPECT_EQ(fileBytes(scratch / "a.txt"), "old");
    }
    EXPECT_THROW(FileChange(scratch / "new.txt/", FileChange::Start::empty), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(scratch / "new.txt"));
}

// A link that another user put in a shared folder such as /tmp does not lead
// root's change to root's private file, whatever the machine's own rule; a
// link of root's or of the folder's owner is followed.
TEST(FileChangeLinks, AnotherUsersLinkInASharedFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "links of other users are planted as root";
    for (const PlantedLink& planted : plantedLinks) {
        SCOPED_TRACE(planted.title);
        ScratchFolder scratch;
        const PrivateAndSharedFolders folders(scratch.path(), planted.folderOwner);
        const auto secret = folders.privateFolder / "secret.txt";
        writeFileBytes(secret, "secret");
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        const auto link = folders.shared / "link.txt";
        std::filesystem::create_symlink(secret, link);
        ASSERT_EQ(::lchown(link.c_str(), planted.linkOwner, 0), 0);
        try {
            FileChange change(link, FileChange::Start::oldContent);
            EXPECT_TRUE(planted.followed);
            std::ofstream(change.path(), std::ios::binary | std::ios::app) << " changed";
            EXPECT_TRUE(change.commit());
        } catch (const std::runtime_error& error) {
            EXPECT_FALSE(planted.followed) << error.what();
            EXPECT_EQ(error.what(),
                "Cannot change " + link.string() + ": " + link.string()
                    + ": a link of another user in a folder that everyone may write; not "
                      "followed");
        }
        EXPECT_EQ(fileBytes(secret), planted.followed ? "secret changed" : "secret");
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
}

// Another program that swaps the copy's name for a link of its own before the
// copy takes the file's place makes the change fail; it does not pass for a
// change done, and the link does not take the file's place.
TEST(FileChangeLinks, ACopySwappedForALinkIsNoChangeDone)
{
    ScratchFolder scratch;
    const auto path = scratch / "a.txt";
    const auto elsewhere = scratch / "elsewhere.txt";
    writeFileBytes(path, "old");
    writeFileBytes(elsewhere, "elsewhere");
    FileChange change(path, FileChange::Start::oldContent);
    std::filesystem::path copy;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
        if (entry.path().filename().string().rfind(".a.txt.", 0) == 0)
            copy = entry.path();
    ASSERT_FALSE(copy.empty());
    std::filesystem::rename(copy, scratch / "moved.txt");
    std::filesystem::create_symlink(elsewhere, copy);
    std::ofstream(change.path(), std::ios::binary | std::ios::app) << " new";
    EXPECT_FALSE(change.commit());
    EXPECT_FALSE(change.failure().empty());
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(fileBytes(path), "old");
    EXPECT_EQ(fileBytes(elsewhere), "elsewhere");
}
