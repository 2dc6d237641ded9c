/*
 * Puts a block of bytes into a fresh temporary file and deletes that file along with the object.
 * The constructor builds a plain name, lets mkstemp complete it, then writes, syncs and closes, so
 * the destructor needs nothing but the path.
 */
#include "PrivateTemporaryFile.h"

#include <ov/base/Error.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace MIRAVEL::mview::detail {

namespace {

using Error = ov::ErrorOf<std::runtime_error>;

constexpr std::size_t kLongestPrefix = 64;

std::string sanitised(const std::wstring& prefix)
{
    std::string name;
    // Each wide character gives exactly one output character, so the cut also bounds the result:
    // "my file/1" becomes "my_file_1".
    for (const wchar_t c : prefix.substr(0, kLongestPrefix)) {
        const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')
            || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' || c == L'_';
        name += plain ? char(c) : '_';
    }
    return name;
}

bool writeAll(int descriptor, const char* data, std::uint64_t size)
{
    while (size > 0) {
        // One write may take fewer bytes than asked, so the loop continues behind them; the cap
        // keeps the count within ssize_t.
        const ssize_t written = ::write(descriptor, data, std::min<std::uint64_t>(size, 1 << 30));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::uint64_t(written);
    }
    return true;
}

} // namespace

PrivateTemporaryFile::PrivateTemporaryFile(
    const std::wstring& prefix, const void* data, std::uint64_t size)
{
    const std::string pattern
        = (std::filesystem::temp_directory_path() / ("tmp_" + sanitised(prefix) + "_XXXXXX"))
              .string();
    // mkstemp replaces the six X in place, so it needs a writable, zero-terminated copy, from
    // which the real name is read afterwards.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0)
        throw Error("IO error");
    m_path = name.data();
    const bool written
        = writeAll(descriptor, static_cast<const char*>(data), size) && ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    // The destructor does not run when a constructor throws, so the partial file has to be removed
    // here.
    if (!written || !closed) {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
        throw Error("IO error");
    }
}

PrivateTemporaryFile::~PrivateTemporaryFile()
{
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

} // namespace MIRAVEL::mview::detail
