#include <miravel/utils/FileChange.h>
#include <miravel/utils/FileReadLock.h>

#include "BackupNameCache.h"
#include "BackupTrailer.h"
#include "FileBackup.h"
#include "UnfinishedSave.h"

#include "StartGate.h"
#include "TestTools.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A save that changes a file in place and dies before it is done leaves the
// file half-written and its backup beside it. The next opening restores the
// file from that backup, where it is the file's own.

namespace {

using MIRAVEL::utils::BackupTrailer;
using MIRAVEL::utils::BackupVerdict;
using MIRAVEL::utils::FileChange;
using MIRAVEL::utils::FileReadLock;
using MIRAVEL::utils::test::fileBytes;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::writeFileBytes;

constexpr uid_t strangerUser = 65534;
constexpr gid_t strangerGroup = 65534;
const std::string contentBeforeSave = "the content before the save";
const std::string halfWrittenStart = "HALF";

/// Who a child that dies while saving is, and where its temporary folder is.
struct Saver {
    std::optional<uid_t> user;
    std::filesystem::path temporaryFolder;
};

/// Does to the file at `path`, held by a change, what the change's commit
/// does up to its first written bytes: the backup first, then the new bytes
/// over the file, of which only `halfWrittenStart` gets written. The backup
/// stays until the result goes; null when it could not be made.
std::unique_ptr<MIRAVEL::utils::FileBackup> beginCommitByHand(const std::filesystem::path& path)
{
    const int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (file < 0)
        return nullptr;
    std::string why;
    std::unique_ptr<MIRAVEL::utils::FileBackup> backup
        = MIRAVEL::utils::FileBackup::make(file, std::filesystem::canonical(path), why);
    const bool wrote = backup
        && ::pwrite(file, halfWrittenStart.data(), halfWrittenStart.size(), 0)
            == ssize_t(halfWrittenStart.size());
    ::close(file);
    return wrote ? std::move(backup) : nullptr;
}

/// Changes the file at `path` in place in a child process that writes
/// `halfWrittenStart` over its start and dies there, as if killed: without its
/// change's end, so that the backup stays. False when the child did not get
/// that far.
bool dieWhileSaving(const std::filesystem::path& path, const Saver& saver = {})
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (saver.user
            && (::setgroups(0, nullptr) != 0 || ::setgid(strangerGroup) != 0
                || ::setuid(*saver.user) != 0))
            ::_exit(2);
        if (!saver.temporaryFolder.empty())
            ::setenv("TMPDIR", saver.temporaryFolder.c_str(), 1);
        try {
            FileChange change(path, FileChange::Start::oldContent);
            ::_exit(beginCommitByHand(path) ? 0 : 3);
        } catch (...) {
            ::_exit(4);
        }
    }
    return MIRAVEL::utils::test::exitCodeOf(child) == 0;
}

/// The backups in `folder`: names with "backup." in them.
std::vector<std::filesystem::path> backupsIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find("backup.") != std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

/// The file `a.txt` in `folder` holding `contentBeforeSave`, with a second hard
/// link `b.txt`, so that a save changes it in place.
std::filesystem::path makeLinkedFileIn(const std::filesystem::path& folder)
{
    const auto path = folder / "a.txt";
    writeFileBytes(path, contentBeforeSave);
    std::filesystem::create_hard_link(path, folder / "b.txt");
    return path;
}

std::filesystem::path makeLinkedFile(const ScratchFolder& scratch)
{
    return makeLinkedFileIn(scratch.path());
}

/// Writes `bytes` over the file at `path` from `offset`, the file's length
/// kept where they end before it.
void writeBytesAt(const std::filesystem::path& path, std::uint64_t offset, const std::string& bytes)
{
    const int file = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    EXPECT_EQ(::pwrite(file, bytes.data(), bytes.size(), off_t(offset)), ssize_t(bytes.size()));
    ::close(file);
}

