#include <miravel/utils/FileReadLock.h>

#include <miravel/utils/UtilsError.h>

#include "FileWriteLock.h"
#include "OpenFileLock.h"
#include "OwnedDescriptor.h"
#include "SameFile.h"
#include "UnfinishedSave.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <stdexcept>

namespace MIRAVEL::utils {

FileReadLock::FileReadLock(const std::filesystem::path& path, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    try {
        for (int pass = 0;; ++pass) {
            // Without blocking: a FIFO at the path would wait for a writer.
            OwnedDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
            struct stat status { };
            if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
                return;
            // Held, no save of ours changes the file in place: a backup found
            // now is one a save left that died.
            lockOpenFile(file.get(), OpenFileLock::shared, deadline);
            const std::optional<std::filesystem::path> left
                = unfinishedSaveOf(file.get(), status, path);
            if (!left) {
                m_descriptor = file.release();
                m_held = status;
                return;
            }
            if (pass > 0)
                throw UtilsErrorOf<std::runtime_error>("a save that did not finish left the "
                                                       "file half-written; its backup "
                    + left->string() + " holds the content it had before");
            // The rollback needs the file alone: the read lock goes, and the
            // write lock keeps out every save until it is done.
            file = OwnedDescriptor();
            const FileWriteLock writing(path, deadline);
            rollBackUnfinishedSaves(writing, deadline);
        }
    } catch (const UtilsError& error) {
        throw UtilsErrorOf<std::runtime_error>(
            "Cannot read " + path.string() + ": " + error.what());
    }
}

FileReadLock::~FileReadLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool FileReadLock::holdsFileOf(int descriptor) const noexcept
{
    struct stat other { };
    return m_descriptor >= 0 && ::fstat(descriptor, &other) == 0 && sameFile(m_held, other);
}

bool FileReadLock::holdsFileAt(const std::filesystem::path& path) const noexcept
{
    struct stat named { };
    return m_descriptor >= 0 && ::stat(path.c_str(), &named) == 0 && sameFile(m_held, named);
}

} // namespace MIRAVEL::utils
