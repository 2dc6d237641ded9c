#include <miravel/utils/FileChange.h>
#include <miravel/utils/FileReadLock.h>

#include "StartGate.h"
#include "TestTools.h"

#include <SmallFileSystem.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using MIRAVEL::utils::FileChange;
using MIRAVEL::utils::FileReadLock;
using MIRAVEL::utils::test::exitCodeOf;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::StartGate;
using MIRAVEL::utils::test::writeFileBytes;

namespace {

/// How a writer process ended: it added its line and the commit succeeded,
/// it was refused, or something else failed.
enum WriterEnd { added = 0, refused = 1, failed = 2 };

/// Adds `line` to the file at `path` through a change that takes a moment,
/// as a material file written by a library does; how that ended.
WriterEnd addLine(const std::filesystem::path& path, const std::string& line)
{
    try {
        FileChange change(path, FileChange::Start::oldContent);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        writeFileBytes(change.path(), line, true);
        return change.commit() ? added : failed;
    } catch (const std::runtime_error& error) {
        return std::string(error.what()).find("another program is changing the file")
                != std::string::npos
            ? refused
            : failed;
    } catch (...) {
        return failed;
    }
}

/// The file "a.txt" in `scratch`, holding `bytes`, with a second hard link
/// "b.txt" when `secondLink`: a change then writes the file in place.
std::filesystem::path makeFile(
    const ScratchFolder& scratch, const std::string& bytes, bool secondLink)
{
    const auto path = scratch / "a.txt";
    writeFileBytes(path, bytes);
    if (secondLink)
        std::filesystem::create_hard_link(path, scratch / "b.txt");
    return path;
}

/// A program that has a file open and holds it as HDF5 programs do (flock):
/// `exclusive` while it may write it, shared while it reads it.
struct OpenFileHolder {
    const char* title;
    bool exclusive;
    /// The file changed in place (two hard links) or through a copy.
    bool inPlace;
    /// Empty when the change may go on while the holder holds the file.
    const char* refusal;
};

const OpenFileHolder openFileHolders[] = {
    { "a writer, the file replaced by a copy", true, false,
        "another program has the file open for writing" },
    { "a writer, the file changed in place", true, true,
        "another program has the file open for writing" },
    { "a reader, the file changed in place", false, true, "another program has the file open" },
    { "a reader, the file replaced by a copy", false, false, "" },
};

/// Another open file description of `path` holding the lock of `holder`.
int holdOpenFile(const std::filesystem::path& path, const OpenFileHolder& holder)
{
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_EQ(::flock(descriptor, holder.exclusive ? LOCK_EX : LOCK_SH), 0);
    return descriptor;
}

/// The kinds of lock ("FLOCK", "OFDLCK", "POSIX") held on the open file
/// description of `descriptor`, as the system lists them; none where it
/// lists none.
std::multiset<std::string> locksOfDescription(int descriptor)
{
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(descriptor));
    std::multiset<std::string> kinds;
    for (std::string line; std::getline(info, line);) {
        // "lock:\t1: FLOCK  ADVISORY  WRITE <pid> <device>:<inode> 0 EOF"
        std::istringstream fields(line);
        std::string label;
        std::string number;
        std::string kind;
        if (fields >> label >> number >> kind && label == "lock:")
            kinds.insert(kind);
    }
    return kinds;
}

/// The descriptors of this process open on the file that `path` names.
std::vector<int> descriptorsOf(const std::filesystem::path& path)
{
    struct stat file { };
    std::vector<int> found;
    if (::stat(path.c_str(), &file) != 0)
        return found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        struct stat opened { };
        const int descriptor = std::stoi(entry.path().filename().string());
        if (::fstat(descriptor, &opened) == 0 && opened.st_dev == file.st_dev
            && opened.st_ino == file.st_ino)
            found.push_back(descriptor);
    }
    return found;
}

} // namespace

// Where the system emulates flock with byte-range locks (NFS, SMB), the two
// locks of one change would meet each other unless both sit on one open file
// description, the byte-range one an open-file-description lock: the
// emulated flock then has the same owner as the write lock. Here both are
// found on one description, and a byte-range lock of the flock's kind taken
// there, standing in for the emulated one, is had at once.
TEST(FileChangeWriters, BothLocksOfAChangeSitOnOneOpenFileDescription)
{
    for (const bool inPlace : { false, true }) {
        SCOPED_TRACE(inPlace ? "in place" : "through a copy");
        ScratchFolder scratch;
        const auto path = makeFile(scratch, "old", inPlace);
        FileChange change(path, FileChange::Start::oldContent);
        int holder = -1;
        for (const int descriptor : descriptorsOf(path)) {
            const std::multiset<std::string> locks = locksOfDescription(descriptor);
            if (locks.empty())
                continue;
            EXPECT_EQ(locks, (std::multiset<std::string> { "FLOCK", "OFDLCK" }))
                << "descriptor " << descriptor;
            holder = descriptor;
        }
        ASSERT_GE(holder, 0) << "no descriptor of the file holds a lock";
        struct flock emulated { };
        emulated.l_type = inPlace ? F_WRLCK : F_RDLCK;
        emulated.l_whence = SEEK_SET;
        EXPECT_EQ(::fcntl(holder, F_OFD_SETLK, &emulated), 0) << std::strerror(errno);
    }
}