/// A number as the trailer keeps it.
std::string littleEndian(std::uint64_t value)
{
    std::string bytes;
    for (int byte = 0; byte < 8; ++byte)
        bytes += static_cast<char>((value >> (8 * byte)) & 0xff);
    return bytes;
}

/// What a case does to the file and to the backup a dead save left.
struct Planting {
    const char* title;
    /// Done to the backup at its path, the file at the file's.
    std::function<void(const std::filesystem::path& backup, const std::filesystem::path& file)>
        change;
    BackupVerdict verdict;
};

const std::uint64_t trailerAt = contentBeforeSave.size();

const Planting plantings[] = {
    { "as the save left it", [](const auto&, const auto&) {}, BackupVerdict::own },
    { "owned by a user who may not write the file",
        [](const auto& backup, const auto&) {
            ASSERT_EQ(::chown(backup.c_str(), strangerUser, -1), 0);
        },
        BackupVerdict::ownerMayNotWriteTheFile },
    { "owned by a member of the file's group, which may write it",
        [](const auto& backup, const auto& file) {
            ASSERT_EQ(::chown(backup.c_str(), strangerUser, -1), 0);
            ASSERT_EQ(::chown(file.c_str(), -1, strangerGroup), 0);
            ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
        },
        BackupVerdict::own },
    { "owned by a member of the file's group, which may only read it",
        [](const auto& backup, const auto& file) {
            ASSERT_EQ(::chown(backup.c_str(), strangerUser, -1), 0);
            ASSERT_EQ(::chown(file.c_str(), -1, strangerGroup), 0);
            ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        },
        BackupVerdict::ownerMayNotWriteTheFile },
    { "writable by its group",
        [](const auto& backup, const auto&) { ASSERT_EQ(::chmod(backup.c_str(), 0620), 0); },
        BackupVerdict::writableByOthers },
    { "writable by everyone",
        [](const auto& backup, const auto&) { ASSERT_EQ(::chmod(backup.c_str(), 0602), 0); },
        BackupVerdict::writableByOthers },
    { "with a second hard link",
        [](const auto& backup, const auto&) {
            std::filesystem::create_hard_link(backup, backup.parent_path() / "kept");
        },
        BackupVerdict::linkedElsewhere },
    { "a symbolic link to the backup",
        [](const auto& backup, const auto&) {
            const auto moved = backup.parent_path() / "moved";
            std::filesystem::rename(backup, moved);
            std::filesystem::create_symlink(moved, backup);
        },
        BackupVerdict::notARegularFile },
    { "naming another inode",
        [](const auto& backup, const auto&) {
            writeBytesAt(backup, trailerAt + 16, littleEndian(1));
        },
        BackupVerdict::namesAnotherFile },
    { "of a file replaced since",
        [](const auto&, const auto& file) {
            const auto other = file.parent_path() / "replacing";
            writeFileBytes(other, "HALF content of another file");
            std::filesystem::rename(other, file);
        },
        BackupVerdict::namesAnotherFile },
    { "naming another size",
        [](const auto& backup, const auto&) {
            writeBytesAt(backup, trailerAt + 24, littleEndian(trailerAt - 1));
        },
        BackupVerdict::otherSize },
    { "cut short",
        [](const auto& backup, const auto&) {
            std::filesystem::resize_file(backup, trailerAt + BackupTrailer::length - 1);
        },
        BackupVerdict::noTrailer },
    { "without a trailer",
        [](const auto& backup, const auto&) { std::filesystem::resize_file(backup, trailerAt); },
        BackupVerdict::noTrailer },
    { "with a byte changed", [](const auto& backup, const auto&) { writeBytesAt(backup, 3, "X"); },
        BackupVerdict::damaged },
};

