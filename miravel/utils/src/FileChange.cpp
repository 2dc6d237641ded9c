#include <miravel/utils/FileChange.h>

#include <miravel/utils/UtilsError.h>

#include "FileBackup.h"
#include "FileWriteLock.h"
#include "NewFileMode.h"
#include "OpenFileLock.h"
#include "ReplacementFile.h"
#include "SameFile.h"
#include "UnfinishedSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace MIRAVEL::utils {

namespace {

[[noreturn]] void refuseChange(const std::string& reason)
{
    throw UtilsErrorOf<std::runtime_error>(reason);
}

std::string systemError(const std::string& what, int error)
{
    return what + ": " + std::strerror(error);
}

/// The name by which a library reaches the open file `descriptor` whatever
/// another program does to the names in its folder meanwhile: its entry in
/// /proc/self/fd, where the system has one; else `name`.
std::filesystem::path nameOfDescriptor(int descriptor, const std::filesystem::path& name)
{
    const std::filesystem::path entry = "/proc/self/fd/" + std::to_string(descriptor);
    struct stat reached { };
    struct stat own { };
    if (::stat(entry.c_str(), &reached) == 0 && ::fstat(descriptor, &own) == 0
        && sameFile(reached, own))
        return entry;
    return name;
}

/// Whether the open `copy` can take the owner, group and mode of `status`.
/// Its group is given now; the owner (where it is another one) is given and
/// taken back, the mode given and the copy made its maker's alone again:
/// until it has taken the file's place, no other user may move or write it.
bool takesIdentity(int copy, const struct stat& status)
{
    struct stat made { };
    if (::fstat(copy, &made) != 0 || ::fchown(copy, static_cast<uid_t>(-1), status.st_gid) != 0)
        return false;
    if (status.st_uid != made.st_uid
        && (::fchown(copy, status.st_uid, static_cast<gid_t>(-1)) != 0
            || ::fchown(copy, made.st_uid, static_cast<gid_t>(-1)) != 0))
        return false;
    const mode_t mode = status.st_mode & 07777;
    const bool takesMode = ::fchmod(copy, mode) == 0 && ::fstat(copy, &made) == 0
        && (made.st_mode & 07777) == mode && made.st_gid == status.st_gid;
    return ::fchmod(copy, S_IRUSR | S_IWUSR) == 0 && takesMode;
}

/// A scratch file for a change of `file` in place: beside it, or in the
/// temporary folder where its folder takes no new file. It is never renamed:
/// it only holds the new content until the commit writes it over the file.
std::unique_ptr<ReplacementFile> scratchFileFor(const std::filesystem::path& file)
{
    try {
        return std::make_unique<ReplacementFile>(file);
    } catch (const UtilsError& beside) {
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        if (error)
            throw;
        try {
            return std::make_unique<ReplacementFile>(temporary / file.filename());
        } catch (const UtilsError& inTemporary) {
            refuseChange(std::string("no scratch file can be made: ") + beside.what() + "; "
                + inTemporary.what());
        }
    }
}

} // namespace