// A program that holds the file through HDF5 (which takes flock, not the
// write lock) is seen: a change that would lose its writes (it writes into
// the file a copy replaces, or reads or writes a file changed in place)
// waits for it and is refused with the reason, the file left as it was; a
// reader does not keep a copy from taking the file's place.
TEST(FileChangeWriters, AProgramHoldingTheFileOpenIsSeen)
{
    for (const OpenFileHolder& holder : openFileHolders) {
        SCOPED_TRACE(holder.title);
        ScratchFolder scratch;
        const auto path = makeFile(scratch, "old", holder.inPlace);
        const int held = holdOpenFile(path, holder);
        try {
            FileChange change(path, FileChange::Start::empty, std::chrono::milliseconds(50));
            writeFileBytes(change.path(), "new");
            EXPECT_TRUE(change.commit());
            EXPECT_STREQ(holder.refusal, "");
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), "Cannot change " + path.string() + ": " + holder.refusal);
        }
        EXPECT_EQ(fileBytes(path), *holder.refusal ? "old" : "new");
        ::close(held);
    }
}

// A change waits for a program that has the file open for writing to close
// it, then starts from what it wrote.
TEST(FileChangeWriters, AChangeWaitsForAProgramHoldingTheFile)
{
    for (const bool inPlace : { false, true }) {
        SCOPED_TRACE(inPlace ? "in place" : "through a copy");
        ScratchFolder scratch;
        const auto path = makeFile(scratch, "old\n", inPlace);
        const int held = holdOpenFile(path, { "", true, inPlace, "" });
        std::thread holder([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            writeFileBytes(path, "written while held\n", true);
            ::close(held);
        });
        {
            FileChange change(path, FileChange::Start::oldContent);
            writeFileBytes(change.path(), "added\n", true);
            EXPECT_TRUE(change.commit()) << change.failure();
        }
        holder.join();
        EXPECT_EQ(fileBytes(path), "old\nwritten while held\nadded\n");
    }
}

// A reading holds the file as HDF5 programs that read it do: a change in
// place, which would write under it, is refused; a program that has the
// file open for writing makes the reading wait and then refuse, saying why.
// Where there is no file, nothing is held.
TEST(FileChangeWriters, AReadingHoldsTheFileAgainstWriters)
{
    const std::chrono::milliseconds moment(50);
    ScratchFolder scratch;
    const auto path = makeFile(scratch, "old", true);
    {
        const FileReadLock reading(path, moment);
        EXPECT_TRUE(reading.holdsAFile());
        try {
            FileChange change(path, FileChange::Start::empty, moment);
            ADD_FAILURE() << "a change in place started under a reading";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(),
                "Cannot change " + path.string() + ": another program has the file open");
        }
        EXPECT_EQ(fileBytes(path), "old");
    }
    const int held = holdOpenFile(path, { "", true, true, "" });
    try {
        const FileReadLock reading(path, moment);
        ADD_FAILURE() << "a reading started under a writer";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(),
            "Cannot read " + path.string() + ": another program has the file open for writing");
    }
    ::close(held);
    EXPECT_FALSE(FileReadLock(scratch / "missing.txt", moment).holdsAFile());
}