/// The verdict on the backup at `backup` as one of the file at `file`.
BackupVerdict verdictOn(const std::filesystem::path& backup, const std::filesystem::path& file)
{
    struct stat status { };
    EXPECT_EQ(::stat(file.c_str(), &status), 0);
    // A link is judged as itself, as the openings see it.
    int opened = ::open(backup.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0)
        opened = ::open(backup.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    EXPECT_GE(opened, 0);
    const BackupVerdict verdict = MIRAVEL::utils::judgeBackup(opened, status);
    ::close(opened);
    return verdict;
}

/// Kills a save of `path` (in `folder`) while it writes over the file, and
/// expects the next reading, of the file at `readBy`, to find its backup
/// and restore the file.
void expectAKilledSaveRolledBackByAReadingOf(const std::filesystem::path& folder,
    const std::filesystem::path& path, const std::filesystem::path& readBy)
{
    ASSERT_TRUE(dieWhileSaving(path));
    ASSERT_EQ(backupsIn(folder).size(), 1u);
    {
        const FileReadLock reading(readBy, std::chrono::milliseconds(100));
        EXPECT_TRUE(reading.holdsAFile());
    }
    EXPECT_EQ(fileBytes(path), contentBeforeSave);
    EXPECT_TRUE(backupsIn(folder).empty());
}

void expectAKilledSaveRolledBackByTheNextReading(
    const ScratchFolder& scratch, const std::filesystem::path& path)
{
    expectAKilledSaveRolledBackByAReadingOf(scratch.path(), path, path);
}

} // namespace

// A backup is used only where it is the file's own: made by a user who may
// write the file, writable by none other, naming the file and whole. Else
// the opening reads the file as it is and leaves the backup; the file's own
// backup is restored and removed by either opening.
TEST(UnfinishedSave, OnlyTheFilesOwnBackupIsRestored)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "backups of other owners are made as root";
    for (const Planting& planting : plantings) {
        for (const bool writable : { false, true }) {
            SCOPED_TRACE(planting.title);
            SCOPED_TRACE(writable ? "opened to be changed" : "opened to be read");
            ScratchFolder scratch;
            const auto path = makeLinkedFile(scratch);
            ASSERT_TRUE(dieWhileSaving(path));
            std::vector<std::filesystem::path> backups = backupsIn(scratch.path());
            ASSERT_EQ(backups.size(), 1u);
            EXPECT_EQ(fileBytes(path),
                halfWrittenStart + contentBeforeSave.substr(halfWrittenStart.size()));
            planting.change(backups.front(), path);
            EXPECT_EQ(verdictOn(backups.front(), path), planting.verdict);
            const std::string left = fileBytes(path);
            const bool own = planting.verdict == BackupVerdict::own;
            if (writable) {
                FileChange change(path, FileChange::Start::oldContent);
                EXPECT_EQ(fileBytes(change.path()), own ? contentBeforeSave : left);
            } else {
                const FileReadLock reading(path, std::chrono::milliseconds(100));
                EXPECT_TRUE(reading.holdsAFile());
            }
            EXPECT_EQ(fileBytes(path), own ? contentBeforeSave : left);
            EXPECT_EQ(backupsIn(scratch.path()).size(), own ? 0u : 1u);
        }
    }
}

// Where the file's folder takes no new file, the backup goes to the
// temporary folder, named by the file's device and inode: it is found there
// by an opening of another user, and the file restored from it.
TEST(UnfinishedSave, ABackupInTheTemporaryFolderIsFoundByTheFilesIdentity)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder that takes no new file needs a user other than root";
    ScratchFolder scratch;
    const auto folder = scratch / "shared";
    const auto temporary = scratch / "tmp";
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(temporary);
    std::filesystem::permissions(temporary, std::filesystem::perms(01777));
    const auto path = folder / "a.txt";
    writeFileBytes(path, contentBeforeSave);
    ASSERT_EQ(::chown(path.c_str(), strangerUser, strangerGroup), 0);
    ASSERT_TRUE(dieWhileSaving(path, { strangerUser, temporary }));
    const std::vector<std::filesystem::path> backups = backupsIn(temporary);
    ASSERT_EQ(backups.size(), 1u);
    struct stat status { };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(backups.front().filename().string().rfind(".miravel-backup."
                      + std::to_string(status.st_dev) + "." + std::to_string(status.st_ino) + ".",
                  0),
        0u);
    EXPECT_TRUE(backupsIn(folder).empty());
    ASSERT_NE(fileBytes(path), contentBeforeSave);

    ::setenv("TMPDIR", temporary.c_str(), 1);
    {
        const FileReadLock reading(path, std::chrono::milliseconds(100));
        EXPECT_TRUE(reading.holdsAFile());
    }
    ::unsetenv("TMPDIR");
    EXPECT_EQ(fileBytes(path), contentBeforeSave);
    EXPECT_TRUE(backupsIn(temporary).empty());
}

