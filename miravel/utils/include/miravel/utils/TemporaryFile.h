#pragma once

#include <filesystem>
#include <memory>

namespace MIRAVEL::utils {

class ReplacementFile;

/// A file with an unpredictable name in the folder of `target`, created
/// exclusively, to be written by a library that takes a file name and then
/// renamed over `target`. It has the mode of an existing target, and its
/// owner and group as far as the process may give them (FileChange.h keeps
/// them always), given through its open descriptor. Removed again unless
/// committed. One thread.
class TemporaryFileBeside {
public:
    /// Throws std::runtime_error "Cannot create a temporary file beside
    /// <target>: <reason>".
    explicit TemporaryFileBeside(const std::filesystem::path& target);
    ~TemporaryFileBeside();
    TemporaryFileBeside(const TemporaryFileBeside&) = delete;
    TemporaryFileBeside& operator=(const TemporaryFileBeside&) = delete;

    const std::filesystem::path& path() const noexcept;
    /// Flushes the written file to disk and renames it over the target; false
    /// (target untouched, temporary removed) when that fails, or when the
    /// name no longer was the temporary file or the target did not become
    /// it.
    bool commit() noexcept;

private:
    std::unique_ptr<ReplacementFile> m_file;
};

} // namespace MIRAVEL::utils
