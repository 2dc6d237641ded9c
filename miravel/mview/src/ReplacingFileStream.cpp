/*
 * Lets a caller write through a std::ostream while the target keeps its old content until the new
 * one is complete. The constructor opens a temporary file, sets its mode and wraps the descriptor
 * in a buffered stream; commit finishes that file and renames it over the target. A non-empty
 * m_temporary means there is still a file to delete, so commit clears it last.
 */
#include "ReplacingFileStream.h"

#include <ov/base/Error.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace MIRAVEL::mview {

namespace {

using Error = ov::ErrorOf<std::runtime_error>;

// The mode a new file would get; read from the process status, since
// setting the umask to read it races with other threads.
mode_t newFileMode()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The value is octal, hence base 8: a umask of 0022 gives 0666 & ~0022 = 0644.
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 0644;
}

} // namespace

ReplacingFileStream::ReplacingFileStream(const std::filesystem::path& target)
    : m_target(target)
{
    // The temporary file lies in the target's own folder because a rename can't cross file
    // systems.
    std::string pattern
        = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    if (target.parent_path().empty())
        pattern = "." + target.filename().string() + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_descriptor = ::mkstemp(name.data());
    if (m_descriptor < 0)
        throw Error("Cannot open " + target.string());
    m_temporary = name.data();
    // The new file gets the permissions the umask gives, or the target's.
    struct stat status { };
    ::fchmod(m_descriptor,
        ::stat(target.c_str(), &status) == 0 ? status.st_mode & 07777 : newFileMode());
    // The buffer takes over the descriptor and closes it; m_descriptor is kept for the fsync in
    // commit.
    m_buffer = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(
        m_descriptor, std::ios::out | std::ios::binary, std::size_t(1) << 16);
    m_stream = std::make_unique<std::ostream>(m_buffer.get());
}

ReplacingFileStream::~ReplacingFileStream()
{
    if (m_temporary.empty())
        return;
    // The stream points into the buffer, so it goes first.
    m_stream.reset();
    m_buffer.reset(); // closes the descriptor
    std::error_code ignored;
    std::filesystem::remove(m_temporary, ignored);
}

void ReplacingFileStream::commit()
{
    // fsync covers just what has reached the kernel, so the flush comes before it. A write that
    // failed earlier still shows in the stream's state.
    m_stream->flush();
    const bool written = static_cast<bool>(*m_stream) && ::fsync(m_descriptor) == 0;
    m_stream.reset();
    const bool closed = m_buffer->close() != nullptr;
    m_buffer.reset();
    if (!written || !closed)
        throw Error("IO error");
    std::error_code error;
    std::filesystem::rename(m_temporary, m_target, error);
    if (error)
        throw Error("IO error");
    m_temporary.clear();
}

} // namespace MIRAVEL::mview
