#include "ReplacingFile.h"

#include "PathText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::detail {

namespace {

/// Bytes written between two starts of write-back.
constexpr std::size_t writeBackStep = std::size_t { 8 } << 20;

/// The process umask, read without changing it (umask() itself would, for
/// a moment, in every thread).
mode_t currentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

mode_t modeForNewContent(const std::filesystem::path& target)
{
    struct stat existing { };
    if (::stat(target.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    return 0666 & ~currentUmask();
}

/// Writes through a symbolic link replace the file it points to, not the link.
std::filesystem::path resolveTarget(const std::filesystem::path& target)
{
    std::error_code error;
    if (std::filesystem::is_symlink(target, error)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
        if (!error)
            return resolved;
    }
    return target;
}

/// Makes a rename in the folder durable. The file itself is already in
/// place, so a failure here is not reported.
void syncFolderOf(const std::filesystem::path& target)
{
    const std::filesystem::path folder
        = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

ReplacingFile::ReplacingFile(const std::filesystem::path& target, std::size_t bufferBytes)
    : m_target(resolveTarget(target))
{
    const std::filesystem::path folder
        = m_target.has_parent_path() ? m_target.parent_path() : std::filesystem::path(".");
    std::string hiddenName = ".";
    hiddenName.append(m_target.filename().string()).append(".XXXXXX");
    std::string name = (folder / hiddenName).string();
    const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0)
        return;
    m_temporary = name;
    ::fchmod(descriptor, modeForNewContent(m_target));
    m_file = ::fdopen(descriptor, "w+b");
    if (!m_file) {
        ::close(descriptor);
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
        return;
    }
    // With a null buffer the C library would keep its own size.
    if (bufferBytes > 0) {
        m_buffer = std::make_unique_for_overwrite<char[]>(bufferBytes);
        std::setvbuf(m_file, m_buffer.get(), _IOFBF, bufferBytes);
    }
}

ReplacingFile::~ReplacingFile()
{
    if (m_file)
        std::fclose(m_file);
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

bool ReplacingFile::write(const void* data, std::size_t count)
{
    if (!m_file || std::fwrite(data, 1, count, m_file) != count)
        return false;
    m_writtenSinceWriteBack += count;
    if (m_writtenSinceWriteBack >= writeBackStep)
        startWriteBack();
    return true;
}

void ReplacingFile::startWriteBack()
{
    m_writtenSinceWriteBack = 0;
#ifdef SYNC_FILE_RANGE_WRITE
    // Only a head start for the disk while the caller encodes the next part:
    // a failure here shows in the stream or in the sync of commit().
    if (std::fflush(m_file) != 0)
        return;
    const off_t end = ::ftello(m_file);
    if (end > m_writeBackFrom) {
        ::sync_file_range(
            ::fileno(m_file), m_writeBackFrom, end - m_writeBackFrom, SYNC_FILE_RANGE_WRITE);
        m_writeBackFrom = end;
    }
#endif
}

bool ReplacingFile::good() const
{
    return m_file && !std::ferror(m_file);
}

void ReplacingFile::commit()
{
    const auto fail = [this](int error) {
        throw std::runtime_error(
            "Failed to write " + quotedPath(m_target) + ": " + std::strerror(error));
    };
    if (!m_file)
        fail(EBADF);
    errno = 0;
    // Synced before the rename: otherwise a crash could leave the new name
    // on data that never reached the disk.
    const bool written
        = std::fflush(m_file) == 0 && !std::ferror(m_file) && ::fsync(::fileno(m_file)) == 0;
    const int writeError = errno;
    const bool closed = std::fclose(m_file) == 0;
    const int closeError = errno;
    m_file = nullptr;
    if (!written)
        fail(writeError != 0 ? writeError : EIO);
    if (!closed)
        fail(closeError);
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        fail(errno);
    m_temporary.clear();
    syncFolderOf(m_target);
}

} // namespace ov::detail