// An opening that may not write the file does not read it half-written: it
// is refused with a reason that names the backup, and the file and the
// backup are left for an opening that may write the file.
TEST(UnfinishedSave, AnOpeningThatCannotRestoreTheFileNamesTheBackup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "an opening of another user is made as root";
    for (const bool backupReadable : { false, true }) {
        SCOPED_TRACE(backupReadable ? "the backup readable" : "the backup not readable");
        ScratchFolder scratch;
        const auto path = makeLinkedFile(scratch);
        ASSERT_TRUE(dieWhileSaving(path));
        const std::vector<std::filesystem::path> backups = backupsIn(scratch.path());
        ASSERT_EQ(backups.size(), 1u);
        if (backupReadable) {
            ASSERT_EQ(::chmod(backups.front().c_str(), 0644), 0);
        }
        const std::string left = fileBytes(path);
        const std::string expected = "Cannot read " + path.string()
            + ": a save that did not finish left the file half-written; its backup "
            + backups.front().string() + " holds the content it had before"
            + (backupReadable ? "; an opening that may write the file restores it"
                              : " but cannot be read: Permission denied");
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(strangerGroup) != 0 || ::setuid(strangerUser) != 0)
                ::_exit(2);
            try {
                const FileReadLock reading(path, std::chrono::milliseconds(100));
            } catch (const std::runtime_error& error) {
                ::_exit(error.what() == expected ? 0 : 1);
            }
            ::_exit(3);
        }
        EXPECT_EQ(MIRAVEL::utils::test::exitCodeOf(child), 0);
        EXPECT_EQ(fileBytes(path), left);
        EXPECT_EQ(backupsIn(scratch.path()), backups);
    }
}

// A backup whose save still runs is no rollback copy: an opening meanwhile
// waits for the save and, when the wait ends first, leaves both alone.
TEST(UnfinishedSave, TheBackupOfASaveStillRunningIsLeftAlone)
{
    ScratchFolder scratch;
    const auto path = makeLinkedFile(scratch);
    const std::string halfWritten
        = halfWrittenStart + contentBeforeSave.substr(halfWrittenStart.size());
    {
        FileChange change(path, FileChange::Start::empty);
        auto backup = beginCommitByHand(path);
        ASSERT_TRUE(backup);
        ASSERT_EQ(backupsIn(scratch.path()).size(), 1u);
        EXPECT_THROW(FileReadLock(path, std::chrono::milliseconds(50)), std::runtime_error);
        EXPECT_EQ(fileBytes(path), halfWritten);
        EXPECT_EQ(backupsIn(scratch.path()).size(), 1u);
    }
    // The save went on to its end: its backup went with it.
    EXPECT_TRUE(backupsIn(scratch.path()).empty());
    const FileReadLock reading(path, std::chrono::milliseconds(50));
    EXPECT_EQ(fileBytes(path), halfWritten);
}

