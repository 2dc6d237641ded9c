#include "FileBackup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

namespace MIRAVEL::utils {

namespace {

/// A new file of an unpredictable name for the backup of `path`: beside it,
/// where it stays on the same disk and is found again after a crash, or in
/// the temporary folder when the file's folder takes no new file. Without
/// one, `why` tells what each folder answered.
OwnedDescriptor createBackupFile(
    const std::filesystem::path& path, std::filesystem::path& made, std::string& why)
{
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    const std::filesystem::path folders[] = {
        path.has_parent_path() ? path.parent_path() : std::filesystem::path("."),
        temporary,
    };
    std::string name = ".";
    name += path.filename().string();
    name += ".backup.XXXXXX";
    why = "no backup copy can be made";
    for (const std::filesystem::path& folder : folders) {
        if (folder.empty())
            continue;
        std::string pattern = (folder / name).string();
        OwnedDescriptor backup(::mkostemp(pattern.data(), O_CLOEXEC));
        if (backup) {
            made = pattern;
            return backup;
        }
        why += "; in " + folder.string() + ": " + std::strerror(errno);
    }
    if (error)
        why += "; no temporary folder: " + error.message();
    return OwnedDescriptor();
}

/// Reads up to `size` bytes at `offset`, fewer only at the end of the file;
/// -1 when a read fails.
ssize_t readAt(int file, char* buffer, std::size_t size, off_t offset) noexcept
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t step = ::pread(file, buffer + got, size - got, offset + off_t(got));
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            return -1;
        if (step == 0)
            break;
        got += std::size_t(step);
    }
    return ssize_t(got);
}

/// Whether the open files `a` and `b` hold the same bytes.
bool sameBytes(int a, int b) noexcept
{
    struct stat left { };
    struct stat right { };
    if (::fstat(a, &left) != 0 || ::fstat(b, &right) != 0 || left.st_size != right.st_size)
        return false;
    std::array<char, 64 * 1024> first;
    std::array<char, 64 * 1024> second;
    for (off_t offset = 0; offset < left.st_size;) {
        const ssize_t got = readAt(a, first.data(), first.size(), offset);
        if (got <= 0 || readAt(b, second.data(), second.size(), offset) != got
            || std::memcmp(first.data(), second.data(), std::size_t(got)) != 0)
            return false;
        offset += got;
    }
    return true;
}

} // namespace

bool copyFileBytes(int from, int to) noexcept
{
    std::array<char, 64 * 1024> buffer;
    off_t offset = 0;
    for (;;) {
        const ssize_t got = readAt(from, buffer.data(), buffer.size(), offset);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        for (ssize_t put = 0; put < got;) {
            const ssize_t step
                = ::pwrite(to, buffer.data() + put, std::size_t(got - put), offset + put);
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0)
                return false;
            put += step;
        }
        offset += got;
    }
    return ::ftruncate(to, offset) == 0;
}

std::unique_ptr<FileBackup> FileBackup::make(
    int file, const std::filesystem::path& path, std::string& why)
{
    std::filesystem::path made;
    OwnedDescriptor backup = createBackupFile(path, made, why);
    if (!backup)
        return nullptr;
    // The backup must be on the disk before the file changes.
    if (!copyFileBytes(file, backup.get()) || ::fsync(backup.get()) != 0) {
        why = "the backup copy " + made.string() + " cannot be written: " + std::strerror(errno);
        ::unlink(made.c_str());
        return nullptr;
    }
    return std::unique_ptr<FileBackup>(new FileBackup(std::move(backup), std::move(made)));
}

FileBackup::FileBackup(OwnedDescriptor backup, std::filesystem::path path) noexcept
    : m_backup(std::move(backup))
    , m_path(std::move(path))
{
}

FileBackup::~FileBackup()
{
    if (!m_keep)
        ::unlink(m_path.c_str());
}

bool FileBackup::restore(int file) noexcept
{
    if (sameBytes(m_backup.get(), file))
        return true;
    // Written over the changed bytes before cutting the file short, so that
    // a full disk needs no new space for what the file held before.
    m_keep = !copyFileBytes(m_backup.get(), file) || ::fsync(file) != 0;
    return !m_keep;
}

} // namespace MIRAVEL::utils
