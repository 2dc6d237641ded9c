#pragma once

#include "OwnedDescriptor.h"

#include <filesystem>
#include <string>

namespace MIRAVEL::utils {

/// A new file of an unpredictable name beside a target, created exclusively
/// and kept open, that takes the target's place by a rename. The rename goes
/// through the folder it was made in, and is checked on both sides: the name
/// must still be this file just before, and the target must be it just
/// after, so that no other user's swap of names in a shared folder passes for
/// a replacement. Removed when it goes unless it took the target's place.
/// One thread.
class ReplacementFile final {
public:
    /// An empty file readable and writable by its maker only. Throws
    /// UtilsErrorOf<std::runtime_error> with the system's reason.
    explicit ReplacementFile(const std::filesystem::path& target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    int descriptor() const noexcept { return m_descriptor.get(); }
    /// The file's name, in the target's folder.
    const std::filesystem::path& path() const noexcept { return m_path; }

    /// How the target may be replaced.
    enum class Over { anything, nothing };
    /// Flushes the file to disk and renames it over the target (only where
    /// there is none yet, for `Over::nothing`); false with the reason in
    /// `why` when that fails, the file then removed while its name is still
    /// its own. Done once.
    bool replaceTarget(Over over, std::string& why) noexcept;

private:
    bool isNamed(const std::string& name) const noexcept;
    bool renameOverTarget(Over over) const noexcept;

    OwnedDescriptor m_folder;
    OwnedDescriptor m_descriptor;
    std::filesystem::path m_path;
    std::string m_name;
    std::string m_target;
    bool m_replaced = false;
};

} // namespace MIRAVEL::utils