// The backup lies beside the file, which a reading may reach by another
// path than the save took: through links to the file or to its folder, and
// up from a linked folder, where the system goes to the link's parent, not
// to the folder the path spells. It is found all the same.
TEST(UnfinishedSave, TheBackupIsFoundWhicheverPathLeadsTheReadingToTheFile)
{
    struct Spelling {
        const char* title;
        /// The path the reading takes to `file` in `folder`, within `scratch`.
        std::function<std::filesystem::path(const std::filesystem::path& scratch,
            const std::filesystem::path& folder, const std::filesystem::path& file)>
            make;
    };
    const Spelling spellings[] = {
        { "the path the save took",
            [](const auto&, const auto&, const auto& file) { return file; } },
        { "a link to the file",
            [](const auto& scratch, const auto&, const auto& file) {
                std::filesystem::create_symlink(file, scratch / "link.txt");
                return scratch / "link.txt";
            } },
        { "a link to its folder",
            [](const auto& scratch, const auto& folder, const auto& file) {
                std::filesystem::create_directory_symlink(folder, scratch / "linked");
                return scratch / "linked" / file.filename();
            } },
        { "up from a linked folder below it",
            [](const auto& scratch, const auto& folder, const auto& file) {
                std::filesystem::create_directories(folder / "below");
                std::filesystem::create_directory_symlink(folder / "below", scratch / "down");
                return scratch / "down" / ".." / file.filename();
            } },
    };
    for (const Spelling& spelling : spellings) {
        SCOPED_TRACE(spelling.title);
        ScratchFolder scratch;
        const auto folder = scratch / "folder";
        std::filesystem::create_directories(folder);
        const auto path = makeLinkedFileIn(folder);
        const auto readBy = spelling.make(scratch.path(), folder, path);
        expectAKilledSaveRolledBackByAReadingOf(folder, path, readBy);
    }
}

// The names of a folder are read once while it stays unchanged; a backup
// that a save left since, changing the folder, is found all the same.
TEST(UnfinishedSave, ABackupLeftInAFolderReadBeforeIsFound)
{
    ScratchFolder scratch;
    const auto path = makeLinkedFile(scratch);
    const timespec past { 1000000000, 0 };
    const timespec times[2] = { past, past };
    ASSERT_EQ(::utimensat(AT_FDCWD, scratch.path().c_str(), times, 0), 0);
    for (int opening = 0; opening < 2; ++opening) {
        const FileReadLock reading(path, std::chrono::milliseconds(100));
        EXPECT_TRUE(reading.holdsAFile());
    }
    expectAKilledSaveRolledBackByTheNextReading(scratch, path);
}

// A folder that keeps changing (the temporary folder, or one a program
// writes files into) is read once for files that did not change since: a
// backup named after the reading belongs to a save that never wrote them. A
// save that wrote the file after naming its backup is found all the same.
TEST(UnfinishedSave, AFolderThatKeepsChangingIsReadOnceForFilesThatDidNot)
{
    ScratchFolder scratch;
    const auto path = makeLinkedFile(scratch);
    {
        const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(file, 0);
        const bool local = MIRAVEL::utils::timedByThisMachine(file);
        ::close(file);
        if (!local)
            GTEST_SKIP() << "the scratch folder lies on a shared file system, where every "
                            "reading reads the folder again";
    }
    // The file's status change time, which no call sets back, must lie
    // more than two seconds before the reading.
    struct stat made { };
    ASSERT_EQ(::stat(path.c_str(), &made), 0);
    while (::time(nullptr) - made.st_ctim.tv_sec <= 3)
        ::usleep(100 * 1000);
    {
        const FileReadLock reading(path, std::chrono::milliseconds(100));
        EXPECT_TRUE(reading.holdsAFile());
    }
    const std::size_t readsBefore = MIRAVEL::utils::backupFolderReads();
    for (int change = 0; change < 3; ++change) {
        writeFileBytes(scratch / ("other" + std::to_string(change)), "x");
        const timespec later { made.st_ctim.tv_sec + 10 + change, 0 };
        const timespec times[2] = { later, later };
        ASSERT_EQ(::utimensat(AT_FDCWD, scratch.path().c_str(), times, 0), 0);
        const FileReadLock reading(path, std::chrono::milliseconds(100));
        EXPECT_TRUE(reading.holdsAFile());
    }
    EXPECT_EQ(MIRAVEL::utils::backupFolderReads(), readsBefore);
    expectAKilledSaveRolledBackByTheNextReading(scratch, path);
}
