/*
 * Reads a regular file into memory under a size limit. The file is opened first and then checked
 * through its descriptor, so type and size belong to the very file that is read. The limit is
 * tested against the declared size before memory is reserved, and again after each block. Failures
 * leave as option errors, and the descriptor is closed on every way out.
 */
#include "BoundedFileReader.h"

#include <ov/options/OptionError.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::options::detail {

namespace {

constexpr std::size_t blockSize = 102400;

// Owns the descriptor and closes it when a throw or return ends the scope. Copying is deleted
// because two owners would close the same number twice; a negative number, from a failed open, is
// not closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void throwReadError(const std::filesystem::path& path, const std::string& why)
{
    throw OptionErrorOf<std::runtime_error>("unable to read file " + path.string() + ": " + why);
}

} // namespace

std::vector<std::byte> readRegularFile(const std::filesystem::path& path, std::uint64_t maximumSize)
{
    // Non-blocking, so that opening a FIFO without a writer cannot hang; the
    // type check below refuses it anyway.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        throw OptionErrorOf<std::runtime_error>("unable to open file " + path.string());

    struct stat info { };
    if (::fstat(file.get(), &info) != 0)
        throwReadError(path, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throwReadError(path, "not a regular file");
    const auto declaredSize = static_cast<std::uint64_t>(info.st_size);
    // A file of exactly maximumSize bytes is accepted.
    if (declaredSize > maximumSize)
        throwReadError(path,
            "size of " + std::to_string(declaredSize) + " bytes exceeds the limit of "
                + std::to_string(maximumSize) + " bytes");

    std::vector<std::byte> content;
    content.reserve(static_cast<std::size_t>(declaredSize));
    for (;;) {
        const std::size_t used = content.size();
        // Room for a full block is added, then cut back to what arrived: 150000 bytes come as
        // 102400, then 47600, then a read of 0 that ends the loop.
        content.resize(used + blockSize);
        const ssize_t count = ::read(file.get(), content.data() + used, blockSize);
        if (count < 0) {
            if (errno == EINTR) {
                // Drops the unfilled block before the retry; otherwise its zero bytes would stay
                // in the content.
                content.resize(used);
                continue;
            }
            throwReadError(path, std::strerror(errno));
        }
        content.resize(used + static_cast<std::size_t>(count));
        if (count == 0)
            break;
        // The file may have grown since it was measured.
        if (content.size() > maximumSize)
            throwReadError(
                path, "more than the limit of " + std::to_string(maximumSize) + " bytes");
    }
    return content;
}

} // namespace ov::options::detail
