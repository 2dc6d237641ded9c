#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace MIRAVEL::mview::detail {

/// A file of the process's own in the system's temporary folder, holding
/// given bytes, deleted with the object. The name is "tmp_" + a sanitised
/// prefix (letters, digits, '-', '.', '_'; others become '_', at most 64)
/// + '_' + six random characters; it is created exclusively (mkstemp, mode
/// 0600), so neither a name from a file nor a link planted in the shared
/// folder can steer where it is written or what is deleted. Share one
/// object among the users of the copy: the last one deletes it.
class PrivateTemporaryFile {
public:
    /// Writes, flushes and closes the copy; throws std::runtime_error
    /// "IO error" (after removing the partial file) when that fails.
    PrivateTemporaryFile(const std::wstring& prefix, const void* data, std::uint64_t size);
    ~PrivateTemporaryFile();
    PrivateTemporaryFile(const PrivateTemporaryFile&) = delete;
    PrivateTemporaryFile& operator=(const PrivateTemporaryFile&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace MIRAVEL::mview::detail
