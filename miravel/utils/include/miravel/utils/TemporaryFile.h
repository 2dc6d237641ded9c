#pragma once

#include <filesystem>

namespace MIRAVEL::utils {

/// A file with an unpredictable name in the folder of `target`, created
/// exclusively, to be written by a library that takes a file name and then
/// renamed over `target`. It has the mode of an existing target, and its
/// owner and group as far as the process may give them (FileChange.h keeps
/// them always). Removed again unless committed. One thread.
class TemporaryFileBeside {
public:
    /// Throws std::runtime_error "Cannot create a temporary file beside <target>".
    explicit TemporaryFileBeside(const std::filesystem::path& target);
    ~TemporaryFileBeside();
    TemporaryFileBeside(const TemporaryFileBeside&) = delete;
    TemporaryFileBeside& operator=(const TemporaryFileBeside&) = delete;

    const std::filesystem::path& path() const noexcept { return m_temporary; }
    /// Flushes the written file to disk and renames it over the target; false
    /// (target untouched, temporary removed) when that fails.
    bool commit() noexcept;

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    bool m_done = false;
};

} // namespace MIRAVEL::utils
