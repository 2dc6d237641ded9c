#pragma once

#include <ov/options/Export.h>
#include <ov/options/PathOption.h>

#include <filesystem>
#include <set>
#include <vector>

namespace ov::options {

/// A path option for files. Unless all extensions are allowed, a path's
/// extension (".png", letter case significant) must be in every one of the
/// allowed sets: each set narrows the choice further. An existing path must
/// be a regular file; a missing one is refused only when an existing file is
/// required. Abstract: a concrete option supplies name, group and clone.
class OV_OPTIONS_EXPORT FilePathOption : public PathOption {
public:
    using ExtensionSet = std::set<std::filesystem::path>;

    /// All extensions allowed.
    FilePathOption();
    /// Only the given extensions allowed.
    explicit FilePathOption(const ExtensionSet& allowedExtensions);

    // None of these tests the stored path again.
    void addAllowedExtensions(const ExtensionSet& extensions);
    void clearAllowedExtensions();
    const std::vector<ExtensionSet>& getAllowedExtensions() const { return m_allowedExtensions; }
    void setAllowAllExtensions(bool allow);
    bool allowsAllExtensions() const { return m_allowAllExtensions; }
    void setRequireExistingFile(bool require);
    bool requiresExistingFile() const { return m_requireExistingFile; }

    /// Also the same extension sets and flags.
    bool isSameOption(const Option& other) const override;

protected:
    bool isValidPath(const std::filesystem::path& path) const override;

private:
    bool m_allowAllExtensions;
    std::vector<ExtensionSet> m_allowedExtensions;
    bool m_requireExistingFile = false;
};

} // namespace ov::options