FileChange::FileChange(
    const std::filesystem::path& path, Start start, std::chrono::milliseconds wait)
{
    try {
        // One wait for both locks: HDF5 programs hold the file through the
        // other one, which the write lock does not see. Both are taken on the
        // write lock's descriptor: where the system emulates flock with
        // byte-range locks (NFS, SMB), locks of one open file description have
        // one owner and cannot meet each other.
        const auto deadline = std::chrono::steady_clock::now() + wait;
        m_lock = std::make_unique<FileWriteLock>(path, deadline);
        const std::filesystem::path& file = m_lock->file();
        if (!m_lock->exists()) {
            m_makesFile = true;
            m_copy = std::make_unique<ReplacementFile>(file);
            m_mode = newFileMode();
            m_written = nameOfDescriptor(m_copy->descriptor(), m_copy->path());
            return;
        }
        rollBackUnfinishedSaves(*m_lock, deadline);
        const struct stat& status = m_lock->status();
        const int descriptor = m_lock->descriptor();
        m_original = nameOfDescriptor(descriptor, file);
        // A file given new content as a whole needs only its folder to be
        // writable, when the copy can take its place.
        if (start == Start::oldContent && !m_lock->writable())
            refuseChange(systemError("the file cannot be written", m_lock->writeError()));
        // A copy renamed over one of several links would part it from the
        // others; a folder that takes no new file leaves the file itself.
        if (status.st_nlink == 1) {
            try {
                m_copy = std::make_unique<ReplacementFile>(file);
            } catch (const UtilsError&) {
            }
            if (m_copy && !takesIdentity(m_copy->descriptor(), status))
                m_copy.reset();
        }
        if (m_copy) {
            // A program still writing the file would go on writing into the
            // one the copy replaces, and its writes would be lost.
            lockOpenFile(descriptor, OpenFileLock::shared, deadline);
            m_owner = status.st_uid;
            m_mode = status.st_mode & 07777;
            if (start == Start::oldContent && !copyFileBytes(descriptor, m_copy->descriptor()))
                refuseChange(systemError("the file cannot be copied", errno));
            m_written = nameOfDescriptor(m_copy->descriptor(), m_copy->path());
            return;
        }
        if (!m_lock->writable())
            refuseChange(systemError("the file cannot be written", m_lock->writeError()));
        // Nobody else may read or write the file while it changes in place.
        lockOpenFile(descriptor, OpenFileLock::exclusive, deadline);
        // The change is written to a scratch file first, so that the file
        // itself is written only at the commit, from a complete new content.
        m_scratch = scratchFileFor(file);
        if (start == Start::oldContent && !copyFileBytes(descriptor, m_scratch->descriptor()))
            refuseChange(systemError("the file cannot be copied", errno));
        m_written = nameOfDescriptor(m_scratch->descriptor(), m_scratch->path());
    } catch (const UtilsError& error) {
        // The members go with the exception: the copy is removed, the
        // backup of a file that was not changed too, and the lock released.
        throw UtilsErrorOf<std::runtime_error>(
            "Cannot change " + path.string() + ": " + error.what());
    }
}

FileChange::~FileChange()
{
    if (!m_done)
        restore();
}

bool FileChange::commit() noexcept
{
    if (m_done) {
        m_failure = "the change was ended before";
        return false;
    }
    m_done = true;
    if (m_copy) {
        if (::fchmod(m_copy->descriptor(), mode_t(m_mode)) != 0) {
            m_failure = systemError("the new file cannot be given its mode", errno);
            return false;
        }
        const auto over
            = m_makesFile ? ReplacementFile::Over::nothing : ReplacementFile::Over::anything;
        if (!m_copy->replaceTarget(over, m_failure) || !giveCopyItsOwner())
            return false;
        m_failure.clear();
        return true;
    }
    return writeOverFile();
}

bool FileChange::writeOverFile() noexcept
{
    // The backup is taken only now: until here the file was never written.
    const int file = m_lock->descriptor();
    const int scratch = m_scratch->descriptor();
    if (::fsync(scratch) != 0) {
        m_failure = systemError("the new content cannot be written to disk", errno);
        return false;
    }
    m_backup = FileBackup::make(file, m_lock->file(), m_failure);
    if (!m_backup)
        return false;
    if (!copyFileBytes(scratch, file) || ::fsync(file) != 0) {
        m_failure = systemError("the file cannot be written", errno);
        restore();
        return false;
    }
    m_backup.reset();
    m_scratch.reset();
    m_failure.clear();
    return true;
}

bool FileChange::giveCopyItsOwner() noexcept
{
    // Given only now: a copy of another user's could be moved by that user
    // before it took the file's place.
    const int copy = m_copy->descriptor();
    struct stat made { };
    if (m_owner < 0 || (::fstat(copy, &made) == 0 && made.st_uid == uid_t(m_owner)))
        return true;
    // The change of owner clears the set-id bits: the mode comes after it.
    if (::fchown(copy, uid_t(m_owner), static_cast<gid_t>(-1)) != 0
        || ::fchmod(copy, mode_t(m_mode)) != 0) {
        m_failure = systemError("the new file took the file's place but not its owner", errno);
        return false;
    }
    return true;
}

void FileChange::restore() noexcept
{
    // A backup that could not be written back stays: it is the only complete
    // copy left.
    if (m_backup)
        m_backup->restore(m_lock->descriptor());
    m_backup.reset();
}

} // namespace MIRAVEL::utils
