#include <miravel/utils/FileChange.h>
#include <miravel/utils/TemporaryFile.h>

#include "TestTools.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using MIRAVEL::utils::FileChange;
using MIRAVEL::utils::TemporaryFileBeside;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

namespace {

/// How a change of a file with two hard links starts and ends, and what
/// both names then hold (the file held "old").
struct LinkedFileChange {
    const char* title;
    FileChange::Start start;
    bool committed;
    const char* expected;
};

const LinkedFileChange linkedFileChanges[] = {
    { "new content, committed", FileChange::Start::empty, true, "new" },
    { "new content, not committed", FileChange::Start::empty, false, "old" },
    { "added content, committed", FileChange::Start::oldContent, true, "old new" },
    { "added content, not committed", FileChange::Start::oldContent, false, "old" },
};

} // namespace

// A copy renamed over one name would part the file from its other name: the
// file is changed in place, and restored from its backup unless committed.
TEST(FileChange, AFileWithAnotherHardLinkIsChangedInPlace)
{
    for (const LinkedFileChange& linked : linkedFileChanges) {
        SCOPED_TRACE(linked.title);
        ScratchFolder scratch;
        const auto path = scratch / "a.txt";
        const auto other = scratch / "b.txt";
        writeFileBytes(path, "old", false);
        std::filesystem::create_hard_link(path, other);
        {
            FileChange change(path, linked.start);
            writeFileBytes(change.path(), linked.start == FileChange::Start::empty ? "new" : " new",
                linked.start == FileChange::Start::oldContent);
            if (linked.committed) {
                EXPECT_TRUE(change.commit());
            }
        }
        EXPECT_EQ(fileBytes(path), linked.expected);
        EXPECT_EQ(fileBytes(other), linked.expected);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()),
                      std::filesystem::directory_iterator()),
            2);
    }
}

// Other writers replace files through a temporary file too; it takes the
// file's owner and group as well as its mode, where the process may give them.
TEST(TemporaryFileBeside, AReplacementKeepsTheOwnerAndGroupOfTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file another owner needs root";
    ScratchFolder scratch;
    const auto path = scratch / "a.txt";
    writeFileBytes(path, "old", false);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    {
        TemporaryFileBeside temporary(path);
        writeFileBytes(temporary.path(), "new", false);
        ASSERT_TRUE(temporary.commit());
    }
    struct stat status { };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(fileBytes(path), "new");
}

// A path without a file gets one through a copy, which appears only with
// the commit.
TEST(FileChange, ANewFileAppearsWhenCommitted)
{
    ScratchFolder scratch;
    const auto path = scratch / "a.txt";
    FileChange change(path, FileChange::Start::empty);
    EXPECT_NE(change.path(), path);
    writeFileBytes(change.path(), "new", false);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(change.commit());
    EXPECT_EQ(fileBytes(path), "new");
}
