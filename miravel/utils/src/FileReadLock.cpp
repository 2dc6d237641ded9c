#include <miravel/utils/FileReadLock.h>

#include <miravel/utils/UtilsError.h>

#include "OpenFileLock.h"
#include "OwnedDescriptor.h"
#include "SameFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <stdexcept>

namespace MIRAVEL::utils {

FileReadLock::FileReadLock(const std::filesystem::path& path, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Without blocking: a FIFO at the path would wait for a writer.
    OwnedDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status { };
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    try {
        lockOpenFile(file.get(), OpenFileLock::shared, deadline);
    } catch (const UtilsError& error) {
        throw UtilsErrorOf<std::runtime_error>(
            "Cannot read " + path.string() + ": " + error.what());
    }
    m_descriptor = file.release();
}

FileReadLock::~FileReadLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool FileReadLock::holdsFileOf(int descriptor) const noexcept
{
    struct stat held { };
    struct stat other { };
    return m_descriptor >= 0 && ::fstat(m_descriptor, &held) == 0
        && ::fstat(descriptor, &other) == 0 && sameFile(held, other);
}

} // namespace MIRAVEL::utils