// Two programs that change one file at once: each works on the other's
// result, so every change reported done is in the file, whether the file is
// replaced by a copy (one link) or changed in place (two).
TEST(FileChangeWriters, TwoWritersAtOnceKeepEveryChangeTheyReport)
{
    for (const bool secondLink : { false, true }) {
        SCOPED_TRACE(secondLink ? "two hard links" : "one link");
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            ScratchFolder scratch;
            const auto path = makeFile(scratch, "old\n", secondLink);
            StartGate gate;
            const pid_t first = gate.start([&] { return addLine(path, "first\n"); });
            const pid_t second = gate.start([&] { return addLine(path, "second\n"); });
            gate.open();
            const int firstEnd = exitCodeOf(first);
            const int secondEnd = exitCodeOf(second);
            ASSERT_TRUE(firstEnd == added || firstEnd == refused) << firstEnd;
            ASSERT_TRUE(secondEnd == added || secondEnd == refused) << secondEnd;
            const std::string bytes = fileBytes(path);
            EXPECT_EQ(bytes.rfind("old\n", 0), 0u) << bytes;
            EXPECT_EQ(bytes.find("first\n") != std::string::npos, firstEnd == added) << bytes;
            EXPECT_EQ(bytes.find("second\n") != std::string::npos, secondEnd == added) << bytes;
            EXPECT_EQ(bytes.size(), 4 + (firstEnd == added ? 6 : 0) + (secondEnd == added ? 7 : 0));
            if (secondLink) {
                EXPECT_EQ(fileBytes(scratch / "b.txt"), bytes);
            }
        }
    }
}

// A change refused because another program is changing the file leaves the
// file as that program made it: it writes nothing back, and says why.
TEST(FileChangeWriters, ARefusedChangeLeavesTheOtherProgramsChange)
{
    for (const bool secondLink : { false, true }) {
        SCOPED_TRACE(secondLink ? "two hard links" : "one link");
        ScratchFolder scratch;
        const auto path = makeFile(scratch, "old", secondLink);
        FileChange holder(path, FileChange::Start::oldContent);
        writeFileBytes(holder.path(), "being changed");
        const std::string before = fileBytes(path);
        try {
            FileChange refused(path, FileChange::Start::empty, std::chrono::milliseconds(50));
            ADD_FAILURE() << "a second change started";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(),
                "Cannot change " + path.string() + ": another program is changing the file");
        }
        EXPECT_EQ(fileBytes(path), before);
        ASSERT_TRUE(holder.commit());
        EXPECT_EQ(fileBytes(path), "being changed");
    }
}

// A change that ends without writing anything leaves the file untouched:
// not even the bytes it held are written back.
TEST(FileChangeWriters, AChangeThatWroteNothingWritesNothingBack)
{
    ScratchFolder scratch;
    const auto path = scratch / "a.txt";
    writeFileBytes(path, "old");
    std::filesystem::create_hard_link(path, scratch / "b.txt");
    const timespec written { 1000000000, 0 };
    const timespec times[2] = { written, written };
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    {
        FileChange change(path, FileChange::Start::oldContent);
    }
    struct stat status { };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, written.tv_sec);
    EXPECT_EQ(fileBytes(path), "old");
}

// Two programs that each make the file where there was none: the second to
// finish is refused instead of replacing the first one's file.
TEST(FileChangeWriters, ASecondNewFileDoesNotReplaceTheFirst)
{
    ScratchFolder scratch;
    const auto path = scratch / "a.txt";
    FileChange first(path, FileChange::Start::empty);
    FileChange second(path, FileChange::Start::oldContent);
    EXPECT_TRUE(first.makesFile());
    EXPECT_TRUE(second.makesFile());
    writeFileBytes(first.path(), "first");
    writeFileBytes(second.path(), "second");
    ASSERT_TRUE(first.commit());
    EXPECT_FALSE(second.commit());
    EXPECT_EQ(second.failure(), "another program made the file meanwhile");
    EXPECT_EQ(fileBytes(path), "first");
}

// Why a change cannot start is told with the system's reason.
TEST(FileChangeWriters, ARefusalSaysWhy)
{
    ScratchFolder scratch;
    const auto path = scratch / "missing" / "a.txt";
    try {
        FileChange change(path, FileChange::Start::empty);
        ADD_FAILURE() << "a change started in a missing folder";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(),
            "Cannot change " + path.string() + ": no new file can be made in "
                + path.parent_path().string() + ": No such file or directory");
    }
}

// A file changed in place whose backup does not fit on the disk is not
// written: its commit fails with the system's reason, the file as it was.
TEST(FileChangeWriters, ABackupThatDoesNotFitIsRefusedWithTheReason)
{
    ov::testing::SmallFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << "a full disk needs a file system of its own, mounted as root";
    const auto path = disk / "a.txt";
    writeFileBytes(path, std::string(64 * 1024, 'x'));
    std::filesystem::create_hard_link(path, disk / "b.txt");
    const std::string before = fileBytes(path);
    try {
        FileChange change(path, FileChange::Start::empty);
        writeFileBytes(change.path(), "new");
        ASSERT_TRUE(disk.fillLeaving(4096));
        EXPECT_FALSE(change.commit());
        EXPECT_NE(change.failure().find("No space left on device"), std::string::npos)
            << change.failure();
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(fileBytes(path), before);
}
