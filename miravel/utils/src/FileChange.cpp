#include <miravel/utils/FileChange.h>

#include <miravel/utils/TemporaryFile.h>
#include <miravel/utils/UtilsError.h>

#include "FileBackup.h"
#include "OwnedDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace MIRAVEL::utils {

namespace {

[[noreturn]] void throwCannotChange(const std::filesystem::path& path)
{
    throw UtilsErrorOf<std::runtime_error>("Cannot change " + path.string());
}

/// An empty copy beside `file` that has the owner, group and mode `status`
/// gives; null when the folder takes no new file or the copy cannot have
/// them (another owner, a group we are not in).
std::unique_ptr<TemporaryFileBeside> copyWithIdentity(
    const std::filesystem::path& file, const struct stat& status)
{
    std::unique_ptr<TemporaryFileBeside> copy;
    try {
        copy = std::make_unique<TemporaryFileBeside>(file);
    } catch (const UtilsError&) {
        return nullptr;
    }
    struct stat made { };
    if (::stat(copy->path().c_str(), &made) != 0 || made.st_uid != status.st_uid
        || made.st_gid != status.st_gid || (made.st_mode & 07777) != (status.st_mode & 07777))
        return nullptr;
    return copy;
}

} // namespace

FileChange::FileChange(const std::filesystem::path& path, Start start)
{
    // A symbolic link stays one: what it names is changed (a link to nothing
    // is replaced by the new file). A path without a file is no error here.
    std::filesystem::path file = path;
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
        file = std::filesystem::weakly_canonical(path, error);
        if (error)
            throwCannotChange(path);
    }
    OwnedDescriptor descriptor(::open(file.c_str(), O_RDWR | O_CLOEXEC));
    const bool writable = bool(descriptor);
    if (!writable && errno == ENOENT) {
        try {
            m_copy = std::make_unique<TemporaryFileBeside>(file);
        } catch (const UtilsError&) {
            throwCannotChange(path);
        }
        m_written = m_copy->path();
        return;
    }
    // A file given new content as a whole needs only its folder to be
    // writable, when the copy can take its place.
    if (!writable)
        descriptor = OwnedDescriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status { };
    if (!descriptor || ::fstat(descriptor.get(), &status) != 0 || !S_ISREG(status.st_mode)
        || (start == Start::oldContent && !writable))
        throwCannotChange(path);
    // A copy renamed over one of several links would part it from the others.
    if (status.st_nlink == 1)
        m_copy = copyWithIdentity(file, status);
    if (m_copy) {
        if (start == Start::oldContent) {
            const OwnedDescriptor copy(::open(m_copy->path().c_str(), O_WRONLY | O_CLOEXEC));
            if (!copy || !copyFileBytes(descriptor.get(), copy.get()))
                throwCannotChange(path);
        }
        m_written = m_copy->path();
        return;
    }
    if (!writable)
        throwCannotChange(path);
    m_backup = FileBackup::make(descriptor.get(), file);
    if (!m_backup || (start == Start::empty && ::ftruncate(descriptor.get(), 0) != 0))
        throwCannotChange(path);
    m_written = file;
    m_file = descriptor.release();
}

FileChange::~FileChange()
{
    if (!m_done)
        restore();
    if (m_file >= 0)
        ::close(m_file);
}

bool FileChange::commit() noexcept
{
    if (m_done)
        return false;
    m_done = true;
    if (m_copy)
        return m_copy->commit();
    if (::fsync(m_file) != 0) {
        restore();
        return false;
    }
    m_backup.reset();
    return true;
}

void FileChange::restore() noexcept
{
    // A backup that could not be written back stays: it is the only complete
    // copy left.
    if (m_backup)
        m_backup->restore(m_file);
    m_backup.reset();
}

} // namespace MIRAVEL::utils
