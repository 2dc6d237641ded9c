#include "FileBackup.h"

#include "BackupTrailer.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

namespace MIRAVEL::utils {

namespace {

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

bool writeAt(int file, const char* bytes, std::size_t size, off_t offset) noexcept
{
    for (std::size_t put = 0; put < size;) {
        const ssize_t step = ::pwrite(file, bytes + put, size - put, offset + off_t(put));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        put += std::size_t(step);
    }
    return true;
}

/// Copies the first `limit` bytes of `from` (all, where it is shorter) to
/// the start of `to`, adding them to `checksum` when given, and cuts `to` to
/// their length; the count copied, -1 when a read or write fails.
off_t copyBytes(int from, int to, std::uint64_t limit, BackupChecksum* checksum) noexcept
{
    std::array<char, 64 * 1024> buffer;
    off_t offset = 0;
    while (std::uint64_t(offset) < limit) {
        const std::size_t wanted
            = std::size_t(std::min<std::uint64_t>(buffer.size(), limit - std::uint64_t(offset)));
        const ssize_t got = readAt(from, buffer.data(), wanted, offset);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        if (checksum)
            checksum->add(buffer.data(), std::size_t(got));
        if (!writeAt(to, buffer.data(), std::size_t(got), offset))
            return -1;
        offset += got;
    }
    return ::ftruncate(to, offset) == 0 ? offset : -1;
}

/// Whether the file `file` is `size` bytes long and holds the first `size`
/// bytes of `backup`.
bool holdsBytesOf(int backup, int file, std::uint64_t size) noexcept
{
    struct stat status { };
    if (::fstat(file, &status) != 0 || std::uint64_t(status.st_size) != size)
        return false;
    std::array<char, 64 * 1024> first;
    std::array<char, 64 * 1024> second;
    for (off_t offset = 0; std::uint64_t(offset) < size;) {
        const std::size_t wanted
            = std::size_t(std::min<std::uint64_t>(first.size(), size - std::uint64_t(offset)));
        const ssize_t got = readAt(backup, first.data(), wanted, offset);
        if (got <= 0 || readAt(file, second.data(), wanted, offset) != got
            || std::memcmp(first.data(), second.data(), std::size_t(got)) != 0)
            return false;
        offset += got;
    }
    return true;
}

/// Flushes the names in the open folder `folder`; a file system that cannot
/// flush a folder keeps its names on the disk by itself.
bool flushFolder(int folder) noexcept
{
    return ::fsync(folder) == 0 || errno == EINVAL || errno == EROFS;
}

bool flushFolderOf(const std::filesystem::path& path) noexcept
{
    const std::filesystem::path parent
        = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const OwnedDescriptor folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder && flushFolder(folder.get());
}

/// `prefix` followed by backupNameEndLength random letters and digits.
std::string randomName(const std::string& prefix)
{
    static constexpr char letters[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, backupNameEndLength> random {};
    if (::getrandom(random.data(), random.size(), 0) != ssize_t(random.size())) {
        // Without the system's randomness the name is still new: a taken one
        // is passed over.
        auto ticks = std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        for (unsigned char& byte : random) {
            byte = static_cast<unsigned char>(ticks ^ std::uint64_t(::getpid()));
            ticks /= 61;
        }
    }
    std::string name = prefix;
    for (const unsigned char byte : random)
        name += letters[byte % (sizeof letters - 1)];
    return name;
}

/// Gives the open file `unnamed`, made without a name in `folder`, a new
/// name there beginning with `prefix`; that name, empty when none is given
/// (the reason in errno).
std::string nameUnnamedFile(int folder, int unnamed, const std::string& prefix)
{
    const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = randomName(prefix);
        if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0
            || ::linkat(unnamed, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
            return name;
        if (errno != EEXIST)
            return std::string();
    }
    errno = EEXIST;
    return std::string();
}

/// A new file in `folder`, open for writing, named at once with a name
/// beginning with `prefix`, for file systems that make no file without a
/// name.
OwnedDescriptor createNamedFile(int folder, const std::string& prefix, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = randomName(prefix);
        OwnedDescriptor made(::openat(folder, name.c_str(),
            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
        if (made || errno != EEXIST)
            return made;
    }
    return OwnedDescriptor();
}

/// What making a backup in one folder gave.
struct MadeBackup {
    OwnedDescriptor backup;
    std::string name;
    /// The reason when there is no backup.
    std::string why;
    /// False when the folder takes no new file, so the next may be tried.
    bool tookAFile = false;
};

/// Fills the new `backup` with the bytes of `file` and its trailer, and
/// flushes it; false (the reason in errno) when that fails.
bool fillBackup(int file, int backup) noexcept
{
    struct stat status { };
    BackupChecksum checksum;
    if (::fstat(file, &status) != 0)
        return false;
    const off_t copied
        = copyBytes(file, backup, std::numeric_limits<std::uint64_t>::max(), &checksum);
    if (copied < 0)
        return false;
    status.st_size = copied;
    const std::string trailer = BackupTrailer::of(status, checksum.value()).bytes();
    return writeAt(backup, trailer.data(), trailer.size(), copied) && ::fsync(backup) == 0;
}

/// A backup of `file` in the open folder `folder`, its name beginning with
/// `prefix`, complete, flushed and named there.
MadeBackup makeIn(int folder, int file, const std::string& prefix)
{
    MadeBackup made;
    made.backup
        = OwnedDescriptor(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR));
    const bool unnamed = bool(made.backup);
    if (!unnamed && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        made.backup = createNamedFile(folder, prefix, made.name);
    if (!made.backup) {
        made.why = std::strerror(errno);
        // A full disk has no room for the backup elsewhere either.
        made.tookAFile = errno == ENOSPC || errno == EDQUOT;
        return made;
    }
    made.tookAFile = true;
    bool done = fillBackup(file, made.backup.get());
    if (done && unnamed) {
        made.name = nameUnnamedFile(folder, made.backup.get(), prefix);
        done = !made.name.empty();
    }
    done = done && flushFolder(folder);
    if (!done) {
        made.why = std::strerror(errno);
        if (!made.name.empty())
            ::unlinkat(folder, made.name.c_str(), 0);
        made.backup = OwnedDescriptor();
    }
    return made;
}

} // namespace

bool copyFileBytes(int from, int to) noexcept
{
    return copyBytes(from, to, std::numeric_limits<std::uint64_t>::max(), nullptr) >= 0;
}

std::vector<BackupPlace> backupPlacesOf(
    const std::filesystem::path& file, const struct stat& status)
{
    std::vector<BackupPlace> places;
    places.push_back({ file.has_parent_path() ? file.parent_path() : std::filesystem::path("."),
        "." + file.filename().string() + ".backup." });
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (!error)
        places.push_back({ temporary,
            ".miravel-backup." + std::to_string(status.st_dev) + "." + std::to_string(status.st_ino)
                + "." });
    return places;
}

std::unique_ptr<FileBackup> FileBackup::make(
    int file, const std::filesystem::path& path, std::string& why)
{
    struct stat status { };
    if (::fstat(file, &status) != 0) {
        why = std::string("no backup copy can be made: ") + std::strerror(errno);
        return nullptr;
    }
    const std::vector<BackupPlace> places = backupPlacesOf(path, status);
    why = "no backup copy can be made";
    for (const BackupPlace& place : places) {
        const OwnedDescriptor folder(
            ::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        MadeBackup made;
        if (folder)
            made = makeIn(folder.get(), file, place.namePrefix);
        else
            made.why = std::strerror(errno);
        if (made.backup)
            return std::unique_ptr<FileBackup>(new FileBackup(
                std::move(made.backup), place.folder / made.name, std::uint64_t(status.st_size)));
        // A backup that does not fit, or cannot be flushed, fits nowhere.
        if (made.tookAFile) {
            why = "the backup copy in " + place.folder.string() + " cannot be written: " + made.why;
            return nullptr;
        }
        why += "; in " + place.folder.string() + ": " + made.why;
    }
    if (places.size() < 2)
        why += "; no temporary folder";
    return nullptr;
}

std::unique_ptr<FileBackup> FileBackup::adopt(
    OwnedDescriptor backup, std::filesystem::path path, std::uint64_t size)
{
    return std::unique_ptr<FileBackup>(new FileBackup(std::move(backup), std::move(path), size));
}

FileBackup::FileBackup(
    OwnedDescriptor backup, std::filesystem::path path, std::uint64_t size) noexcept
    : m_backup(std::move(backup))
    , m_path(std::move(path))
    , m_size(size)
{
}

FileBackup::~FileBackup()
{
    if (!m_keep)
        remove();
}

bool FileBackup::restore(int file) noexcept
{
    if (holdsBytesOf(m_backup.get(), file, m_size))
        return true;
    // Written over the changed bytes before cutting the file short, so that
    // a full disk needs no new space for what the file held before.
    m_keep
        = copyBytes(m_backup.get(), file, m_size, nullptr) != off_t(m_size) || ::fsync(file) != 0;
    return !m_keep;
}

bool FileBackup::remove() noexcept
{
    if (m_removed)
        return true;
    if (::unlink(m_path.c_str()) != 0 && errno != ENOENT)
        return false;
    m_removed = true;
    return flushFolderOf(m_path);
}

} // namespace MIRAVEL::utils
